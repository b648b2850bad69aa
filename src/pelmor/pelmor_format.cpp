/*
 * Converts the bytes of the area table, catalogue headers and catalogue entries to structs and
 * back, and works out positions and sizes from them. The get and put functions use the same offset
 * constants and change memory only; storing a sector on the disk is up to the caller. Sizes depend
 * on two fields of the program state: image_format chooses the layout, sector_factor the
 * allocation unit. The size functions read sector_factor from the state, not from the markers, so
 * the result of sector_factor_of has to be in the state first.
 */
#include "pelmor/pelmor_format.h"

#include "image/byte_order.h"
#include "pelmor/pelmor_medium.h"

namespace retrodisk::pelmor {

int area_index(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= '0' && letter <= '9') return letter - '0' + 26;
    return -1;
}

char area_letter(int area) { return area >= 0 && area < area_count ? area_letters[area] : '?'; }

// The 36 entries end before the markers in both layouts: 36 x 6 = 216 (0xD8) lies below 0xDE, and
// 36 x 12 = 432 (0x1B0) below 0x1C0.
std::size_t area_entry_spacing(const image::ProgramState& state) { return eight_bit_layout(state) ? 6 : 12; }

namespace {
constexpr std::size_t no_entry = ~std::size_t{0};

// Offset of an area's entry; no_entry for a bad index or an entry past the sector.
std::size_t entry_offset(const AreaTable& table, int area) {
    // Tested before the cast, which would turn a negative index into a huge offset.
    if (area < 0 || area >= area_count) return no_entry;
    std::size_t offset = static_cast<std::size_t>(area) * table.entry_spacing;
    return offset + 6 > table.sector.size() ? no_entry : offset;
}
}  // namespace

AreaEntry area_entry(const AreaTable& table, int area) {
    AreaEntry entry;
    std::size_t offset = entry_offset(table, area);
    // A bad index gives an all-zero entry, not an error. area_first_sector then returns 0, the
    // sector of the area table itself, so check the index before writing to an area.
    if (offset == no_entry) return entry;
    const std::uint8_t* p = table.sector.data() + offset;
    entry.letter = p[area_letter_at];
    entry.start_cylinder = le16(p + area_start_cylinder_at);
    entry.cat_sectors = p[area_cat_sectors_at];
    entry.area_units = le16(p + area_units_at);
    return entry;
}

// Changes the six field bytes only; the gap between 16-bit entries and the markers keep their
// values. A bad index changes nothing.
void put_area_entry(AreaTable& table, int area, const AreaEntry& entry) {
    std::size_t offset = entry_offset(table, area);
    if (offset == no_entry) return;
    std::uint8_t* p = table.sector.data() + offset;
    p[area_letter_at] = entry.letter;
    put_le16(p + area_start_cylinder_at, entry.start_cylinder);
    p[area_cat_sectors_at] = entry.cat_sectors;
    put_le16(p + area_units_at, entry.area_units);
}

std::int32_t sector_factor_of(const AreaTable& table, const image::ProgramState& state) {
    const auto& s = table.sector;
    if (eight_bit_layout(state)) return s[big_marker_8bit_b] == 'B' && s[big_marker_8bit_s] == 'S' ? 4 : 1;
    return s[big_marker_16bit_b] == 'B' && s[big_marker_16bit_s] == 'S' ? 2 : 1;
}

std::uint64_t cylinder_sectors(const image::ProgramState& state) {
    return state.geometry().cylinder_sectors();
}

std::uint64_t area_first_sector(const AreaTable& table, const image::ProgramState& state, int area) {
    return area_entry(table, area).start_cylinder * cylinder_sectors(state);
}

std::uint64_t unit_sectors(const image::ProgramState& state) {
    return state.sector_factor > 0 ? static_cast<std::uint64_t>(state.sector_factor) : 1;
}

std::uint64_t area_sector_count(const AreaTable& table, const image::ProgramState& state, int area) {
    return area_entry(table, area).area_units * unit_sectors(state);
}

std::size_t unit_size(const image::ProgramState& state) {
    // Both big factors come to the same size: 4 x 256 and 2 x 512 are 1024 bytes.
    return state.sector_factor == 2 || state.sector_factor == 4 ? 1024 : medium_sector_size(state);
}

