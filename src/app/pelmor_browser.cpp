// The Pelmor browser (dialog 155): the 36 areas, the catalogue of the area
// picked, a selection of up to 32 files, export, and the hand-over of an area's
// sector range to the Main window.
#include <vector>

#include "app/dragged_files.h"
#include "app/main_window.h"
#include "app/pelmor_browser_actions.h"
#include "app/pelmor_browser_ids.h"
#include "app/pelmor_browser_session.h"
#include "app/replace_question.h"
#include "image/medium_texts.h"
#include "pelmor/pelmor_export.h"
#include "pelmor/pelmor_texts.h"

namespace retrodisk::app {

namespace {

namespace ids = pelmor_ids;

void show_message(ui::Ui& ui, const ui::Message& message) { ui.prompts.message_box(message); }

// Picks the area from the text of the row under the caret, not from the row's position. A row that
// names no area leaves the current area and its catalogue as they were. The choice is stored in
// keep(), so it outlives this dialog.
void select_area(ui::Ui& ui, PelmorBrowserSession& session) {
    int caret = ui.window.list_caret(ids::area_list);
    if (caret < 0) return;
    int area = pelmor::area_of_row(ui.window.list_text(ids::area_list, caret));
    if (area < 0) return;
    session.keep().current_area = area;
    list_catalogue(ui, session);
}

void select_file(ui::Ui& ui, PelmorBrowserSession& session) {
    auto& w = ui.window;
    // An export, import or erase leaves its names on show and sets clear_pending. The first pick
    // afterwards empties both the list and the vector, so old names never mix with new picks.
    if (session.clear_pending) {
        w.list_reset(ids::selection_list);
        session.selection.clear();
    }
    session.clear_pending = false;
    // The 33rd pick is ignored without a message. This test comes after the pending clear, so a
    // full selection that has just been exported doesn't block the next pick.
    if (session.selection.size() >= max_selection) return;
    int caret = w.list_caret(ids::catalogue_list);
    if (caret < 0) return;
    // The row number serves as the slot number because list_catalogue adds one row for each slot
    // from 0 upwards. Sorting or filtering that list would break this. The area is stored too,
    // since a selection can span several areas.
    session.selection.push_back({session.current_area(), static_cast<std::size_t>(caret)});
    w.list_add(ids::selection_list, w.list_text(ids::catalogue_list, caret).substr(0, pelmor::name_length));
}

void clear_selection(ui::Ui& ui, PelmorBrowserSession& session) {
    ui.window.list_reset(ids::selection_list);
    session.selection.clear();
}

// Exports the selected files to folder, for both the save button and dragging out. The selection
// stays in place afterwards, so the same files can be exported again until the next pick.
void export_selection(ui::Ui& ui, PelmorBrowserSession& session, const std::string& folder) {
    bool save_bin = ui.window.checked(ids::save_bin);
    std::vector<pelmor::ExportItem> items;
    for (const SelectedFile& file : session.selection) items.push_back({file.area, file.slot});
    // One asker serves the whole export, so "Yes to all" lasts until this call ends and the next
    // export asks afresh.
    auto replace = ask_before_replacing(ui, pelmor::replace_pc_file_question);
    pelmor::ExportCounts counts =
        pelmor::export_files(session.disk(), items, save_bin, folder,
                             [&ui](const pelmor::MessageText& message) { show_message(ui, message); }, replace);
    // Reads the catalogue of the current area into the session's buffer again, whichever areas the
    // exported files came from. A failure is reported, but the summary line still follows.
    if (!pelmor::read_catalogue(session.disk(), session.current_area(), session.catalogue)) {
        show_message(ui, pelmor::catalogue_unread_message(session.current_area()));
    }
    ui.window.set_text(ids::transfer_line, pelmor::export_summary(counts.tape_files, counts.other_files));
    session.clear_pending = true;
}

// Files land in the current directory, as the file dialogs last left it.
void save_selection(ui::Ui& ui, PelmorBrowserSession& session) { export_selection(ui, session, "."); }

// The current area's sector range goes to "Sectors from start:" and "Sector
// count:" once the browser has closed.
void hand_over_area(PelmorBrowserSession& session) {
    // Only fills the session's handoff; the dialog stays open. Used again after another area is
    // picked, it replaces the earlier range, and run_pelmor_browser returns the last one.
    auto& handoff = session.handoff;
    handoff.set = true;
    handoff.first_sector =
        static_cast<std::uint32_t>(pelmor::area_first_sector(session.area_table, session.state, session.current_area()));
    handoff.sector_count =
        static_cast<std::uint32_t>(pelmor::area_sector_count(session.area_table, session.state, session.current_area()));
}

// Routes the dialog's events to the functions around it and holds no data of its own beyond a
// reference to the session, which must therefore outlive it.
class PelmorBrowser final : public ui::DialogController {
public:
    explicit PelmorBrowser(PelmorBrowserSession& session) : session_(session) {}

