// Dialog units: template places are measured in quarters of the dialog font's
// average character width and eighths of its height, as Windows measures them.
#pragma once

#include <QFont>
#include <QRect>

#include <string>

namespace retrodisk::gui {

// The desktop font that stands in for a template's font: "MS Sans Serif" is the
// desktop's sans-serif font at the template's size, "Fixedsys" its fixed-width font.
QFont dialog_font(const std::string& face, int points);

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int char_width, int char_height) : cx_(char_width), cy_(char_height) {}

    int x(int units) const { return scale(units, cx_, 4); }
    int y(int units) const { return scale(units, cy_, 8); }
    QRect rect(const QRect& units) const;
    // The smallest place in dialog units that holds `pixels`.
    QRect covering(const QRect& pixels) const;
    int char_width() const { return cx_; }
    int char_height() const { return cy_; }

private:
    // units * factor / divisor rounded to the nearest pixel
    static int scale(int units, int factor, int divisor) {
        long long product = static_cast<long long>(units) * factor;
        return static_cast<int>((product + (product >= 0 ? divisor / 2 : -divisor / 2)) / divisor);
    }
    int cx_;
    int cy_;
};

}  // namespace retrodisk::gui
