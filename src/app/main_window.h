// The Main window's handlers: the drive list, recognition, the geometry buttons,
// and the commands that start every operation of the program.
#pragma once

#include "app/partition_handoff.h"
#include "app/pelmor_browser_keep.h"
#include "image/program_state.h"
#include "ui/dialog.h"

namespace retrodisk::app {

class MainWindow final : public ui::DialogController {
public:
    explicit MainWindow(image::ProgramState& state) : state_(state) {}
    void init(ui::Ui& ui) override;
    // Returns true when the program should end (Quit, Esc).
    bool command(ui::Ui& ui, int id, int code) override;
    // An image file dropped on the window opens as Open Image file would.
    bool takes_files(int id) const override { return id == ui::window_itself; }
    void files_dropped(ui::Ui& ui, int id, const std::vector<std::string>& paths) override;

    // The handlers, also for the command line and the tests
    void fill_drive_list(ui::Ui& ui);
    void refresh(ui::Ui& ui);
    // A disk came, went or changed: probes the list again, keeping the selected
    // drive when it is still there (and the same size), clearing it otherwise.
    void drives_changed(ui::Ui& ui);
    void select_drive_row(ui::Ui& ui);
    void open_image_file(ui::Ui& ui);
    void open_image_path(ui::Ui& ui, const std::string& path);
    void size_chs(ui::Ui& ui);
    void lba_geometry(ui::Ui& ui);
    void init_pelmor(ui::Ui& ui);
    bool refuse_compressed(ui::Ui& ui);
    void file_transfer(ui::Ui& ui);

    image::ProgramState& state() { return state_; }

private:
    image::ProgramState& state_;
    PelmorBrowserKeep pelmor_keep_;  // from one opening of the Pelmor browser to the next
};

// Handlers that other windows of the program provide.
void on_read_from_selected(ui::Ui& ui, image::ProgramState& state);
void on_write_to_selected(ui::Ui& ui, image::ProgramState& state);
void on_create_image(ui::Ui& ui, image::ProgramState& state);
// The browsers return the range they hand back to "Sectors from start:" and "Sector count:".
PartitionHandoff run_gemdos_browser(ui::Ui& ui, image::ProgramState& state);
PartitionHandoff run_pelmor_browser(ui::Ui& ui, image::ProgramState& state, PelmorBrowserKeep& keep);
void run_pelmor_initializer(ui::Ui& ui, image::ProgramState& state);

}  // namespace retrodisk::app