    void init(ui::Ui& ui) override {
        auto& w = ui.window;
        session_.selection.clear();
        w.list_reset(ids::selection_list);
        // Cleared before the area rows are built, because area_row takes the state as well as the
        // table entry.
        session_.state.geometry_guessed = false;
        w.list_reset(ids::area_list);
        for (int i = 0; i < pelmor::area_count; ++i) {
            w.list_add(ids::area_list, pelmor::area_row(pelmor::area_entry(session_.area_table, i), session_.state));
        }
        // The stems come from the previous opening. The current area is kept too and isn't reset
        // here, so until a row is picked it is still the one used last time.
        w.set_text(ids::headerless_stem, session_.keep().headerless_stem);
        w.set_text(ids::rename_stem, session_.keep().rename_stem);
    }

    bool command(ui::Ui& ui, int id, int code) override {
        switch (id) {
            case ids::area_list:
                if (code == ids::list_selection_changed) select_area(ui, session_);
                return false;
            case ids::catalogue_list:
                if (code == ids::list_selection_changed) select_file(ui, session_);
                return false;
            case ids::clear_selection: clear_selection(ui, session_); return false;
            case ids::save_selection: save_selection(ui, session_); return false;
            case ids::import_files: import_pc_files(ui, session_); return false;
            case ids::erase_selection: erase_selected_files(ui, session_); return false;
            case ids::guess_geometry: app::guess_geometry(ui, session_); return false;
            case ids::areas_label: hand_over_area(session_); return false;
            case ids::exit:
            case ids::cancel:
                // Closes the medium before the dialog ends. After this, session_.disk() must not
                // be called, since it dereferences the medium.
                session_.medium.reset();
                return true;
            default: return false;
        }
    }

    // PC files dropped on the catalogue or the selection are imported; rows
    // dragged out of them export the selection.
    bool takes_files(int id) const override { return id == ids::catalogue_list || id == ids::selection_list; }
    void files_dropped(ui::Ui& ui, int, const std::vector<std::string>& paths) override {
        import_paths(ui, session_, paths);
    }
    bool gives_files(int id) const override { return takes_files(id); }
    std::vector<std::string> files_dragged(ui::Ui& ui, int, const std::string& folder) override {
        // Without a selection nothing is exported, so the transfer line and clear_pending stay
        // untouched.
        if (session_.selection.empty()) return {};
        export_selection(ui, session_, folder);
        // The paths come from looking at the folder after the export, not from the list of
        // selected files.
        return folder_contents(folder);
    }

private:
    PelmorBrowserSession& session_;
};

}  // namespace

void list_catalogue(ui::Ui& ui, PelmorBrowserSession& session) {
    auto& w = ui.window;
    bool read = pelmor::read_catalogue(session.disk(), session.current_area(), session.catalogue);
    // The rows are removed whether or not the read succeeded, so none remain from a catalogue that
    // is no longer in the buffer.
    w.list_reset(ids::catalogue_list);
    if (!read) {
        show_message(ui, pelmor::catalogue_unread_message(session.current_area()));
        w.set_text(ids::space_line, "");
        return;
    }
    std::size_t slots = session.catalogue.used_slots();
    for (std::size_t k = 0; k < slots; ++k) w.list_add(ids::catalogue_list, pelmor::catalogue_row(session.catalogue.slot(k)));
    show_area_space(w, session);
}

void show_area_space(ui::Window& window, const PelmorBrowserSession& session) {
    // An incomplete catalogue leaves the line with the text it had.
    if (!session.catalogue.complete) return;
    window.set_text(ids::space_line, pelmor::space_line(pelmor::area_space(session.catalogue.header(), session.state)));
}

// Opens the medium for reading only; import and erase obtain write access when they start. If the
// medium or its area table can't be read, the dialog never appears and the returned handoff has
// set == false, the same as when no area was handed over.
PartitionHandoff run_pelmor_browser(ui::Ui& ui, image::ProgramState& state, PelmorBrowserKeep& keep) {
    PelmorBrowserSession session(state, keep);
    pelmor::OpenedDisk opened = pelmor::open_pelmor_disk(state, platform::Access::read);
    switch (opened.error) {
        case pelmor::OpenedDisk::Error::cannot_open: show_message(ui, image::access_denied_message()); return {};
        case pelmor::OpenedDisk::Error::table_unreadable:
            show_message(ui, pelmor::area_table_unread_message());
            return {};
        case pelmor::OpenedDisk::Error::none: break;
    }
    // The session must own the medium before the dialog runs, because its handlers reach the disk
    // through session.medium.
    session.medium = std::move(opened.medium);
    session.area_table = opened.table;
    PelmorBrowser browser(session);
    ui.dialogs.run_modal(ui::DialogTemplate::pelmor_browser, browser);
    return session.handoff;
}

}  // namespace retrodisk::app
