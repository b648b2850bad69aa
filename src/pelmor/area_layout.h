// The layout of a new Pelmor disk: how the 36 areas share the cylinders after
// "Data at:", each area's catalogue length, and the numbers and rows the
// initializer shows for them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/program_state.h"
#include "pelmor/pelmor_format.h"

namespace retrodisk::pelmor {

// The proposed share of each area (A..Z, 0..9) in parts per thousand of the
// free cylinders; the shares sum to 1000.
inline constexpr std::array<std::uint32_t, area_count> area_shares = {
    60, 60, 40, 35, 30, 40, 35, 30, 10, 20, 20, 40,  // A..L
    45, 30, 10, 35, 10, 45, 90, 60, 15, 30, 30, 10,  // M..X
    10, 10, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  // Y, Z, 0..9
};

// One catalogue entry sector is proposed per this many sectors of an area.
constexpr std::uint64_t sectors_per_proposed_cat_sector = 244;
constexpr std::uint32_t max_cat_entry_sectors = 254;

// The initializer's working values. Sector counts are medium sectors (256 bytes
// in the 8-bit layout, 512 in the 16-bit layout).
struct AreaLayout {
    std::uint64_t cylinder_sectors = 0;  // heads x sectors per track
    std::uint64_t cylinders = 0;
    bool eight_bit = false;
    std::uint32_t sector_factor = 1;     // 1, or 2 (16-bit) / 4 (8-bit) with big sectors
    std::uint8_t data_start_cylinder = 1;
    std::array<std::uint32_t, area_count> area_cylinders{};
    std::array<std::uint8_t, area_count> cat_entry_sectors{};
};

// The geometry and layout of the program state, sector_factor 1, data at
// cylinder 1, and the proposed areas.
AreaLayout proposed_layout(const image::ProgramState& state);

// Takes the geometry of the state again (after "Big sectors" changed it).
void take_geometry(AreaLayout& layout, const image::ProgramState& state);

// Shares the free cylinders among the areas: each gets its share rounded down
// to whole cylinders, and what rounding or area_cap cut off is carried forward
// to the following areas as whole cylinders.
void layout_areas(AreaLayout& layout);

std::uint64_t total_sectors(const AreaLayout& layout);
// Sectors after "Data at:"; negative when the data start lies past the end.
std::int64_t pelmor_place(const AreaLayout& layout);
// The largest area in medium sectors: 65536 allocation units.
std::uint64_t area_cap(const AreaLayout& layout);
std::uint64_t area_sectors(const AreaLayout& layout, int area);
std::uint64_t used_sectors(const AreaLayout& layout);
std::int64_t free_sectors(const AreaLayout& layout);

// Kilobytes of a sector count, rounded toward zero.
std::int64_t sectors_kb(const AreaLayout& layout, std::int64_t sectors);
// 32-byte entries the area's catalogue holds.
std::uint32_t cat_slots(const AreaLayout& layout, int area);
// KB of the area after its catalogue; 0 when the catalogue is the larger.
std::int64_t data_size_kb(const AreaLayout& layout, int area);
// The area's share of the place in parts per thousand; 0 while there is no place.
std::uint64_t place_share_permille(const AreaLayout& layout, int area);

// The four "<" ">" buttons; false when the bound left the value unchanged.
bool shrink_area(AreaLayout& layout, int area);
bool grow_area(AreaLayout& layout, int area);
bool fewer_cat_sectors(AreaLayout& layout, int area);
bool more_cat_sectors(AreaLayout& layout, int area);

// "Data at:" from the text of its edit: the leading decimal number modulo 256
// (the caller takes 0 as cylinder 1).
std::uint8_t data_start_modulo(const std::string& text);

// "Big sectors" on: the geometry becomes 8 heads x 32 sectors with the same
// sector count. Sets sector_factor in the state (and back to 1 when off; the
// geometry stays), then lays the areas out again.
void set_big_sectors(AreaLayout& layout, image::ProgramState& state, bool on);

// Texts of the dialog
std::string area_row(const AreaLayout& layout, int area);  // "A - 29736 KB  3888"
std::string kb_text(const AreaLayout& layout, std::int64_t sectors);  // "504000 KB"

}  // namespace retrodisk::pelmor
