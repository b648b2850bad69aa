/*
 * Moves values between the Main window's controls and the program state. Both number parsers go
 * through one reader that clamps large input instead of overflowing, and an edit without digits
 * gives 0. The read functions overwrite their state fields from what the edits show at that
 * moment, so a handler calls them before it uses those fields.
 */
#include "app/main_window_fields.h"

#include <cctype>
#include <limits>

#include "app/main_window_ids.h"

namespace retrodisk::app {
namespace {

// Whitespace, an optional sign, then digits, as the C conversions read an edit.
std::int64_t leading_number(const std::string& text, std::int64_t limit) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // At most one sign is taken, so "--5" stops at the second minus and gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next multiplication by 10 well inside 64 bits,
        // however long the text is. With the signed limit, 2147483648 becomes 2147483647 and
        // further digits leave it there.
        if (value > limit) value = limit;
    }
    return negative ? -value : value;
}

}  // namespace

std::int32_t parse_int(const std::string& text) {
    return static_cast<std::int32_t>(leading_number(text, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t parse_count(const std::string& text) {
    std::int64_t v = leading_number(text, std::numeric_limits<std::uint32_t>::max());
    return static_cast<std::uint32_t>(v);
}

void read_format_buttons(const ui::Window& window, image::ProgramState& state) {
    // With no button checked, image_format keeps its former value.
    if (window.checked(main_ids::format_raw)) state.image_format = image::raw;
    if (window.checked(main_ids::format_hdf)) state.image_format = image::hdf;
    if (window.checked(main_ids::format_hdf256)) state.image_format = image::hdf256;
}

void apply_format_buttons(ui::Window& window, const image::FormatButtons& buttons) {
    // A button without a value here keeps its present check; a value of false clears it.
    if (buttons.raw) window.set_checked(main_ids::format_raw, *buttons.raw);
    if (buttons.hdf) window.set_checked(main_ids::format_hdf, *buttons.hdf);
    if (buttons.hdf256) window.set_checked(main_ids::format_hdf256, *buttons.hdf256);
}

void read_geometry(const ui::Window& window, image::ProgramState& state) {
    state.sectors_per_track = parse_int(window.text(main_ids::sectors_per_track));
    state.heads = parse_int(window.text(main_ids::heads));
    state.cylinders = parse_int(window.text(main_ids::cylinders));
}

void show_geometry(ui::Window& window, const image::ProgramState& state) {
    window.set_text(main_ids::sectors_per_track, std::to_string(state.sectors_per_track));
    window.set_text(main_ids::heads, std::to_string(state.heads));
    window.set_text(main_ids::cylinders, std::to_string(state.cylinders));
}

void read_range(const ui::Window& window, image::ProgramState& state) {
    state.start_sector = parse_count(window.text(main_ids::start_sector));
    state.medium_sectors = parse_count(window.text(main_ids::sector_count));
}

}  // namespace retrodisk::app
