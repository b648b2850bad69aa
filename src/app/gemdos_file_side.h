// The file side of the GemDos browser: the FAT volume of the chosen partition,
// the directory list, extraction and adding.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gemdos_browser_session.h"
#include "gemdos/volume.h"
#include "ui/dialog.h"

namespace retrodisk::app {

class GemdosFileSide {
public:
    GemdosFileSide();

    // True for the controls this side answers.
    bool handles(int id) const;
    void command(ui::Ui& ui, GemdosBrowserSession& session, int id, int code);
    // A row of the partition list was chosen: open its volume and list the root.
    void open_partition(ui::Ui& ui, GemdosBrowserSession& session);

    // The handlers of the buttons
    void open_directory(ui::Ui& ui);
    void directory_up(ui::Ui& ui);
    void select_all(ui::Ui& ui);
    void extract_selection(ui::Ui& ui);
    void choose_destination(ui::Ui& ui);
    void add_files(ui::Ui& ui);
    // Adds PC files to the current directory as Add files does after its dialog
    // (files dropped on the list come here).
    void add_paths(ui::Ui& ui, const std::vector<std::string>& paths);
    // Extracts the selected rows into `folder` as Extract does into the
    // destination (rows dragged out come here); false when nothing was extracted.
    bool extract_selection_into(ui::Ui& ui, const std::string& folder);
    void new_folder(ui::Ui& ui);

    bool volume_open() const { return volume_.has_value(); }
    const gemdos::Directory& current_directory() const { return volume_->current; }

    // Extracted files land here; the process's current directory at first.
    std::string destination;
    // Runs after "Error!" is shown (the window waits a second).
    std::function<void()> error_pause;

private:
    void close_volume(ui::Ui& ui);
    void show_listing(ui::Ui& ui, gemdos::ListingRule rule);
    void show_usage(ui::Ui& ui);
    // The entries of the selected rows, when the list still shows this side's listing.
    std::vector<gemdos::Entry> selected_entries(ui::Ui& ui) const;
    bool listing_on_screen(ui::Ui& ui) const;

    GemdosBrowserSession* session_ = nullptr;  // of the open volume
    std::optional<gemdos::Volume> volume_;
    std::vector<gemdos::Entry> entries_;  // row k of the directory list is entries_[k]
    std::vector<std::string> rows_;
};

}  // namespace retrodisk::app
