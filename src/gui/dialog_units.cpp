#include "gui/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace retrodisk::gui {

QFont dialog_font(const std::string& face, int points) {
    if (face == "Fixedsys") {
        // Fixedsys is a raster font of one size: whatever size a template asks for,
        // it is drawn at that size (9 points).
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(9);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(points > 0 ? points : 8);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded, as the system computes it.
    int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    cx_ = (letters / 26 + 1) / 2;
    cy_ = metrics.height();
    if (cx_ <= 0) cx_ = 1;
    if (cy_ <= 0) cy_ = 1;
}

QRect DialogUnits::rect(const QRect& units) const {
    return QRect(x(units.x()), y(units.y()), x(units.width()), y(units.height()));
}

}  // namespace retrodisk::gui
