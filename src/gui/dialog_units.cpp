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

QRect DialogUnits::covering(const QRect& pixels) const {
    auto down = [](int value, int factor, int divisor) {
        long long product = static_cast<long long>(value) * divisor;
        return static_cast<int>(product >= 0 ? product / factor : -((-product + factor - 1) / factor));
    };
    auto up = [&](int value, int factor, int divisor) { return -down(-value, factor, divisor); };
    int left = down(pixels.x(), cx_, 4);
    int top = down(pixels.y(), cy_, 8);
    int right = up(pixels.x() + pixels.width(), cx_, 4);
    int bottom = up(pixels.y() + pixels.height(), cy_, 8);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace retrodisk::gui
