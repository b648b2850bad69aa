// The Pelmor DOS disk: 36 areas (A..Z, 0..9) listed in sector 0, each with a
// catalogue (a header sector, then 32-byte entries) and files stored one after
// another in allocation units. All numbers are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/program_state.h"

namespace retrodisk::pelmor {

constexpr int area_count = 36;
constexpr char area_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// 'A'..'Z' -> 0..25, '0'..'9' -> 26..35; -1 for anything else.
int area_index(char letter);
// 0..35 -> 'A'..'9'; '?' outside.
char area_letter(int area);

// --- Sector 0: the area table -------------------------------------------------

// Area entry fields (bytes 0..5 of each entry).
constexpr std::size_t area_letter_at = 0;
constexpr std::size_t area_start_cylinder_at = 1;
constexpr std::size_t area_cat_sectors_at = 3;
constexpr std::size_t area_units_at = 4;

// Markers in sector 0 of the 8-bit layout ("BS" = big sectors, "JR" = 8-bit disk)
constexpr std::size_t big_marker_8bit_b = 0xE0, big_marker_8bit_s = 0xE1;
constexpr std::size_t eight_bit_marker_j = 0xDE, eight_bit_marker_r = 0xDF;
// and of the 16-bit layout (every other byte, as a 16-bit interface writes them)
constexpr std::size_t big_marker_16bit_b = 0x1C0, big_marker_16bit_s = 0x1C2;

// Medium sector 0 as read, with the spacing of its entries (6 in the 8-bit
// layout, 12 in the 16-bit one).
struct AreaTable {
    std::array<std::uint8_t, 512> sector{};
    std::size_t entry_spacing = 12;
};

struct AreaEntry {
    std::uint8_t letter = 0;
    std::uint16_t start_cylinder = 0;
    std::uint8_t cat_sectors = 0;
    std::uint16_t area_units = 0;
};

std::size_t area_entry_spacing(const image::ProgramState& state);
AreaEntry area_entry(const AreaTable& table, int area);
void put_area_entry(AreaTable& table, int area, const AreaEntry& entry);

// 1, or with the big-sector marker 4 (8-bit layout) or 2 (16-bit layout).
std::int32_t sector_factor_of(const AreaTable& table, const image::ProgramState& state);

// Medium sectors per cylinder of the current geometry (negative fields count as 0).
std::uint64_t cylinder_sectors(const image::ProgramState& state);
// start_cylinder x sectors_per_track x heads
std::uint64_t area_first_sector(const AreaTable& table, const image::ProgramState& state, int area);
// The area's size in medium sectors: area_units x sector_factor.
std::uint64_t area_sector_count(const AreaTable& table, const image::ProgramState& state, int area);

// Medium sectors of one allocation unit: sector_factor, taken as 1 when unset.
std::uint64_t unit_sectors(const image::ProgramState& state);

// Bytes of one allocation unit: 1024 with big sectors, else one medium sector.
std::size_t unit_size(const image::ProgramState& state);

// --- Catalogue header (medium sector 0 of a catalogue) ------------------------

constexpr std::size_t header_first_free_unit_at = 0;
constexpr std::size_t header_area_units_at = 2;
constexpr std::size_t header_cat_sectors_at = 4;
constexpr std::size_t header_letter_at = 5;
constexpr std::size_t header_start_cylinder_at = 6;
constexpr std::size_t header_cat_units_at = 8;

struct CatalogueHeader {
    std::uint16_t first_free_unit = 0;
    std::uint16_t area_units = 0;
    std::uint8_t cat_sectors = 0;
    std::uint8_t letter = 0;
    std::uint16_t start_cylinder = 0;
    std::uint8_t cat_units = 0;
};

CatalogueHeader catalogue_header(const std::uint8_t* header);
void put_catalogue_header(std::uint8_t* header, const CatalogueHeader& fields);

// --- Catalogue entry (32 bytes) -----------------------------------------------

constexpr std::size_t entry_size = 32;
constexpr std::size_t name_length = 15;
constexpr std::size_t entry_file_type_at = 0;
constexpr std::size_t entry_file_name_at = 1;
constexpr std::size_t entry_file_length_at = 16;
constexpr std::size_t entry_param1_at = 18;
constexpr std::size_t entry_param2_at = 20;
constexpr std::size_t entry_first_unit_at = 22;
constexpr std::size_t entry_file_units_at = 24;
constexpr std::size_t entry_snapshot_sp_at = 25;

constexpr std::uint8_t file_type_program = 0;
constexpr std::uint8_t file_type_code = 3;  // what imports write when no tape header says otherwise

struct CatalogueEntry {
    std::uint8_t file_type = 0;
    std::array<std::uint8_t, name_length> file_name{};
    std::uint16_t file_length = 0;
    std::uint16_t param1 = 0;
    std::uint16_t param2 = 0;
    std::uint16_t first_unit = 0;
    std::uint8_t file_units = 0;
    std::uint16_t snapshot_sp = 0;

    // A snapshot has a non-zero high byte of snapshot_sp.
    bool is_snapshot() const { return (snapshot_sp >> 8) != 0; }
    std::string name() const { return std::string(file_name.begin(), file_name.end()); }
};

CatalogueEntry catalogue_entry(const std::uint8_t* entry);
// Writes all 32 bytes (the reserved ones as 0).
void put_catalogue_entry(std::uint8_t* entry, const CatalogueEntry& fields);
// Slot k starts at byte S + 32k of the catalogue; byte 1 = 0 marks an empty slot.
inline std::size_t slot_offset(std::size_t sector_size, std::size_t slot) { return sector_size + entry_size * slot; }
inline bool slot_empty(const std::uint8_t* entry) { return entry[entry_file_name_at] == 0; }

// --- Space in an area -------------------------------------------------------------

struct AreaSpace {
    std::uint32_t used_kb = 0;
    std::uint32_t free_kb = 0;
};

// From the catalogue header: used units after the catalogue and free units, in KB.
// A header whose pointer lies before the catalogue or past the area counts as 0.
AreaSpace area_space(const std::uint8_t* header, const image::ProgramState& state);

// Size of an area as the area list shows it, in KB.
std::uint32_t area_size_kb(const AreaEntry& entry, const image::ProgramState& state);

}  // namespace retrodisk::pelmor
