// Control IDs of the Pelmor initializer (dialog 201). The controls' IDs are made
// from the window's template; the codes below are the same in every window.
#pragma once

#include "app/pelmor_initializer_controls.h"

namespace retrodisk::app::init_ids {

constexpr int cancel = 2;  // Esc or the close box

constexpr int selection_changed = 1;  // notification of the area list

}  // namespace retrodisk::app::init_ids
