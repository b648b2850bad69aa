/*
 * Works out a control's rectangle: a pixel place is converted and returned at once, while other
 * places change only for picture buttons.
 */
#include "gui/control_place.h"

#include "gui/pictures.h"

namespace retrodisk::gui {

QRect control_place(const ControlTemplate& control, const DialogUnits& units) {
    if (control.has("pixels")) return units.covering(control.place);
    QRect place = control.place;
    if (control.kind == ControlKind::picture_button) {
        QSize size = picture_size(control.picture);
        // An empty picture size keeps the template's size.
        if (!size.isEmpty()) place.setSize(size);
    }
    return place;
}

}  // namespace retrodisk::gui