CatalogueHeader catalogue_header(const std::uint8_t* header) {
    CatalogueHeader h;
    h.first_free_unit = le16(header + header_first_free_unit_at);
    h.area_units = le16(header + header_area_units_at);
    h.cat_sectors = header[header_cat_sectors_at];
    h.letter = header[header_letter_at];
    h.start_cylinder = le16(header + header_start_cylinder_at);
    h.cat_units = header[header_cat_units_at];
    return h;
}

// Writes bytes 0 to 8 and leaves the rest of the header sector as it was, unlike
// put_catalogue_entry, which clears first.
void put_catalogue_header(std::uint8_t* header, const CatalogueHeader& fields) {
    put_le16(header + header_first_free_unit_at, fields.first_free_unit);
    put_le16(header + header_area_units_at, fields.area_units);
    header[header_cat_sectors_at] = fields.cat_sectors;
    header[header_letter_at] = fields.letter;
    put_le16(header + header_start_cylinder_at, fields.start_cylinder);
    header[header_cat_units_at] = fields.cat_units;
}

CatalogueEntry catalogue_entry(const std::uint8_t* entry) {
    CatalogueEntry e;
    e.file_type = entry[entry_file_type_at];
    for (std::size_t i = 0; i < name_length; ++i) e.file_name[i] = entry[entry_file_name_at + i];
    e.file_length = le16(entry + entry_file_length_at);
    e.param1 = le16(entry + entry_param1_at);
    e.param2 = le16(entry + entry_param2_at);
    e.first_unit = le16(entry + entry_first_unit_at);
    e.file_units = entry[entry_file_units_at];
    e.snapshot_sp = le16(entry + entry_snapshot_sp_at);
    return e;
}

void put_catalogue_entry(std::uint8_t* entry, const CatalogueEntry& fields) {
    // Has to come before the fields. Bytes 27 to 31 belong to no field, so reading an entry and
    // putting it back sets them to 0.
    for (std::size_t i = 0; i < entry_size; ++i) entry[i] = 0;
    entry[entry_file_type_at] = fields.file_type;
    for (std::size_t i = 0; i < name_length; ++i) entry[entry_file_name_at + i] = fields.file_name[i];
    put_le16(entry + entry_file_length_at, fields.file_length);
    put_le16(entry + entry_param1_at, fields.param1);
    put_le16(entry + entry_param2_at, fields.param2);
    put_le16(entry + entry_first_unit_at, fields.first_unit);
    entry[entry_file_units_at] = fields.file_units;
    put_le16(entry + entry_snapshot_sp_at, fields.snapshot_sp);
}

namespace {
// Units to KB: a big sector is 1 KB; medium sectors are 512 or 256 bytes.
std::uint32_t units_to_kb(std::uint32_t units, const image::ProgramState& state) {
    if (state.sector_factor == 2 || state.sector_factor == 4) return units;
    // Rounds down: 7 units are 1 KB with 256-byte sectors and 3 KB with 512-byte ones.
    return eight_bit_layout(state) ? units >> 2 : units >> 1;
}
}  // namespace

AreaSpace area_space(const std::uint8_t* header, const image::ProgramState& state) {
    CatalogueHeader h = catalogue_header(header);
    const bool big = state.sector_factor == 2 || state.sector_factor == 4;
    // first_free_unit counts units from the start of the area, so the catalogue must be measured
    // in units too; without big sectors a unit is one sector and cat_sectors serves.
    std::uint32_t catalogue = big ? h.cat_units : h.cat_sectors;
    // The comparisons keep the unsigned subtractions from wrapping. With 512-byte units, pointer
    // 40, catalogue 10 and area 100 give 30 used and 60 free units: 15 and 30 KB.
    std::uint32_t used = h.first_free_unit > catalogue ? h.first_free_unit - catalogue : 0u;
    std::uint32_t free = h.area_units > h.first_free_unit ? h.area_units - h.first_free_unit : 0u;
    return {units_to_kb(used, state), units_to_kb(free, state)};
}

std::uint32_t area_size_kb(const AreaEntry& entry, const image::ProgramState& state) {
    return units_to_kb(entry.area_units, state);
}

}  // namespace retrodisk::pelmor
