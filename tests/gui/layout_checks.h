// Checks of a window's layout in dialog units, so that they hold for every
// renderer of the templates: each control inside the window's client area, no
// control on another (a group box holds the controls that lie wholly inside
// it), and each label whole in its control at the window's font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

#include "gui/dialog_template.h"
#include "gui/dialog_units.h"

namespace retrodisk::test {

// The dialog units a control's label (or an edit's widest text) needs inside
// `place`, the control's place in dialog units; an empty size for a control
// that shows no label.
using LabelNeeds = std::function<QSize(const gui::ControlTemplate& control, const QRect& place)>;

// One line per fault, naming the window and the controls.
std::vector<std::string> layout_faults(const gui::WindowTemplate& layout, const gui::DialogUnits& units,
                                       const LabelNeeds& needs);

// What the Qt windows' widgets need for their labels at `font` on this
// platform: the font's metrics for the text, the style's for boxes and circles.
LabelNeeds qt_label_needs(const QFont& font);

}  // namespace retrodisk::test
