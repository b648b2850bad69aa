// Where a control of a template stands, in dialog units of its window.
#pragma once

#include <QRect>

#include "gui/dialog_template.h"
#include "gui/dialog_units.h"

namespace retrodisk::gui {

// A picture button takes the size of its picture, as a bitmap control does; a
// place given in pixels becomes the dialog units that cover it at `units`.
QRect control_place(const ControlTemplate& control, const DialogUnits& units);

}  // namespace retrodisk::gui
