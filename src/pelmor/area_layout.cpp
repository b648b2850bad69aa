/*
 * Works out how the cylinders after the data start are split over the areas and derives figures
 * from that split. take_geometry copies the medium's shape from the program state, layout_areas
 * then fills the cylinder counts and catalogue lengths, and the size functions compute from these
 * fields on each call. The button functions change one area and leave the others alone, so the
 * areas together can exceed the place; free_sectors then turns negative.
 */
#include "pelmor/area_layout.h"

#include <algorithm>
#include <cstdio>

#include "pelmor/pelmor_medium.h"

namespace retrodisk::pelmor {
namespace {

std::size_t at(int area) { return static_cast<std::size_t>(area); }

// Negative state values become 0; a plain cast would turn -1 into an enormous unsigned count.
std::uint64_t field(std::int32_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

// Rounds down, so an area under 244 sectors gets 0 and 59472 sectors give 243. The ceiling of 254
// leaves room for the header sector in the one-byte count that new_area_entry forms.
std::uint8_t proposed_cat_entry_sectors(std::uint64_t sectors) {
    return static_cast<std::uint8_t>(
        std::min<std::uint64_t>(sectors / sectors_per_proposed_cat_sector, max_cat_entry_sectors));
}

}  // namespace

void take_geometry(AreaLayout& layout, const image::ProgramState& state) {
    layout.cylinder_sectors = state.geometry().cylinder_sectors();
    layout.cylinders = field(state.cylinders);
    layout.eight_bit = eight_bit_layout(state);
}

AreaLayout proposed_layout(const image::ProgramState& state) {
    AreaLayout layout;
    take_geometry(layout, state);
    layout_areas(layout);
    return layout;
}

// Worked case: 999 free cylinders of 1008 sectors, cap 65536. Area A (60 per thousand) gets 59
// cylinders, 59472 of its exact 60419 sectors, leaving 947. B leaves 947 more, and 1894 pays for
// one extra cylinder, so B gets 60 and 886 sectors go on to C. What remains after the last area
// stays free.
void layout_areas(AreaLayout& layout) {
    const std::uint64_t per_cylinder = layout.cylinder_sectors;
    const std::uint64_t cap = area_cap(layout);
    const std::uint64_t free_cylinders =
        layout.cylinders > layout.data_start_cylinder ? layout.cylinders - layout.data_start_cylinder : 0;
    std::uint64_t surplus = 0;
    for (int i = 0; i < area_count; ++i) {
        std::uint64_t cyl = 0;
        if (per_cylinder != 0) {
            const std::uint64_t share = area_shares[at(i)];
            cyl = share * free_cylinders / 1000;
            const std::uint64_t sectors = cyl * per_cylinder;
            // Over the cap, the area gets the whole cylinders that fit, 65 of 1008 sectors under
            // 65536, and the excess goes to later areas.
            if (sectors > cap) {
                cyl = cap / per_cylinder;
                surplus += sectors - cyl * per_cylinder;
            } else {
                const std::uint64_t exact = share * free_cylinders * per_cylinder / 1000;
                surplus += exact - sectors;
                while (surplus >= per_cylinder && (cyl + 1) * per_cylinder <= cap) {
                    ++cyl;
                    surplus -= per_cylinder;
                }
            }
        }
        layout.area_cylinders[at(i)] = static_cast<std::uint32_t>(cyl);
        layout.cat_entry_sectors[at(i)] = proposed_cat_entry_sectors(cyl * per_cylinder);
    }
}

std::uint64_t total_sectors(const AreaLayout& layout) { return layout.cylinder_sectors * layout.cylinders; }

// Both terms are made signed before subtracting, so that a start past the end does not wrap to a
// huge number.
std::int64_t pelmor_place(const AreaLayout& layout) {
    return static_cast<std::int64_t>(total_sectors(layout)) -
           static_cast<std::int64_t>(layout.data_start_cylinder * layout.cylinder_sectors);
}

std::uint64_t area_cap(const AreaLayout& layout) { return 65536ull * layout.sector_factor; }

std::uint64_t area_sectors(const AreaLayout& layout, int area) {
    return layout.area_cylinders[at(area)] * layout.cylinder_sectors;
}

std::uint64_t used_sectors(const AreaLayout& layout) {
    std::uint64_t used = 0;
    for (int i = 0; i < area_count; ++i) used += area_sectors(layout, i);
    return used;
}

std::int64_t free_sectors(const AreaLayout& layout) {
    return pelmor_place(layout) - static_cast<std::int64_t>(used_sectors(layout));
}

std::int64_t sectors_kb(const AreaLayout& layout, std::int64_t sectors) {
    return sectors / (layout.eight_bit ? 4 : 2);
}

// A 32-byte entry fits 8 times in 256 bytes and 16 times in 512; in the 16-bit layout 243 entry
// sectors give 3888 slots.
std::uint32_t cat_slots(const AreaLayout& layout, int area) {
    return layout.cat_entry_sectors[at(area)] * (layout.eight_bit ? 8u : 16u);
}

std::int64_t data_size_kb(const AreaLayout& layout, int area) {
    const std::uint64_t catalogue = layout.cat_entry_sectors[at(area)] + 1u;
    const std::uint64_t sectors = area_sectors(layout, area);
    // Tested first because the subtraction below is unsigned and would wrap.
    if (sectors < catalogue) return 0;
    return sectors_kb(layout, static_cast<std::int64_t>(sectors - catalogue));
}

std::uint64_t place_share_permille(const AreaLayout& layout, int area) {
    const std::int64_t place = pelmor_place(layout);
    if (place <= 0) return 0;
    return area_sectors(layout, area) * 1000 / static_cast<std::uint64_t>(place);
}

bool shrink_area(AreaLayout& layout, int area) {
    if (layout.area_cylinders[at(area)] == 0) return false;
    --layout.area_cylinders[at(area)];
    return true;
}

// Bounded by the area cap, not by the free place. 1ull makes the sum 64-bit; the UINT32_MAX test
// matters when cylinder_sectors is 0, since the cap test then lets every count through.
bool grow_area(AreaLayout& layout, int area) {
    const std::uint64_t next = layout.area_cylinders[at(area)] + 1ull;
    if (next * layout.cylinder_sectors > area_cap(layout) || next > UINT32_MAX) return false;
    layout.area_cylinders[at(area)] = static_cast<std::uint32_t>(next);
    return true;
}

bool fewer_cat_sectors(AreaLayout& layout, int area) {
    std::uint8_t& sectors = layout.cat_entry_sectors[at(area)];
    if (sectors <= 1) {
        // A layout can propose 0; the button's floor is one entry sector.
        const bool changed = sectors == 0;
        sectors = 1;
        return changed;
    }
    --sectors;
    return true;
}

bool more_cat_sectors(AreaLayout& layout, int area) {
    std::uint8_t& sectors = layout.cat_entry_sectors[at(area)];
    if (sectors >= max_cat_entry_sectors) return false;
    ++sectors;
    return true;
}

// Reading stops at the first non-digit: "300" goes 3, 30, 44, "12a" gives 12, and text without a
// leading digit gives 0.
std::uint8_t data_start_modulo(const std::string& text) {
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Only the value modulo 256 matters, so the number never overflows.
        value = (value * 10 + static_cast<std::uint32_t>(c - '0')) % 256;
    }
    return static_cast<std::uint8_t>(value);
}

// Either way the areas are laid out afresh, which replaces sizes and catalogue lengths set with
// the buttons.
void set_big_sectors(AreaLayout& layout, image::ProgramState& state, bool on) {
    if (on) {
        // Read before set_geometry replaces the geometry it comes from.
        const std::uint64_t sectors = state.geometry().sector_count();
        image::Geometry big{32, 8, 0};
        big.cylinders = big.cylinders_of(sectors);
        state.set_geometry(big);
        state.medium_sectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, UINT32_MAX));
        state.sector_factor = eight_bit_layout(state) ? 4 : 2;
    } else {
        state.sector_factor = 1;
    }
    take_geometry(layout, state);
    // area_cap depends on this factor, so it is set before layout_areas; take_geometry does not
    // copy it.
    layout.sector_factor = static_cast<std::uint32_t>(state.sector_factor);
    layout_areas(layout);
}

std::string area_row(const AreaLayout& layout, int area) {
    char row[64];
    std::snprintf(row, sizeof row, "%c - %5lld KB  %4u", area_letter(area),
                  static_cast<long long>(sectors_kb(layout, static_cast<std::int64_t>(area_sectors(layout, area)))),
                  cat_slots(layout, area));
    return row;
}

std::string kb_text(const AreaLayout& layout, std::int64_t sectors) {
    return std::to_string(sectors_kb(layout, sectors)) + " KB";
}

}  // namespace retrodisk::pelmor
