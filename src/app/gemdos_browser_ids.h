// Control IDs of the GemDos browser (dialog 301). The controls' IDs are made
// from the window's template; the codes below are the same in every window.
#pragma once

#include "app/gemdos_browser_controls.h"

namespace retrodisk::app::gemdos_ids {

constexpr int cancel = 2;  // Esc or the close box

// Notification codes of list boxes: 1 the selection changed, 2 a row was double-clicked.
constexpr int list_selection_changed = 1;
constexpr int list_double_click = 2;

}  // namespace retrodisk::app::gemdos_ids
