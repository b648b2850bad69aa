// Moving values between the Main window's edits and buttons and the program state.
#pragma once

#include <cstdint>
#include <string>

#include "image/program_state.h"
#include "image/recognition.h"
#include "ui/window.h"

namespace retrodisk::app {

// Decimal conversions of the edits: leading digits count, anything else ends the number.
std::int32_t parse_int(const std::string& text);
std::uint32_t parse_count(const std::string& text);

void read_format_buttons(const ui::Window& window, image::ProgramState& state);
void apply_format_buttons(ui::Window& window, const image::FormatButtons& buttons);
void read_geometry(const ui::Window& window, image::ProgramState& state);
void show_geometry(ui::Window& window, const image::ProgramState& state);
// start_sector from edit 1010 and medium_sectors from edit 1011
void read_range(const ui::Window& window, image::ProgramState& state);

}  // namespace retrodisk::app
