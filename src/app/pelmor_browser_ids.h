// Control IDs of the Pelmor browser (dialog 155). The controls' IDs are made
// from the window's template; the codes below are the same in every window.
#pragma once

#include "app/pelmor_browser_controls.h"

namespace retrodisk::app::pelmor_ids {

constexpr int cancel = 2;  // Esc or the close box

constexpr int list_selection_changed = 1;  // notification code of the list boxes

}  // namespace retrodisk::app::pelmor_ids
