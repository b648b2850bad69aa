// The file side of the GemDos browser: the FAT volume of the chosen partition,
// the directory list, extraction and adding.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/gemdos_browser_session.h"
#include "gemdos/directory.h"
#include "gemdos/fat_volume.h"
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
    void new_folder(ui::Ui& ui);

    bool volume_open() const { return volume_.has_value(); }
    // Row of the directory list whose PC name is `name` (any case); -1 when none.
    int find_row(const std::string& name) const;
    const gemdos::Directory& current_directory() const { return current_; }

    // Extracted files land here; the process's current directory at first.
    std::string destination;
    // Runs after "Error!" is shown (the window waits a second).
    std::function<void()> error_pause;

private:
    void close_volume(ui::Ui& ui);
    void show_listing(ui::Ui& ui, gemdos::ListingRule rule);
    void show_usage(ui::Ui& ui);
    // The selected rows, when the list still shows this side's listing.
    std::vector<int> selected_rows(ui::Ui& ui) const;
    bool listing_on_screen(ui::Ui& ui) const;

    std::optional<gemdos::FatVolume> volume_;
    gemdos::Directory current_;
    gemdos::Listing listing_;
};

}  // namespace retrodisk::app
