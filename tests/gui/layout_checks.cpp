/*
 * Checks a window template for layout mistakes without showing the window. layout_faults() places
 * the controls in dialog units and reports those that have no size, stick out of the window,
 * overlap or are too small for their label. How much room a label needs comes from a function
 * passed in; qt_label_needs() makes one that measures with a Qt font and the application's style.
 * Measured pixels are turned back into dialog units, so that needs and places can be compared
 * directly.
 */
#include "layout_checks.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

#include <sstream>
#include <utility>

#include "gui/control_place.h"
#include "gui/controls.h"
#include "gui/text.h"

namespace retrodisk::test {

using gui::ControlKind;
using gui::ControlTemplate;

namespace {

// Names a control in a message by its name, or by its quoted text if it has none, as in "Open"
// [10,20 50x14].
std::string described(const ControlTemplate& control, const QRect& place) {
    std::ostringstream text;
    if (!control.name.empty()) {
        text << control.name;
    } else {
        text << '"' << control.text << '"';
    }
    text << " [" << place.x() << ',' << place.y() << ' ' << place.width() << 'x' << place.height() << ']';
    return text.str();
}

// A group box holds the controls that lie wholly inside it.
bool holds(const ControlTemplate& group, const QRect& group_place, const QRect& place) {
    // Touching the edge from inside still counts as held. A control that sticks out of the group
    // does not, and is reported as an overlap.
    return group.kind == ControlKind::group_box && group_place.contains(place);
}

// Dialog units that cover `pixels`, rounded up as a label needs them.
QSize units_for(QSize pixels, const gui::DialogUnits& units) {
    // Four units span a character's width and eight its height. With a character 7 pixels wide, 50
    // pixels give (200 + 6) / 7 = 29 units, while 49 give exactly 28.
    auto up = [](int value, int scale, int factor) { return (value * scale + factor - 1) / factor; };
    return {up(pixels.width(), 4, units.char_width()), up(pixels.height(), 8, units.char_height())};
}

}  // namespace

std::vector<std::string> layout_faults(const gui::WindowTemplate& layout, const gui::DialogUnits& units,
                                       const LabelNeeds& needs) {
    // The pointers refer to the controls of `layout`, which stays unchanged during the call.
    std::vector<std::pair<const ControlTemplate*, QRect>> placed;
    for (const auto& control : layout.controls) placed.emplace_back(&control, gui::control_place(control, units));
    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) { faults.push_back(layout.name + ": " + text); };
    const QRect client(0, 0, layout.width, layout.height);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& [control, place] = placed[i];
        // A control without a size gets this one message; the remaining checks would say nothing
        // useful about it.
        if (place.isEmpty()) {
            fault(described(*control, place) + " has no size");
            continue;
        }
        if (!client.contains(place)) {
            fault(described(*control, place) + " reaches outside the window's " + std::to_string(layout.width) +
                  'x' + std::to_string(layout.height));
        }
        // Starting after `i` reports an overlapping pair once. Either of the two may be the group
        // box, so holds() is asked both ways.
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const auto& [other, other_place] = placed[j];
            if (!place.intersects(other_place) || holds(*control, place, other_place) ||
                holds(*other, other_place, place))
                continue;
            fault(described(*control, place) + " overlaps " + described(*other, other_place));
        }
        QSize need = needs(*control, place);
        // An empty need means the control makes no demand. A label that fits exactly is not a
        // fault.
        if (!need.isEmpty() && (need.width() > place.width() || need.height() > place.height())) {
            fault(described(*control, place) + "'s label needs " + std::to_string(need.width()) + 'x' +
                  std::to_string(need.height()));
        }
    }
    return faults;
}

LabelNeeds qt_label_needs(const QFont& font) {
    // The font is copied into the function, which may be called long after `font` has gone.
    return [font](const ControlTemplate& control, const QRect& place) -> QSize {
        const gui::DialogUnits units(font);
        const QFontMetrics metrics(font);
        const QStyle& style = *QApplication::style();
        const QString text = gui::to_qt(control.text);
        const int line = metrics.height();
        QSize pixels;
        switch (control.kind) {
            case ControlKind::static_text: {
                if (text.isEmpty()) return {};
                pixels = QSize(metrics.horizontalAdvance(text), line);
                // A sunken frame of one pixel round the text, and the indent a framed label keeps.
                if (control.has("sunken")) pixels += QSize(2 + metrics.horizontalAdvance('x') / 2, 2);
                break;
            }
            case ControlKind::check_box: {
                // The text starts after the box.
                int box = style.pixelMetric(QStyle::PM_IndicatorWidth);
                int box_height = style.pixelMetric(QStyle::PM_IndicatorHeight);
                if (text.isEmpty()) {
                    // Without text the indicator is all that has to fit, so the label spacing is
                    // left out.
                    pixels = QSize(box, box_height);
                } else {
                    pixels = QSize(box + style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
                                       metrics.horizontalAdvance(text),
                                   std::max(box_height, line));
                }
                break;
            }
            case ControlKind::radio_button:
                // The place is in dialog units, so its width is turned into pixels before the
                // label is measured.
                pixels = gui::RadioButton::label_size(text, units.x(place.width()), metrics, style);
                break;
            case ControlKind::push_button: {
                const QMargins margins = gui::WrapButton::label_margins;
                if (control.has("multiline")) {
                    // The text wraps in what the margins leave of the button. The rectangle below
                    // is made very tall so that the height comes from the number of lines.
                    int room = units.x(place.width()) - margins.left() - margins.right();
                    pixels = metrics.boundingRect(QRect(0, 0, room, 1 << 16), Qt::AlignCenter | Qt::TextWordWrap, text)
                                 .size();
                } else {
                    pixels = QSize(metrics.horizontalAdvance(text), line);
                }
                // Puts back the margins that were taken off for wrapping, so the need covers the
                // whole button.
                pixels += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
                break;
            }
            case ControlKind::edit: {
                // An edit is measured by the widest text it is meant to hold; without one it makes
                // no demand.
                if (control.widest.empty()) return {};
                // The frame and the margin a line edit keeps inside it.
                int frame = control.has("border") ? style.pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
                // The height of 1 leaves the width as the real check. It must not be 0, because an
                // empty size would be read as no demand.
                pixels = QSize(metrics.horizontalAdvance(gui::to_qt(control.widest)) + 2 * frame + 4, 1);
                break;
            }
            // Other kinds of control have no label that is measured here.
            default: return {};
        }
        return units_for(pixels, units);
    };
}

}  // namespace retrodisk::test
