/*
 * Searches upwards for a cylinder size P that puts the matching letter at the start of areas A, B
 * and C, then turns P into heads and sectors in the program state. The area table must be read
 * beforehand, since the start cylinders come from it. The smallest P that fits wins.
 */
#include "pelmor/geometry_guess.h"

#include <array>

namespace retrodisk::pelmor {

bool catalogue_headers_at(image::Medium& medium, const AreaTable& table, std::uint32_t p) {
    std::array<std::uint8_t, 512> sector{};
    for (int area = 0; area < 3; ++area) {
        const std::uint64_t first = std::uint64_t{area_entry(table, area).start_cylinder} * p;
        if (!medium.read_sectors(first, 1, sector.data()) ||
            sector[header_letter_at] != static_cast<std::uint8_t>(area_letter(area)))
            return false;
    }
    return true;
}

std::optional<std::uint32_t> guess_cylinder_sectors(image::Medium& medium, const AreaTable& table,
                                                    const std::function<void(std::uint32_t)>& candidate) {
    for (std::uint32_t p = first_guess; p <= last_guess; ++p) {
        candidate(p);
        if (catalogue_headers_at(medium, table, p)) return p;
    }
    return std::nullopt;
}

void take_guessed_geometry(image::ProgramState& state, std::uint32_t p) {
    state.geometry_guessed = true;
    // 544 is a multiple of both 17 and 32; 17 is tested first, so it becomes 32 heads of 17
    // sectors.
    if (p % 17 == 0) {
        state.sectors_per_track = 17;
        state.heads = static_cast<std::int32_t>(p / 17);
    } else if (p % 32 == 0) {
        state.sectors_per_track = 32;
        state.heads = static_cast<std::int32_t>(p / 32);
    }
}

void take_found_geometry(image::ProgramState& state, std::uint32_t p) {
    take_guessed_geometry(state, p);
    // P = 100 fits neither divisor, so unless the kept geometry already multiplies to 100 it
    // becomes one head of 100 sectors.
    if (state.geometry().cylinder_sectors() != p) {
        state.sectors_per_track = static_cast<std::int32_t>(p);
        state.heads = 1;
    }
    state.cylinders = state.geometry().cylinders_of(state.medium_sectors);
}

}  // namespace retrodisk::pelmor
