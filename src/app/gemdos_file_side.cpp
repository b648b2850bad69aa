#include "app/gemdos_file_side.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/gemdos_browser_ids.h"
#include "gemdos/add.h"
#include "gemdos/extract.h"
#include "platform/pc_files.h"

namespace retrodisk::app {
namespace ids = gemdos_ids;
using gemdos::AddResult;

namespace {

constexpr std::size_t folder_name_limit = 63;

ui::Message add_message(AddResult why, const std::string& path, ui::Icon icon) {
    switch (why) {
        case AddResult::empty_name: return {"Invalid filename!", "Enter something", icon};
        case AddResult::all_spaces: return {"Invalid filename!", "All the spaces...", icon};
        case AddResult::no_dot: return {"Invalid filename!", "Must have dot before ext.", icon};
        case AddResult::forbidden_character: return {"Invalid filename!", "Not allowed: \"*+,/:;<=>?\\|", icon};
        case AddResult::partition_full: return {"Partition full!", "No place", icon};
        case AddResult::open_failed: return {"File open error ", path, icon};
        case AddResult::read_failed: return {"File read error ", path, icon};
        case AddResult::no_place: return {"No place for file", path, icon};
        case AddResult::name_exists: return {"Name exists!", "Name already in Dir.", icon};
        case AddResult::directory_full: return {"DIR full!", "Error", icon};
        case AddResult::directory_cut: return {"DIR too long to change!", "Error", icon};
        case AddResult::write_failed: return {"Write to medium failed!", "Error", icon};
        case AddResult::done: break;
    }
    return {};
}

const ui::Message no_partition{"Pick a partition first.", "No partition", ui::Icon::warning};

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What the window shows while files are extracted.
class ExtractWindow final : public gemdos::ExtractReport {
public:
    ExtractWindow(ui::Ui& ui, const std::function<void()>& pause, std::function<void()> relist)
        : ui_(ui), pause_(pause), relist_(std::move(relist)) {}
    void entry_started(const std::string& name) override {
        ui_.window.set_text(ids::info_line, name);
        ui_.window.set_text(ids::info_line2, " ");
    }
    void open_failed(const std::string& name) override {
        ui_.prompts.message_box({"File open error.", name, ui::Icon::error});
    }
    void entry_failed() override {
        ui_.window.set_text(ids::info_line2, "Error!");
        if (pause_) pause_();
    }
    void folder_refused(const std::string& name, gemdos::FolderRefusal why) override {
        ui_.prompts.message_box({why == gemdos::FolderRefusal::too_deep ? "Folders nested too deep."
                                                                          : "Folder leads back to a folder above it.",
                                 name, ui::Icon::warning});
    }
    void folder_shown(const std::string& path, bool entered) override {
        ui_.window.set_text(ids::path_line, path);
        if (entered) ui_.window.list_reset(ids::file_list);
    }
    void folder_row(const std::string& row) override {
        int index = ui_.window.list_add(ids::file_list, row);
        ui_.window.list_set_top(ids::file_list, index);
        ui_.window.repaint();
    }
    void walk_finished() override {
        relist_();
        ui_.window.repaint();
    }

private:
    ui::Ui& ui_;
    const std::function<void()>& pause_;
    std::function<void()> relist_;
};

class AddWindow final : public gemdos::AddReport {
public:
    explicit AddWindow(ui::Ui& ui) : ui_(ui) {}
    void file_started(const std::string& text) override { ui_.window.set_text(ids::info_line, text); }
    void refused(AddResult why, const gemdos::PcSource& source) override {
        ui_.prompts.message_box(add_message(why, source.caption, ui::Icon::warning));
    }

private:
    ui::Ui& ui_;
};

}  // namespace

GemdosFileSide::GemdosFileSide()
    : destination(platform::current_directory()),
      error_pause([] { std::this_thread::sleep_for(std::chrono::seconds(1)); }) {}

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

void GemdosFileSide::close_volume(ui::Ui& ui) {
    volume_.reset();
    current_ = {};
    listing_ = {};
    ui.window.list_reset(ids::file_list);
    for (int id : {ids::path_line, ids::info_line, ids::info_line2, ids::usage_line}) ui.window.set_text(id, "");
}

void GemdosFileSide::open_partition(ui::Ui& ui, GemdosBrowserSession& session) {
    close_volume(ui);
    const int k = session.selected_partition;
    if (!session.medium || k < 0 || static_cast<std::size_t>(k) >= session.partitions.size()) return;
    ui.activity.wait_cursor();
    gemdos::FatVolume volume;
    gemdos::VolumeError error =
        gemdos::open_volume(*session.medium, session.partitions[static_cast<std::size_t>(k)].first_sector, volume);
    gemdos::Directory root;
    if (error == gemdos::VolumeError::none && !gemdos::load_root_directory(volume, root))
        error = gemdos::VolumeError::root_unreadable;
    if (error != gemdos::VolumeError::none) {
        ui.prompts.message_box(
            {gemdos::volume_error_text(error, volume.geometry), "Partition refused", ui::Icon::warning});
        return;
    }
    volume_ = std::move(volume);
    current_ = std::move(root);
    ui.window.set_text(ids::path_line, "ROOT");
    show_listing(ui, gemdos::ListingRule::root);
    show_usage(ui);
}

void GemdosFileSide::show_listing(ui::Ui& ui, gemdos::ListingRule rule) {
    listing_ = gemdos::list_entries(current_, volume_->geometry, rule);
    ui.window.list_reset(ids::file_list);
    for (const std::string& row : listing_.rows) ui.window.list_add(ids::file_list, row);
}

void GemdosFileSide::show_usage(ui::Ui& ui) {
    gemdos::count_usage(*volume_);
    ui.window.set_text(ids::usage_line, gemdos::usage_line(*volume_));
}

bool GemdosFileSide::listing_on_screen(ui::Ui& ui) const {
    if (!volume_ || ui.window.list_count(ids::file_list) != static_cast<int>(listing_.rows.size())) return false;
    for (std::size_t i = 0; i < listing_.rows.size(); ++i)
        if (ui.window.list_text(ids::file_list, static_cast<int>(i)) != listing_.rows[i]) return false;
    return true;
}

std::vector<int> GemdosFileSide::selected_rows(ui::Ui& ui) const {
    // Rows another command put into the list (the partition seek) are no entries.
    if (!listing_on_screen(ui)) return {};
    std::vector<int> rows = ui.window.list_selection(ids::file_list);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int r) { return r < 0 || static_cast<std::size_t>(r) >= listing_.rows.size(); }),
               rows.end());
    return rows;
}

