// Writing a new Pelmor disk from a layout: an empty catalogue (header and zero
// entry sectors) for every area and the area table in medium sectors 0 and 2.
// The data regions of the areas are left as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/medium.h"
#include "pelmor/area_layout.h"

namespace retrodisk::pelmor {

// A layout that cannot be written as it stands.
struct InitCheck {
    enum class Refusal {
        none,
        data_start_past_end,   // "Data at:" is at or past the disk's end: no place
        areas_over_place,      // the areas together need more than the place
        start_past_field,      // an area would start past cylinder 65535
        catalogue_past_end,    // an area's catalogue would reach past the disk's end
    };
    Refusal refusal = Refusal::none;
    std::int64_t over_kb = 0;  // how far the layout reaches past its room
    int area = -1;             // the area that starts or whose catalogue reaches too far
    std::uint64_t start_cylinder = 0;
};

InitCheck check_init_layout(const AreaLayout& layout);

// The area entry values as "Perform Init" writes them.
struct NewAreaEntry {
    char letter = 0;
    std::uint16_t start_cylinder = 0;
    std::uint8_t cat_sectors = 0;   // the header sector included
    std::uint16_t area_units = 0;   // at most 65535
    std::uint8_t cat_units = 0;     // cat_sectors / sector_factor, rounded up
};

NewAreaEntry new_area_entry(const AreaLayout& layout, int area);

// Medium sector 0 of the new disk: the entries at the layout's spacing and the
// markers (8-bit "JR", big sectors "BS").
std::array<std::uint8_t, 512> build_area_table(const AreaLayout& layout);

// The header sector of an area's empty catalogue (512 bytes; the 8-bit layout
// uses the first 256).
std::array<std::uint8_t, 512> build_catalogue_header(const AreaLayout& layout, int area);

struct InitResult {
    bool ok = true;
    std::uint64_t failed_sector = 0;  // the medium sector whose write failed
    bool unstored = false;            // every write was taken, but the medium could not store them all
};

// Writes the table's copy at sector 2, every catalogue in area order, then the
// table at sector 0 (zeroed first, so that a disk stopped halfway lists
// nothing); stops at the first write that fails. Flushes between the stages: a
// medium that cannot store what it took fails the initialisation too.
InitResult write_new_disk(image::Medium& medium, const AreaLayout& layout);

// Messages (text and caption)
std::string init_refusal_text(const AreaLayout& layout, const InitCheck& check);
std::string init_failed_text(const InitResult& result);
constexpr const char* init_refusal_caption = "Init refused";
constexpr const char* init_failed_caption = "Write error";

}  // namespace retrodisk::pelmor
