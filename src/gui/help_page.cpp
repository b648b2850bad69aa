/*
 * Tries a fixed list of places in order and returns the absolute path of the first that is a file,
 * so a page beside the program wins over an installed one.
 */
#include "gui/help_page.h"

#include <QDir>
#include <QFileInfo>

namespace retrodisk::gui {

QString find_help_page(const QString& program_dir) {
    const QDir dir(program_dir);
    const QStringList places = {
        dir.filePath("help/help.htm"),
        dir.filePath("res/help/help.htm"),
        dir.filePath("../share/retrodisk/help/help.htm"),
#ifdef RETRODISK_SOURCE_RES
        QString(RETRODISK_SOURCE_RES) + "/help/help.htm",
#endif
    };
    for (const QString& place : places) {
        if (QFileInfo(place).isFile()) return QFileInfo(place).absoluteFilePath();
    }
    return {};
}

}  // namespace retrodisk::gui