int GemdosFileSide::find_row(const std::string& name) const {
    for (std::size_t i = 0; i < listing_.offsets.size(); ++i)
        if (upper(gemdos::pc_name(current_.entry(listing_.offsets[i]).name())) == upper(name))
            return static_cast<int>(i);
    return -1;
}

void GemdosFileSide::open_directory(ui::Ui& ui) {
    std::vector<int> rows = selected_rows(ui);
    if (rows.empty()) return;
    gemdos::EntryView entry = current_.entry(listing_.offsets[static_cast<std::size_t>(rows.front())]);
    if (!entry.is_folder()) return;
    if (current_.depth >= gemdos::depth_limit) {
        ui.prompts.message_box({"Folders nested too deep.", gemdos::pc_name(entry.name()), ui::Icon::warning});
        return;
    }
    ui.activity.wait_cursor();
    gemdos::Directory next;
    next.depth = current_.depth + 1;
    next.names = current_.names;
    next.names.push_back(entry.name());
    next.level_clusters = current_.level_clusters;
    next.level_clusters.push_back(entry.first_cluster());
    // A folder that cannot be read leaves the current directory as it was.
    if (!gemdos::load_directory(*volume_, entry.first_cluster(), next)) return;
    current_ = std::move(next);
    ui.window.set_text(ids::path_line, gemdos::path_line(current_));
    show_listing(ui, gemdos::ListingRule::directory);
}

void GemdosFileSide::directory_up(ui::Ui& ui) {
    if (!volume_ || current_.depth == 0) return;
    ui.activity.wait_cursor();
    gemdos::Directory parent;
    if (current_.depth == 1) {
        if (!gemdos::load_root_directory(*volume_, parent)) return;
        current_ = std::move(parent);
        ui.window.set_text(ids::path_line, "ROOT");
        show_listing(ui, gemdos::ListingRule::root);
        show_usage(ui);
        return;
    }
    parent.depth = current_.depth - 1;
    parent.names.assign(current_.names.begin(), current_.names.end() - 1);
    parent.level_clusters.assign(current_.level_clusters.begin(), current_.level_clusters.end() - 1);
    if (!gemdos::load_directory(*volume_, parent.level_clusters.back(), parent)) return;
    current_ = std::move(parent);
    ui.window.set_text(ids::path_line, gemdos::path_line(current_));
    show_listing(ui, gemdos::ListingRule::directory);
}

