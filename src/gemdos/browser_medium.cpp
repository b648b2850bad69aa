/*
 * Opens the selected medium with its header skipped and its byte order set, and transfers sector 0
 * with the medium's own word exchange switched off.
 */
#include "gemdos/browser_medium.h"

#include "image/byte_swap.h"

namespace retrodisk::gemdos {

image::SectorLayout browser_layout(const image::ProgramState& state) {
    image::SectorLayout layout;
    // A selected drive ignores header_offset, and the cast is reached for positive values alone.
    if (!state.drive_selected() && state.header_offset > 0) {
        layout.base_offset = static_cast<std::uint64_t>(state.header_offset);
    }
    layout.swapped = state.medium_swapped;
    return layout;
}

std::unique_ptr<image::Medium> open_browser_medium(const image::ProgramState& state) {
    return image::open_selected_medium(state, platform::Access::read, browser_layout(state));
}

bool read_root_sector(image::Medium& medium, Sector& root) {
    StoredSectors stored(medium);
    return medium.read_sectors(0, 1, root.data());
}

bool write_root_sector(image::Medium& medium, const Sector& logical, bool medium_swapped) {
    StoredSectors as_stored(medium);
    Sector stored = logical;
    // The exchange is done on a copy, so the caller's sector stays in logical order.
    if (medium_swapped) image::swap_words_in_place(stored.data(), stored.size());
    return medium.write_sectors(0, 1, stored.data());
}

}  // namespace retrodisk::gemdos
