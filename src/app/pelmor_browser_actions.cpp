/*
 * Carries out the browser actions that import files, erase files and guess the geometry. Import
 * and erase follow one pattern: obtain write access, work on the session's disk and catalogue,
 * then call list_catalogue so that the window shows what the disk now holds. Both empty the
 * selection, since its slot numbers may no longer fit the changed catalogue. Guessing changes the
 * geometry in the program state and makes the user pick an area again.
 */
#include "app/pelmor_browser_actions.h"

#include "app/pelmor_browser_ids.h"
#include "app/pelmor_browser_session.h"
#include "image/write_access.h"
#include "pelmor/geometry_guess.h"
#include "pelmor/pelmor_texts.h"
#include "pelmor/pelmor_erase.h"
#include "pelmor/pelmor_import.h"

namespace retrodisk::app {

namespace {

namespace ids = pelmor_ids;

// A stem is at most the first two characters of its edit.
std::string stem_of(const ui::Window& window, int id) { return window.text(id).substr(0, 2); }

// Write access to the browser's medium as import or erase starts.
bool obtain_write_access(ui::Ui& ui, PelmorBrowserSession& session) {
    return image::obtain_write_access(session.state, *session.medium, ui.prompts);
}

}  // namespace

ui::FileDialog import_file_dialog() {
    ui::FileDialog dialog;
    dialog.kind = ui::FileDialog::Kind::open_multiple;
    dialog.filters = {{"ZX Files (*.scr;*.sna;*.tap;*.tzx;*.z80;*.szx) *.bin", "*.scr;*.sna;*.tap;*.tzx;*.z80;*.szx;*.bin"},
                      {"All Files (*.*)", "*.*"}};
    dialog.must_exist = true;
    dialog.remembered_folder = ui::FolderKind::import;
    return dialog;
}

// The stems as typed now are kept, whether files follow or not.
static void keep_stems(const ui::Window& w, PelmorBrowserKeep& keep) {
    keep.headerless_stem = stem_of(w, ids::headerless_stem);
    keep.rename_stem = stem_of(w, ids::rename_stem);
}

void import_pc_files(ui::Ui& ui, PelmorBrowserSession& session) {
    keep_stems(ui.window, session.keep());
    import_paths(ui, session, ui.prompts.choose_files(import_file_dialog()));
}

void import_paths(ui::Ui& ui, PelmorBrowserSession& session, const std::vector<std::string>& paths) {
    auto& w = ui.window;
    auto& keep = session.keep();
    // Files dropped on the browser don't pass through import_pc_files, so the stems are read here
    // too.
    keep_stems(w, keep);
    // With no paths, or without write access, the present selection is left alone.
    if (paths.empty() || !obtain_write_access(ui, session)) return;
    w.repaint();
    w.list_reset(ids::selection_list);
    session.selection.clear();
    // From here the list shows the names of imported files while session.selection stays empty.
    // The flag makes the next pick clear those names first, so that rows and entries match again.
    session.clear_pending = true;

    pelmor::ImportNaming naming{keep.headerless_stem, keep.rename_stem, keep.headerless_counter, keep.rename_counter};
    pelmor::ImportEvents events{
        [&w](const std::string& line) { w.set_text(ids::transfer_line, line); },
        [&ui](const pelmor::MessageText& message) { ui.prompts.message_box(message); },
        [&w](const std::string& name) { w.list_add(ids::selection_list, name); },
    };
    ui.activity.wait_cursor();
    for (const std::string& path : paths) {
        pelmor::import_pc_file(session.disk(), session.catalogue, path, naming, events);
    }
    ui.activity.arrow_cursor();
    list_catalogue(ui, session);
}

void erase_selected_files(ui::Ui& ui, PelmorBrowserSession& session) {
    std::vector<pelmor::FileReference> files;
    for (const SelectedFile& file : session.selection) files.push_back({file.area, file.slot});
    // An empty selection doesn't ask for write access. The call still goes on, reports the count
    // from erase_files and lists the catalogue again.
    if (!files.empty() && !obtain_write_access(ui, session)) return;
    const int erased = pelmor::erase_files(session.disk(), session.catalogue, files,
                                           [&ui](const pelmor::MessageText& message) { ui.prompts.message_box(message); })
                           .erased;
    ui.window.set_text(ids::transfer_line, pelmor::erased_line(erased));
    session.selection.clear();
    session.clear_pending = true;
    list_catalogue(ui, session);
}

void guess_geometry(ui::Ui& ui, PelmorBrowserSession& session) {
    auto& w = ui.window;
    // Cleared before the search, so an unsuccessful one leaves the state marked as not guessed.
    session.state.geometry_guessed = false;
    ui.activity.wait_cursor();
    auto found = pelmor::guess_cylinder_sectors(
        *session.medium, session.area_table,
        [&w](std::uint32_t p) { w.set_text(ids::transfer_line, pelmor::guess_candidate_line(p)); });
    // Restored before the result is tested, so both outcomes end with the normal cursor.
    ui.activity.arrow_cursor();
    if (!found) {
        w.set_text(ids::transfer_line, pelmor::not_guessed_line());
        return;
    }
    pelmor::take_guessed_geometry(session.state, *found);
    w.set_text(ids::transfer_line, pelmor::guess_found_line(*found));
    // The areas lie elsewhere with the new geometry: the user picks one again.
    w.list_reset(ids::catalogue_list);
    // Row -1 means no row is current; select_area ignores a negative caret.
    w.list_set_current(ids::area_list, -1);
}

}  // namespace retrodisk::app
