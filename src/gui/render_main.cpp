// retrodisk-render: draws the program's windows, pictures and icon into PNG files
// (with Qt's offscreen platform no display is needed).
//   retrodisk-render windows DIR [IMAGE]  the four windows; the Main window with IMAGE opened
//   retrodisk-render pictures DIR         the 24 picture-button pictures at twice their size
//   retrodisk-render icons DIR            the icon at the sizes a desktop asks for
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <utility>

#include "gui/desktop.h"
#include "gui/pictures.h"

using namespace retrodisk;

namespace {

bool save(const QPixmap& pixmap, const QDir& dir, const QString& name) {
    QString path = dir.filePath(name);
    if (!pixmap.save(path, "PNG")) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    QTextStream(stdout) << path << "\n";
    return true;
}

bool render_windows(const QDir& dir, const QString& image) {
    gui::Desktop desktop;
    desktop.start();
    if (!image.isEmpty()) desktop.open_image_path(QFile::encodeName(image).toStdString());
    QApplication::processEvents();
    bool ok = save(desktop.frame().grab(), dir, "main-window.png");
    const std::pair<ui::DialogTemplate, const char*> dialogs[] = {
        {ui::DialogTemplate::pelmor_browser, "pelmor-browser.png"},
        {ui::DialogTemplate::pelmor_initializer, "pelmor-initializer.png"},
        {ui::DialogTemplate::gemdos_browser, "gemdos-browser.png"},
    };
    for (const auto& [which, name] : dialogs) {
        gui::WindowFrame frame;
        gui::QtWindow window(frame, gui::window_template(which));
        frame.show();
        QApplication::processEvents();
        ok = save(frame.grab(), dir, name) && ok;
    }
    return ok;
}

bool render_pictures(const QDir& dir) {
    bool ok = true;
    for (int number = 1; number <= 24; ++number) {
        QSize units = gui::picture_size(number);
        QSize size(units.width() * 3 / 2, units.height() * 13 / 8);  // an 8-point sans-serif dialog
        ok = save(gui::draw_picture(number, size, 2.0), dir, QString("picture%1.png").arg(number, 2, 10, QChar('0'))) && ok;
    }
    return ok;
}

bool render_icons(const QDir& dir) {
    bool ok = true;
    for (int pixels : {16, 32, 48, 64, 128, 256}) {
        ok = save(gui::draw_icon_pixmap(pixels), dir, QString("retrodisk-%1.png").arg(pixels)) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: retrodisk-render windows|pictures|icons DIR [IMAGE]\n";
        return 2;
    }
    QDir dir(args.at(2));
    if (!dir.mkpath(".")) return 1;
    bool ok = false;
    if (args.at(1) == "windows") {
        ok = render_windows(dir, args.size() > 3 ? args.at(3) : QString());
    } else if (args.at(1) == "pictures") {
        ok = render_pictures(dir);
    } else if (args.at(1) == "icons") {
        ok = render_icons(dir);
    } else {
        QTextStream(stderr) << "unknown kind " << args.at(1) << "\n";
        return 2;
    }
    return ok ? 0 : 1;
}
