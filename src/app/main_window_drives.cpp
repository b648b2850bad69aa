// The drive list following disks that come and go while the Main window is open.
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "image/drive_list.h"

namespace retrodisk::app {

using namespace main_ids;

void MainWindow::drives_changed(ui::Ui& ui) {
    const bool had_drive = state_.drive_selected();
    const auto old_index = static_cast<std::size_t>(had_drive ? state_.drive_number : 0);
    const std::string selected_path = had_drive ? state_.drive_device_paths[old_index] : std::string();
    const std::uint32_t selected_sectors = had_drive ? state_.drive_sectors[old_index] : 0;
    // Probing sets medium_sectors; the selected medium (drive or image file) keeps its own.
    const std::uint32_t medium_sectors = state_.medium_sectors;

    ui.window.list_reset(drive_list);
    fill_drive_list(ui);
    state_.medium_sectors = medium_sectors;
    if (!had_drive) return;

    // A card taken out and another put in shows as a change of size: that is not
    // the drive that was selected.
    for (int d = 0; d < 10; ++d) {
        auto i = static_cast<std::size_t>(d);
        if (selected_path.empty() || state_.drive_device_paths[i] != selected_path ||
            state_.drive_sectors[i] != selected_sectors || selected_sectors == 0)
            continue;
        if (d != state_.drive_number) {
            state_.drive_number = d;
            ui.window.set_text(line_selected, "Drive " + std::to_string(d) + " selected");
        }
        ui.window.list_set_current(drive_list, d);
        return;
    }
    for (int id : {line_selected, line_holds, line_count, line_name}) ui.window.set_text(id, " ");
    state_.drive_number = image::no_medium;
    ui.window.repaint();
}

}  // namespace retrodisk::app
