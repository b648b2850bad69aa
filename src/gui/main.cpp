// retrodisk: the desktop program. `retrodisk IMAGE` opens IMAGE at start.
#include <QApplication>
#include <QFile>

#include "gui/desktop.h"
#include "gui/pictures.h"
#include "platform/elevation.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // A user without the rights to a drive is asked to authenticate for it.
    retrodisk::platform::set_drive_elevation(true);
    QApplication::setApplicationName("retrodisk");
    QApplication::setApplicationVersion(RETRODISK_VERSION);
    QApplication::setWindowIcon(retrodisk::gui::program_icon());
    QApplication::setDesktopFileName("retrodisk");
    retrodisk::gui::Desktop desktop;
    desktop.on_quit = [] { QCoreApplication::exit(0); };
    desktop.start();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) desktop.open_image_path(QFile::encodeName(arguments.at(1)).toStdString());
    if (desktop.quit_requested()) return 0;
    return QApplication::exec();
}
