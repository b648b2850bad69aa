/*
 * Connects the main window's controller to its Qt window and decides when drive changes reach it.
 * Commands and dropped files both set command_running_ while they run; a drive change in that time
 * only sets drives_pending_ and is carried out afterwards.
 */
#include "gui/desktop.h"

#include <QApplication>
#include <QScreen>

#include "gui/file_transfers.h"
#include "gui/pictures.h"

namespace retrodisk::gui {

Desktop::Desktop(ui::Prompts* prompts)
    : prompts_(prompts ? *prompts : qt_prompts_),
      window_(std::make_unique<QtWindow>(frame_, window_template(ui::DialogTemplate::main_window))),
      ui_{*window_, prompts_, activity_, dialogs_} {
    frame_.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    frame_.setWindowIcon(program_icon());
    activity_.set_progress_bar(window_->progress_bar());
    dialogs_.set_owner(&frame_);
    window_->set_command_sink([this](int id, int code) { command(id, code); });
    FileTransfers transfers = file_transfers_of(controller_, ui_);
    // The capture copies the original handler before the assignment replaces it, so the wrapper
    // can still call it.
    transfers.dropped = [this, dropped = transfers.dropped](int id, const std::vector<std::string>& paths) {
        command_running_ = true;
        dropped(id, paths);
        command_running_ = false;
        activity_.arrow_cursor();
        if (drives_pending_) drives_changed();
    };
    window_->set_file_transfers(std::move(transfers));
}

void Desktop::drives_changed() {
    // A command that runs (a transfer, a browser) keeps the drives it started with.
    if (command_running_) {
        // Several changes during one command end in a single probe.
        drives_pending_ = true;
        return;
    }
    drives_pending_ = false;
    controller_.drives_changed(ui_);
}

void Desktop::start() {
    controller_.init(ui_);
    // Created after init, so the controller is set up before the monitor can report a change.
    drive_monitor_ = std::make_unique<DriveMonitor>([this] { drives_changed(); });
    activity_.arrow_cursor();
    // Centred on the screen, as the window opens.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect desk = screen->availableGeometry();
        // The desk's own origin is added because the available area need not start at 0. A frame
        // 800 wide on a desk 1920 wide stands 560 from its left edge.
        frame_.move(desk.x() + (desk.width() - frame_.width()) / 2, desk.y() + (desk.height() - frame_.height()) / 2);
    }
    frame_.show();
}

void Desktop::open_image_path(const std::string& path) {
    controller_.open_image_path(ui_, path);
}

void Desktop::command(int id, int code) {
    command_running_ = true;
    const bool quit = controller_.command(ui_, id, code);
    // Must be cleared before the drives_changed call below, which would otherwise just postpone
    // the change again.
    command_running_ = false;
    if (quit) {
        quit_ = true;
        frame_.hide();
        if (on_quit) on_quit();
    }
    activity_.arrow_cursor();
    // After a quit, a pending drive change is dropped.
    if (drives_pending_ && !quit_) drives_changed();
}

}  // namespace retrodisk::gui
