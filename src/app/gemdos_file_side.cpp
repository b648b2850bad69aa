/*
 * Drives the file half of the browser dialog: it opens the FAT volume of the selected partition,
 * lists one directory at a time and copies files in and out. Button notifications arrive in
 * command and go to one handler each. The handlers work on volume_, whose current directory is the
 * one being browsed, and show_listing rebuilds entries_, rows_ and the list box together from it.
 * open_partition has to succeed before the other file operations can do anything. Because other
 * code also writes to the same list box, a selection counts only while the box still matches
 * rows_.
 */
#include "app/gemdos_file_side.h"

#include <chrono>
#include <thread>

#include "app/gemdos_browser_ids.h"
#include "app/gemdos_partition_side.h"
#include "app/replace_question.h"
#include "gemdos/gemdos_texts.h"
#include "platform/pc_files.h"

namespace retrodisk::app {
namespace ids = gemdos_ids;
using gemdos::AddResult;

namespace {

// What the window shows while files are extracted.
class ExtractWindow final : public gemdos::ExtractReport {
public:
    ExtractWindow(ui::Ui& ui, const std::function<void()>& pause, std::function<void()> relist)
        : ui_(ui), pause_(pause), relist_(std::move(relist)) {}
    // Blanks the second line as well, so an error left by the previous entry does not appear to
    // belong to this one.
    void entry_started(const std::string& name) override {
        ui_.window.set_text(ids::info_line, name);
        ui_.window.set_text(ids::info_line2, " ");
    }
    void open_failed(const std::string& name) override {
        ui_.prompts.message_box(gemdos::extract_open_failed_message(name));
    }
    void entry_failed(const std::string& reason) override {
        ui_.window.set_text(ids::info_line2, gemdos::entry_failed_text(reason));
        // The next entry_started wipes the error text, so the pause is what gives the user time to
        // read it. An empty function skips the wait.
        if (pause_) pause_();
    }
    void folder_refused(const std::string& name, gemdos::FolderRefusal why) override {
        ui_.prompts.message_box(gemdos::folder_refused_message(why, name));
    }
    // When a folder is entered the list is emptied and folder_row refills it with the rows of the
    // walk. These rows are not in entries_, so the list does not match the browsed directory until
    // relist_ runs.
    void folder_shown(const std::string& path, bool entered) override {
        ui_.window.set_text(ids::path_line, path);
        if (entered) ui_.window.list_reset(ids::file_list);
    }
    void folder_row(const std::string& row) override {
        int index = ui_.window.list_add(ids::file_list, row);
        // Scrolls to the row just added, so the newest one stays in view in a long folder.
        ui_.window.list_set_top(ids::file_list, index);
        ui_.window.repaint();
    }
    void walk_finished() override {
        relist_();
        ui_.window.repaint();
    }

private:
    ui::Ui& ui_;
    // A reference to the caller's function, not a copy: the function must outlive this report.
    // relist_ is held by value, but the lambda passed in refers to the file side and the Ui, so it
    // too is good only during the extraction.
    const std::function<void()>& pause_;
    std::function<void()> relist_;
};

// Shows the progress of adding: the current file on the info line, and a message box for each
// source that is refused, captioned with that source.
class AddWindow final : public gemdos::AddReport {
public:
    explicit AddWindow(ui::Ui& ui) : ui_(ui) {}
    void file_started(const std::string& text) override { ui_.window.set_text(ids::info_line, text); }
    void refused(AddResult why, const gemdos::PcSource& source) override {
        ui_.prompts.message_box(gemdos::add_message(why, source.caption, ui::Icon::warning));
    }

private:
    ui::Ui& ui_;
};

}  // namespace

GemdosFileSide::GemdosFileSide()
    : destination(platform::current_directory()),
      error_pause([] { std::this_thread::sleep_for(std::chrono::seconds(1)); }) {}

// Names the same controls as the switch in command, so a new button needs a case in both.
bool GemdosFileSide::handles(int id) const {
    switch (id) {
        case ids::file_list:
        case ids::extract:
        case ids::dest_dir:
        case ids::dir_up:
        case ids::open_dir:
        case ids::add_files:
        case ids::new_folder:
        case ids::select_all: return true;
        default: return false;
    }
}

void GemdosFileSide::command(ui::Ui& ui, GemdosBrowserSession&, int id, int code) {
    switch (id) {
        case ids::file_list:
            if (code == ids::list_double_click) open_directory(ui);
            break;
        case ids::open_dir: open_directory(ui); break;
        case ids::dir_up: directory_up(ui); break;
        case ids::select_all: select_all(ui); break;
        case ids::extract: extract_selection(ui); break;
        case ids::dest_dir: choose_destination(ui); break;
        case ids::add_files: add_files(ui); break;
        case ids::new_folder: new_folder(ui); break;
        default: break;
    }
}

// Drops the volume and everything shown from it. session_ keeps its old value, so it may be used
// only after volume_ has been checked.
void GemdosFileSide::close_volume(ui::Ui& ui) {
    volume_.reset();
    entries_.clear();
    rows_.clear();
    ui.window.list_reset(ids::file_list);
    for (int id : {ids::path_line, ids::info_line, ids::info_line2, ids::usage_line}) ui.window.set_text(id, "");
}

void GemdosFileSide::open_partition(ui::Ui& ui, GemdosBrowserSession& session) {
    // The old volume goes first, so a partition that is missing or refused leaves an empty list
    // instead of the files of the previous one.
    close_volume(ui);
    if (!session.disk.medium || !session.disk.has_partition(session.selected_partition)) return;
    ui.activity.wait_cursor();
    gemdos::VolumeOpen opened = gemdos::open_partition_volume(session.disk, session.selected_partition);
    if (!opened.volume) {
        ui.prompts.message_box(gemdos::partition_refused_message(opened.error, opened.geometry));
        return;
    }
    volume_ = std::move(opened.volume);
    // Set together with volume_: add_paths and new_folder dereference session_ once they have seen
    // an open volume. The session must therefore outlive the volume.
    session_ = &session;
    ui.window.set_text(ids::path_line, "ROOT");
    show_listing(ui, gemdos::ListingRule::root);
    show_usage(ui);
}

// Needs an open volume. Row k of the list box, rows_[k] and entries_[k] are filled in one pass and
// must stay in step, because selected_entries turns row numbers straight into entries.
void GemdosFileSide::show_listing(ui::Ui& ui, gemdos::ListingRule rule) {
    entries_ = gemdos::directory_entries(*volume_, rule);
    rows_.clear();
    ui.window.list_reset(ids::file_list);
    for (const gemdos::Entry& e : entries_) {
        rows_.push_back(gemdos::row_text(volume_->current.entry(e.offset)));
        ui.window.list_add(ids::file_list, rows_.back());
    }
}

void GemdosFileSide::show_usage(ui::Ui& ui) {
    gemdos::count_usage(volume_->fat);
    ui.window.set_text(ids::usage_line, gemdos::usage_line(volume_->fat));
}

// Compares the count first, then the text of each row. With three files listed and one row left by
// the partition seek, 1 differs from 3 and the answer is false at once; with equal counts the
// first differing text decides.
bool GemdosFileSide::listing_on_screen(ui::Ui& ui) const {
    if (!volume_ || ui.window.list_count(ids::file_list) != static_cast<int>(rows_.size())) return false;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (ui.window.list_text(ids::file_list, static_cast<int>(i)) != rows_[i]) return false;
    return true;
}

std::vector<gemdos::Entry> GemdosFileSide::selected_entries(ui::Ui& ui) const {
    // Rows another command put into the list (the partition seek) are no entries.
    if (!listing_on_screen(ui)) return {};
    std::vector<gemdos::Entry> picked;
    for (int r : ui.window.list_selection(ids::file_list))
        if (r >= 0 && static_cast<std::size_t>(r) < entries_.size()) picked.push_back(entries_[static_cast<std::size_t>(r)]);
    return picked;
}

void GemdosFileSide::open_directory(ui::Ui& ui) {
    std::vector<gemdos::Entry> picked = selected_entries(ui);
    // Only the first selected row is opened. A non-empty selection also proves that volume_ is
    // set, since listing_on_screen answers false without one, so the lines below may dereference
    // it.
    if (picked.empty() || !picked.front().is_folder()) return;
    if (volume_->current.depth >= gemdos::depth_limit) {
        ui.prompts.message_box(gemdos::folder_refused_message(gemdos::FolderRefusal::too_deep, picked.front().pc_name()));
        return;
    }
    ui.activity.wait_cursor();
    // A folder that cannot be read leaves the current directory as it was.
    if (gemdos::enter_folder(*volume_, picked.front()) != gemdos::Move::done) return;
    ui.window.set_text(ids::path_line, gemdos::path_line(volume_->current));
    show_listing(ui, gemdos::ListingRule::directory);
}

void GemdosFileSide::directory_up(ui::Ui& ui) {
    if (!volume_ || volume_->current.depth == 0) return;
    ui.activity.wait_cursor();
    if (gemdos::leave_folder(*volume_) != gemdos::Move::done) return;
    ui.window.set_text(ids::path_line, gemdos::path_line(volume_->current));
    // Going from depth 2 to 1 lists a plain directory; going from 1 to 0 lists the root by its own
    // rule and counts the usage again.
    if (volume_->current.depth > 0) {
        show_listing(ui, gemdos::ListingRule::directory);
        return;
    }
    show_listing(ui, gemdos::ListingRule::root);
    show_usage(ui);
}

void GemdosFileSide::select_all(ui::Ui& ui) {
    const int rows = ui.window.list_count(ids::file_list);
    // The check keeps an empty list from asking for the range 0 to -1. Rows that are not files may
    // be selected here too; selected_entries sorts that out later.
    if (rows > 0) ui.window.list_select_range(ids::file_list, 0, rows - 1, true);
}

void GemdosFileSide::extract_selection(ui::Ui& ui) { extract_selection_into(ui, destination); }

// The selection is read before anything else, because the walk replaces the rows in the list box.
// True means that the walk was run; single entries may still have failed and been reported on the
// way.
bool GemdosFileSide::extract_selection_into(ui::Ui& ui, const std::string& target) {
    std::vector<gemdos::Entry> picked = selected_entries(ui);
    if (picked.empty()) return false;
    ui.activity.wait_cursor();
    gemdos::ExtractOptions options;
    // The box asks for the current time, so the option is its opposite: ticked means the time
    // stored in the entry is not used.
    options.use_entry_time = !ui.window.checked(ids::current_time);
    platform::PcFolder folder = platform::PcFolder::open(target);
    if (!folder) {
        ui.prompts.message_box(gemdos::extract_open_failed_message(target));
        return false;
    }
    options.replace_existing = ask_before_replacing(ui, gemdos::replace_pc_file_question);
    auto relist = [this, &ui] { show_listing(ui, gemdos::ListingRule::relist); };
    ExtractWindow report(ui, error_pause, relist);
    if (gemdos::extract_to_folder(*volume_, picked, folder, options, report) == gemdos::ExtractEnd::folder_unreadable) {
        // The walk stopped in a folder it could not read: show the browsed directory again.
        ui.window.set_text(ids::path_line, gemdos::path_line(volume_->current));
        // On this path the list still holds rows of the unreadable folder. Without the relisting
        // they would no longer match rows_ and every later selection would come back empty.
        relist();
    }
    return true;
}

void GemdosFileSide::choose_destination(ui::Ui& ui) {
    std::optional<std::string> chosen = ui.prompts.choose_folder("Destination folder");
    if (!chosen) return;
    // A folder that cannot be opened leaves the destination as it was.
    if (platform::PcFolder::open(*chosen)) destination = *chosen;
}

void GemdosFileSide::add_files(ui::Ui& ui) {
    if (!volume_) {
        ui.prompts.message_box(gemdos::no_partition_message());
        return;
    }
    ui::FileDialog dialog;
    dialog.kind = ui::FileDialog::Kind::open_multiple;
    dialog.filters = {{"ST Files (*.PRG;*.TOS;*.TTP;*.RSC;*.APP) *.bin", "*.prg;*.tos;*.ttp;*.rsc;*.app;*.bin"},
                      {"All Files (*.*)", "*.*"}};
    dialog.must_exist = true;
    dialog.remembered_folder = ui::FolderKind::import;
    add_paths(ui, ui.prompts.choose_files(dialog));
}

void GemdosFileSide::add_paths(ui::Ui& ui, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (!volume_) {
        ui.prompts.message_box(gemdos::no_partition_message());
        return;
    }
    // Asked only once there are paths and a volume, so a cancelled file dialog does not open the
    // medium for writing.
    if (!obtain_write_access(ui, *session_)) return;
    ui.window.repaint();
    ui.activity.wait_cursor();
    gemdos::AddOptions options;
    options.use_file_time = !ui.window.checked(ids::current_time);
    options.now = platform::current_time_utc();
    AddWindow report(ui);
    // Refusals of single files were already shown through the report; this message covers the case
    // where the whole run did not end as done.
    if (gemdos::add_pc_files(*volume_, gemdos::pc_sources(paths), options, report) != AddResult::done)
        ui.prompts.message_box(gemdos::add_message(AddResult::write_failed, "", ui::Icon::warning));
    // Refreshed after a failure as well, since files added before it may already have changed the
    // volume.
    show_usage(ui);
    show_listing(ui, gemdos::ListingRule::relist);
}

void GemdosFileSide::new_folder(ui::Ui& ui) {
    if (!volume_) {
        ui.prompts.message_box(gemdos::no_partition_message());
        return;
    }
    // Text beyond the limit is cut off silently, and the name check and the info line both work on
    // the shortened text.
    const std::string text = ui.window.text(ids::folder_name).substr(0, gemdos::folder_name_limit);
    if (!obtain_write_access(ui, *session_)) return;
    AddResult result = gemdos::make_folder(*volume_, text, platform::current_time_utc());
    // Shows the name in its stored short form, which can differ from what was typed. A refused
    // name has no such form to show, so the line is left alone.
    if (!gemdos::refused_name(result)) ui.window.set_text(ids::info_line, gemdos::stored_text(gemdos::short_name(text).stored));
    if (result != AddResult::done) ui.prompts.message_box(gemdos::add_message(result, "", ui::Icon::error));
    // A failed write may have changed part of the volume, so it is shown anew as after success.
    // Other results leave the list as it is.
    if (result == AddResult::done || result == AddResult::write_failed) {
        show_usage(ui);
        show_listing(ui, gemdos::ListingRule::relist);
    }
}

}  // namespace retrodisk::app
