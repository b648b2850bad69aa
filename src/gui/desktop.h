// The desktop program's Main window: its template, its controller and the Qt
// faces of the UI port wired together.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "gui/drive_monitor.h"
#include "gui/qt_activity.h"
#include "gui/qt_dialog_host.h"
#include "gui/qt_prompts.h"
#include "gui/qt_window.h"
#include "image/program_state.h"

namespace retrodisk::gui {

class Desktop {
public:
    // `prompts` answers the questions (the Qt dialogs when null; tests script them).
    explicit Desktop(ui::Prompts* prompts = nullptr);

    // Fills the window (drive probe included) and shows it centred on the screen.
    void start();
    // Opens an image file as Open Image file would, at start or later.
    void open_image_path(const std::string& path);

    // Disks came or went: the drive list is probed again, now or, while a
    // command runs, when it ends (what the drive monitor calls).
    void drives_changed();

    // Set when Quit or Esc asked the program to end; `on_quit` then runs (main ends the event loop).
    bool quit_requested() const { return quit_; }
    std::function<void()> on_quit;

    QtWindow& window() { return *window_; }
    WindowFrame& frame() { return frame_; }
    QtDialogHost& dialogs() { return dialogs_; }
    QtActivity& activity() { return activity_; }
    image::ProgramState& state() { return state_; }
    ui::Ui& ui() { return ui_; }

private:
    void command(int id, int code);

    image::ProgramState state_;
    app::MainWindow controller_{state_};
    QtPrompts qt_prompts_;
    ui::Prompts& prompts_;
    QtActivity activity_;
    QtDialogHost dialogs_{prompts_, activity_};
    WindowFrame frame_;
    std::unique_ptr<QtWindow> window_;
    ui::Ui ui_;
    bool quit_ = false;
    bool command_running_ = false;
    bool drives_pending_ = false;
    std::unique_ptr<DriveMonitor> drive_monitor_;
};

}  // namespace retrodisk::gui
