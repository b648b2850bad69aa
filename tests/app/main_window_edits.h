// Fills the Main window's edits as a user would before opening a browser.
#pragma once

#include <string>

#include "app/main_window_ids.h"
#include "support/memory_ui.h"

namespace retrodisk::app {

// Types the geometry into the CHS boxes and presses the RAW format button.
inline void type_raw_geometry(ui::MemoryWindow& window, int sectors_per_track, int heads, int cylinders) {
    window.set_text(main_ids::sectors_per_track, std::to_string(sectors_per_track));
    window.set_text(main_ids::heads, std::to_string(heads));
    window.set_text(main_ids::cylinders, std::to_string(cylinders));
    window.set_checked(main_ids::format_raw, true);
    window.set_checked(main_ids::format_hdf, false);
    window.set_checked(main_ids::format_hdf256, false);
}

}  // namespace retrodisk::app
