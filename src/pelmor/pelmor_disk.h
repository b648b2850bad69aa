// Reading and writing a Pelmor disk through its medium: the area table, an
// area's catalogue and the allocation units that hold the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/medium.h"
#include "image/program_state.h"
#include "pelmor/pelmor_format.h"

namespace retrodisk::pelmor {

// The largest catalogue (255 medium sectors of up to 512 bytes) and the largest
// file (255 units of up to 1024 bytes).
constexpr std::size_t max_cat_sectors = 255;
constexpr std::size_t catalogue_buffer_size = max_cat_sectors * 512;
constexpr std::size_t file_buffer_size = 255 * 1024;

// The catalogue of one area as last read. `complete` is false when any of its
// sectors could not be read: such a buffer is never listed or written back.
struct Catalogue {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(catalogue_buffer_size);
    int area = -1;
    std::size_t sector_size = 512;
    std::uint32_t sectors = 0;  // cat_sectors of the area entry; 0 for an area that cannot hold them
    bool complete = false;

    std::uint8_t* header() { return bytes.data(); }
    const std::uint8_t* header() const { return bytes.data(); }
    std::uint8_t* slot(std::size_t k) { return bytes.data() + slot_offset(sector_size, k); }
    const std::uint8_t* slot(std::size_t k) const { return bytes.data() + slot_offset(sector_size, k); }
    // Bytes read: cat_sectors x S.
    std::size_t read_end() const { return static_cast<std::size_t>(sectors) * sector_size; }
    // Slots k with slot_offset < end are inside the catalogue; the end is the
    // header's cat_sectors x S, never past what was read.
    std::size_t end() const;
    // Slots before the first empty one (and before the end of what was read).
    std::size_t used_slots() const;
};

// What the access operations work on: the opened medium, the program state
// (format, geometry, sector_factor) and the area table read at opening.
struct Disk {
    image::Medium& medium;
    const image::ProgramState& state;
    const AreaTable& table;
};

// Medium sector 0 into table (the 8-bit layout keeps 256 bytes, the rest is 0);
// sets the entry spacing of the layout. False when it could not be read.
bool read_area_table(image::Medium& medium, const image::ProgramState& state, AreaTable& table);

// False when the area is smaller than its catalogue (an area of no cylinders):
// those sectors lie in the area that follows.
bool area_holds_catalogue(const Disk& disk, int area);

// cat_sectors medium sectors from area_first_sector into the catalogue (zeroed
// first). False (and catalogue.complete false) on a read error. An area that
// does not hold its catalogue reads nothing: it gets a header made from its
// area entry (nothing stored, no place) and no sectors, so it lists empty and
// none of its catalogue sectors can be written.
bool read_catalogue(const Disk& disk, int area, Catalogue& catalogue);

// Writes catalogue medium sector k of catalogue.area back. Refused (false) for a
// catalogue that was not read completely or a k past its sectors.
bool write_catalogue_sector(const Disk& disk, const Catalogue& catalogue, std::uint32_t k);

// count x sector_factor medium sectors from area_first_sector + first x
// sector_factor, as one block. False on a transfer error or when the buffer is
// too small for the units.
bool read_units(const Disk& disk, int area, std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out);
bool write_units(const Disk& disk, int area, std::uint32_t first, std::uint32_t count,
                 std::span<const std::uint8_t> in);

// Bytes that count units occupy.
std::size_t units_bytes(const image::ProgramState& state, std::uint32_t count);

// The browser's opening: the selected medium with the Pelmor layout, its area
// table, and sector_factor set in the state from the big-sector marker.
struct OpenedDisk {
    enum class Error { none, cannot_open, table_unreadable };
    Error error = Error::none;
    std::unique_ptr<image::Medium> medium;
    AreaTable table;
};
OpenedDisk open_pelmor_disk(image::ProgramState& state, platform::Access access);

}  // namespace retrodisk::pelmor
