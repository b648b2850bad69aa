/*
 * Builds a modal dialog's window from its template, connects commands, drops and drags to the
 * controller, and runs Qt's modal loop until a command reports the end. The wiring captures locals
 * by reference, so it holds just for the run_modal call. Pages go to `opener` when it is set,
 * otherwise to the desktop.
 */
#include "gui/qt_dialog_host.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "gui/file_transfers.h"
#include "gui/help_page.h"
#include "gui/qt_window.h"
#include "gui/text.h"

namespace retrodisk::gui {

void QtDialogHost::run_modal(ui::DialogTemplate which, ui::DialogController& controller) {
    WindowFrame frame(owner_);
    frame.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    frame.setModal(true);
    QtWindow window(frame, window_template(which));
    ui::Ui ui{window, prompts_, activity_, *this};
    bool closed = false;
    window.set_command_sink([&](int id, int code) {
        if (controller.command(ui, id, code)) {
            closed = true;
            frame.done(1);
        }
        activity_.arrow_cursor();
    });
    FileTransfers transfers = file_transfers_of(controller, ui);
    // A drop or a drag runs as a command does, and may close nothing.
    transfers.dropped = [&, dropped = transfers.dropped](int id, const std::vector<std::string>& paths) {
        dropped(id, paths);
        activity_.arrow_cursor();
    };
    // The controller's callback is copied into the lambda before the member is overwritten, so the
    // wrapper calls that copy and not itself.
    transfers.dragged = [&, dragged = transfers.dragged](int id, const std::string& folder) {
        auto paths = dragged(id, folder);
        activity_.arrow_cursor();
        return paths;
    };
    window.set_file_transfers(std::move(transfers));
    controller.init(ui);
    activity_.arrow_cursor();
    if (on_open) on_open(which, window);
    // A command may already have ended the dialog, for example from on_open; exec would then show
    // the frame again.
    if (!closed) frame.exec();
}

void QtDialogHost::open_url(const std::string& url) {
    QString target = to_qt(url);
    if (target == "help/help.htm") {
        QString page = find_help_page(QCoreApplication::applicationDirPath());
        if (page.isEmpty()) return;
        target = QUrl::fromLocalFile(page).toString();
    }
    if (opener) {
        opener(from_qt(target));
        return;
    }
    QDesktopServices::openUrl(QUrl(target));
}

}  // namespace retrodisk::gui
