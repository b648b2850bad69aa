// The pictures of the picture buttons and the program's icon, drawn from the
// table in res/pictures.json at whatever pixel density the screen has.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace retrodisk::gui {

// Size of picture `number` in dialog units of the window that shows it; empty when unknown.
QSize picture_size(int number);

// Picture `number` at `size` logical pixels for a screen of `pixel_ratio`.
QPixmap draw_picture(int number, QSize size, qreal pixel_ratio);

// The program icon at `pixels` square.
QPixmap draw_icon_pixmap(int pixels);
QIcon program_icon();

}  // namespace retrodisk::gui