void GemdosFileSide::select_all(ui::Ui& ui) {
    const int rows = ui.window.list_count(ids::file_list);
    if (rows > 0) ui.window.list_select_range(ids::file_list, 0, rows - 1, true);
}

void GemdosFileSide::extract_selection(ui::Ui& ui) {
    std::vector<int> rows = selected_rows(ui);
    if (rows.empty()) return;
    ui.activity.wait_cursor();
    gemdos::ExtractOptions options;
    options.use_entry_time = !ui.window.checked(ids::current_time);
    platform::PcFolder folder = platform::PcFolder::open(destination);
    if (!folder) {
        ui.prompts.message_box({"File open error.", destination, ui::Icon::error});
        return;
    }
    std::vector<std::uint32_t> offsets;
    for (int r : rows) offsets.push_back(listing_.offsets[static_cast<std::size_t>(r)]);
    auto relist = [this, &ui] { show_listing(ui, gemdos::ListingRule::relist); };
    ExtractWindow report(ui, error_pause, relist);
    if (gemdos::extract_entries(*volume_, current_, offsets, folder, options, report) ==
        gemdos::ExtractEnd::folder_unreadable) {
        // The walk stopped in a folder it could not read: show the browsed directory again.
        ui.window.set_text(ids::path_line, gemdos::path_line(current_));
        relist();
    }
}

void GemdosFileSide::choose_destination(ui::Ui& ui) {
    std::optional<std::string> chosen = ui.prompts.choose_folder("Destination folder");
    if (!chosen) return;
    // A folder that cannot be opened leaves the destination as it was.
    if (platform::PcFolder::open(*chosen)) destination = *chosen;
}

void GemdosFileSide::add_files(ui::Ui& ui) {
    if (!volume_) {
        ui.prompts.message_box(no_partition);
        return;
    }
    ui::FileDialog dialog;
    dialog.kind = ui::FileDialog::Kind::open_multiple;
    dialog.filters = {{"ST Files (*.PRG;*.TOS;*.TTP;*.RSC;*.APP) *.bin", "*.prg;*.tos;*.ttp;*.rsc;*.app;*.bin"},
                      {"All Files (*.*)", "*.*"}};
    dialog.must_exist = true;
    std::vector<std::string> paths = ui.prompts.choose_files(dialog);
    if (paths.empty()) return;
    ui.window.repaint();
    ui.activity.wait_cursor();
    // Messages name the one file chosen, or the folder of several.
    std::vector<gemdos::PcSource> sources;
    for (const std::string& path : paths)
        sources.push_back({path, paths.size() == 1 ? path : std::filesystem::path(path).parent_path().string()});
    gemdos::AddOptions options;
    options.use_file_time = !ui.window.checked(ids::current_time);
    options.now = platform::current_time_utc();
    AddWindow report(ui);
    if (!gemdos::add_files(*volume_, current_, sources, options, report))
        ui.prompts.message_box(add_message(AddResult::write_failed, "", ui::Icon::warning));
    show_usage(ui);
    show_listing(ui, gemdos::ListingRule::relist);
}

void GemdosFileSide::new_folder(ui::Ui& ui) {
    if (!volume_) {
        ui.prompts.message_box(no_partition);
        return;
    }
    const std::string text = ui.window.text(ids::folder_name).substr(0, folder_name_limit);
    AddResult result = gemdos::new_folder(*volume_, current_, text, platform::current_time_utc());
    switch (result) {
        case AddResult::empty_name:
        case AddResult::all_spaces:
        case AddResult::no_dot:
        case AddResult::forbidden_character: break;
        default: ui.window.set_text(ids::info_line, gemdos::stored_text(*gemdos::make_83_name(text)));
    }
    if (result != AddResult::done) ui.prompts.message_box(add_message(result, "", ui::Icon::error));
    if (result == AddResult::done || result == AddResult::write_failed) {
        show_usage(ui);
        show_listing(ui, gemdos::ListingRule::relist);
    }
}

}  // namespace retrodisk::app
