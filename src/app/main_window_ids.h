// Control IDs of the Main window. The controls' IDs are made from the window's
// template; Esc and the close box send the ID below.
#pragma once

#include "app/main_window_controls.h"

namespace retrodisk::app::main_ids {

constexpr int cancel = 2;  // Esc or the close box

}  // namespace retrodisk::app::main_ids
