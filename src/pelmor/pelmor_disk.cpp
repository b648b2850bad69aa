/*
 * Opens the medium, loads the area table from its first sector, and moves catalogues and file
 * units between the medium and memory. Opening comes first, because the table and the sector
 * factor it yields decide where areas and units lie. A catalogue is then read whole, changed in
 * memory by the caller and written back one sector at a time. Its complete flag and sector count
 * link the two halves: the write refuses whatever the last read did not fill.
 */
#include "pelmor/pelmor_disk.h"

#include <algorithm>

#include "pelmor/pelmor_medium.h"

namespace retrodisk::pelmor {

// A header of 4 sectors of 512 bytes declares 2048, but if only 2 were read the end is 1024, so a
// damaged header cannot lead past the data.
std::size_t Catalogue::end() const {
    std::size_t declared = static_cast<std::size_t>(header()[header_cat_sectors_at]) * sector_size;
    return std::min(declared, read_end());
}

// The bounds test comes before the slot is looked at, so a full catalogue stops the count without
// touching bytes beyond those read.
std::size_t Catalogue::used_slots() const {
    std::size_t k = 0;
    while (slot_offset(sector_size, k) + entry_size <= read_end() && !slot_empty(slot(k))) ++k;
    return k;
}

bool read_area_table(image::Medium& medium, const image::ProgramState& state, AreaTable& table) {
    table.sector.fill(0);
    table.entry_spacing = area_entry_spacing(state);
    return medium.read_sectors(0, 1, table.sector.data());
}

bool area_holds_catalogue(const Disk& disk, int area) {
    return area_entry(disk.table, area).cat_sectors <= area_sector_count(disk.table, disk.state, area);
}

bool read_catalogue(const Disk& disk, int area, Catalogue& catalogue) {
    // Cleared and marked incomplete before the first check, so a refused area number leaves no
    // entries from an earlier read behind.
    std::fill(catalogue.bytes.begin(), catalogue.bytes.end(), std::uint8_t{0});
    catalogue.area = area;
    catalogue.sector_size = medium_sector_size(disk.state);
    catalogue.sectors = 0;
    catalogue.complete = false;
    if (area < 0 || area >= area_count) return false;
    const AreaEntry entry = area_entry(disk.table, area);
    if (!area_holds_catalogue(disk, area)) {
        // The sectors where its catalogue would lie belong to the area that
        // follows (an area of no cylinders starts where the next one does):
        // the area lists empty, with its own size, and nothing is read or written.
        const auto cat_units = static_cast<std::uint8_t>((entry.cat_sectors + unit_sectors(disk.state) - 1) /
                                                         unit_sectors(disk.state));
        // The catalogue's units are rounded up: 5 sectors in units of 2 give (5 + 2 - 1) / 2 = 3.
        put_catalogue_header(catalogue.header(), {cat_units, entry.area_units, entry.cat_sectors, entry.letter,
                                                  entry.start_cylinder, cat_units});
        // Complete with a sector count of 0: the read succeeds, yet the write refuses every k
        // because k >= 0 holds.
        catalogue.complete = true;
        return true;
    }
    catalogue.sectors = entry.cat_sectors;
    if (catalogue.sectors > 0 &&
        !disk.medium.read_sectors(area_first_sector(disk.table, disk.state, area), catalogue.sectors,
                                  catalogue.bytes.data())) {
        // What came in before the error is not kept: nobody may take it for the catalogue.
        std::fill(catalogue.bytes.begin(), catalogue.bytes.end(), std::uint8_t{0});
        return false;
    }
    catalogue.complete = true;
    return true;
}

bool write_catalogue_sector(const Disk& disk, const Catalogue& catalogue, std::uint32_t k) {
    if (!catalogue.complete || k >= catalogue.sectors) return false;
    // Offsets in the buffer use the sector size of the read. If the state has since changed to
    // another size, k would pick the wrong bytes.
    if (catalogue.sector_size != medium_sector_size(disk.state)) return false;
    std::uint64_t sector = area_first_sector(disk.table, disk.state, catalogue.area) + k;
    return disk.medium.write_sectors(sector, 1, catalogue.bytes.data() + k * catalogue.sector_size);
}

std::size_t units_bytes(const image::ProgramState& state, std::uint32_t count) {
    return static_cast<std::size_t>(count) * unit_sectors(state) * medium_sector_size(state);
}

namespace {
// Where a run of units starts and how many medium sectors it spans; false when
// the run cannot be addressed.
bool unit_run(const Disk& disk, int area, std::uint32_t first, std::uint32_t count, std::uint64_t& sector,
              std::uint32_t& sectors) {
    if (area < 0 || area >= area_count) return false;
    std::uint64_t n = count * unit_sectors(disk.state);
    if (n > 0xFFFFFFFFu) return false;
    // Units count from the area's first sector, where the catalogue also starts. With 2 sectors to
    // a unit, unit 3 begins 6 sectors in.
    sector = area_first_sector(disk.table, disk.state, area) + first * unit_sectors(disk.state);
    sectors = static_cast<std::uint32_t>(n);
    return true;
}
}  // namespace

bool read_units(const Disk& disk, int area, std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out) {
    std::uint64_t sector = 0;
    std::uint32_t sectors = 0;
    if (!unit_run(disk, area, first, count, sector, sectors)) return false;
    // Checked before the transfer, so a short buffer is never overrun. A run of 0 units succeeds
    // without touching the medium.
    if (units_bytes(disk.state, count) > out.size()) return false;
    return sectors == 0 || disk.medium.read_sectors(sector, sectors, out.data());
}

bool write_units(const Disk& disk, int area, std::uint32_t first, std::uint32_t count,
                 std::span<const std::uint8_t> in) {
    std::uint64_t sector = 0;
    std::uint32_t sectors = 0;
    if (!unit_run(disk, area, first, count, sector, sectors)) return false;
    if (units_bytes(disk.state, count) > in.size()) return false;
    return sectors == 0 || disk.medium.write_sectors(sector, sectors, in.data());
}

OpenedDisk open_pelmor_disk(image::ProgramState& state, platform::Access access) {
    OpenedDisk opened;
    if (state.drive_selected()) state.medium_path = image::selected_medium_path(state);
    opened.medium = image::open_selected_medium(state, access, pelmor_layout(state));
    if (!opened.medium) {
        opened.error = OpenedDisk::Error::cannot_open;
        return opened;
    }
    if (!read_area_table(*opened.medium, state, opened.table)) {
        opened.error = OpenedDisk::Error::table_unreadable;
        return opened;
    }
    // Set only once the table is in: after a failed read the state keeps its earlier factor, while
    // the result still owns the opened medium.
    state.sector_factor = sector_factor_of(opened.table, state);
    return opened;
}

}  // namespace retrodisk::pelmor
