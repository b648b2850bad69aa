/*
 * Checks a layout and turns it into the sectors of an empty disk. check_init_layout has to pass
 * before write_new_disk runs, which does not check the layout itself and would cut a start
 * cylinder to 16 bits. The table, the catalogue headers and the sectors written all take their
 * values from new_area_entry, so they agree with each other. The text functions turn a refused
 * check or a failed write into the user's message.
 */
#include "pelmor/disk_initializer.h"

#include <algorithm>
#include <vector>

#include "pelmor/pelmor_format.h"

namespace retrodisk::pelmor {
namespace {

constexpr std::uint64_t max_start_cylinder = 65535;

std::size_t sector_size(const AreaLayout& layout) { return layout.eight_bit ? 256 : 512; }
// The 36 entries take 216 bytes of a 256-byte sector, or 432 of a 512-byte one.
std::size_t entry_spacing(const AreaLayout& layout) { return layout.eight_bit ? 6 : 12; }

// Areas lie one after another, so a start is the data start plus the cylinders of the areas before
// it. An area of no cylinders shares its start with the next.
std::uint64_t area_start(const AreaLayout& layout, int area) {
    std::uint64_t start = layout.data_start_cylinder;
    for (int i = 0; i < area; ++i) start += layout.area_cylinders[static_cast<std::size_t>(i)];
    return start;
}

}  // namespace

// Stops at the first rule broken, so the fields of the result describe that refusal alone and the
// ones it does not use keep their defaults.
InitCheck check_init_layout(const AreaLayout& layout) {
    InitCheck check;
    const std::int64_t place = pelmor_place(layout);
    if (layout.cylinder_sectors == 0 || layout.data_start_cylinder >= layout.cylinders) {
        check.refusal = InitCheck::Refusal::data_start_past_end;
        // place is 0 or negative here, so subtracting it adds the distance from the disk's end to
        // the data start.
        check.over_kb = sectors_kb(layout, static_cast<std::int64_t>(used_sectors(layout)) - place);
        return check;
    }
    if (free_sectors(layout) < 0) {
        check.refusal = InitCheck::Refusal::areas_over_place;
        check.over_kb = sectors_kb(layout, -free_sectors(layout));
        return check;
    }
    // The entry keeps 16 bits of the start: a later start would wrap onto other areas.
    for (int i = 0; i < area_count; ++i) {
        const std::uint64_t start = area_start(layout, i);
        if (start > max_start_cylinder) {
            check.refusal = InitCheck::Refusal::start_past_field;
            check.area = i;
            check.start_cylinder = start;
            return check;
        }
    }
    // An area of no cylinders (or smaller than its catalogue) still gets its
    // catalogue written where it starts, which can lie past the last cylinder.
    const std::uint64_t total = total_sectors(layout);
    for (int i = 0; i < area_count; ++i) {
        // The 1 is the header sector. On a disk of 1000 cylinders of 1008 sectors, an area
        // starting at cylinder 1000 with one entry sector ends at 1008002, two sectors past the
        // total of 1008000.
        const std::uint64_t end = area_start(layout, i) * layout.cylinder_sectors +
                                  layout.cat_entry_sectors[static_cast<std::size_t>(i)] + 1u;
        if (end > total) {
            check.refusal = InitCheck::Refusal::catalogue_past_end;
            check.area = i;
            check.over_kb = sectors_kb(layout, static_cast<std::int64_t>(end - total));
            return check;
        }
    }
    return check;
}

NewAreaEntry new_area_entry(const AreaLayout& layout, int area) {
    NewAreaEntry entry;
    // A factor of 0 counts as 1, which keeps the divisions below defined.
    const std::uint64_t factor = layout.sector_factor == 0 ? 1 : layout.sector_factor;
    entry.letter = area_letter(area);
    entry.start_cylinder = static_cast<std::uint16_t>(area_start(layout, area));
    entry.cat_sectors = static_cast<std::uint8_t>(layout.cat_entry_sectors[static_cast<std::size_t>(area)] + 1);
    // An area that fills its cap has 65536 units, one more than 16 bits hold, so it is recorded as
    // 65535.
    entry.area_units = static_cast<std::uint16_t>(std::min<std::uint64_t>(area_sectors(layout, area) / factor, 65535));
    // Rounded up because a partly filled unit is taken too: 245 sectors at factor 2 are 123 units.
    entry.cat_units = static_cast<std::uint8_t>((entry.cat_sectors + factor - 1) / factor);
    return entry;
}

std::array<std::uint8_t, 512> build_area_table(const AreaLayout& layout) {
    AreaTable table;
    table.entry_spacing = entry_spacing(layout);
    for (int i = 0; i < area_count; ++i) {
        const NewAreaEntry entry = new_area_entry(layout, i);
        put_area_entry(table, i,
                       {static_cast<std::uint8_t>(entry.letter), entry.start_cylinder, entry.cat_sectors,
                        entry.area_units});
    }
    auto& sector = table.sector;
    if (layout.eight_bit) {
        sector[eight_bit_marker_j] = 'J';
        sector[eight_bit_marker_r] = 'R';
    }
    // The factor also selects the marker's place: 4 belongs to the 8-bit layout, 2 to the 16-bit
    // one, and 1 leaves no big-sector marker.
    if (layout.sector_factor == 4) {
        sector[big_marker_8bit_b] = 'B';
        sector[big_marker_8bit_s] = 'S';
    } else if (layout.sector_factor == 2) {
        sector[big_marker_16bit_b] = 'B';
        sector[big_marker_16bit_s] = 'S';
    }
    return sector;
}

std::array<std::uint8_t, 512> build_catalogue_header(const AreaLayout& layout, int area) {
    std::array<std::uint8_t, 512> header{};
    const NewAreaEntry entry = new_area_entry(layout, area);
    // Nothing is stored yet: the first free unit is the one after the catalogue.
    put_catalogue_header(header.data(), {entry.cat_units, entry.area_units, entry.cat_sectors,
                                         static_cast<std::uint8_t>(entry.letter), entry.start_cylinder,
                                         entry.cat_units});
    return header;
}

// The order keeps a disk that is stopped at any write from listing a file:
// sector 0 is zeroed first (no area is reachable while the catalogues change,
// whatever disk was there before), then the copy of the table at sector 2
// (which a catalogue of a small geometry may cover, as before), every area's
// header and empty entry sectors, and the table at sector 0 last. Each
// stage is stored before the next. The bytes written are those of writing
// the table first.
InitResult write_new_disk(image::Medium& medium, const AreaLayout& layout) {
    InitResult result;
    auto write = [&](std::uint64_t sector, std::uint32_t count, const std::uint8_t* data) {
        // failed_sector is the first sector of the run, even when a later one in it failed.
        if (!medium.write_sectors(sector, count, data)) {
            result.ok = false;
            result.failed_sector = sector;
        }
        return result.ok;
    };
    auto stored = [&] {
        if (!medium.flush()) {
            result.ok = false;
            result.unstored = true;
        }
        return result.ok;
    };
    // Sized for the longest run of entry sectors, 254, so one write clears a whole catalogue.
    const std::vector<std::uint8_t> zeros(254 * sector_size(layout), 0);
    const auto table = build_area_table(layout);
    if (!write(0, 1, zeros.data()) || !stored() || !write(2, 1, table.data())) return result;
    // Area order matters: a catalogue longer than its own area runs into the next one, whose
    // header and entry sectors are written later and so end up intact.
    for (int i = 0; i < area_count; ++i) {
        const NewAreaEntry entry = new_area_entry(layout, i);
        const std::uint64_t first = std::uint64_t{entry.start_cylinder} * layout.cylinder_sectors;
        const auto header = build_catalogue_header(layout, i);
        if (!write(first, 1, header.data())) return result;
        // Without entry sectors the catalogue is its header alone and there is nothing to clear.
        if (entry.cat_sectors > 1 && !write(first + 1, entry.cat_sectors - 1u, zeros.data())) return result;
    }
    if (!stored() || !write(0, 1, table.data())) return result;
    // The return value is not needed here, since stored has already put the outcome into result.
    stored();
    return result;
}

std::string init_refusal_text(const AreaLayout& layout, const InitCheck& check) {
    switch (check.refusal) {
        case InitCheck::Refusal::none: return {};
        case InitCheck::Refusal::data_start_past_end:
            return "Data at: cylinder " + std::to_string(layout.data_start_cylinder) +
                   " is at or past the end of the disk (" + std::to_string(layout.cylinders) +
                   " cylinders); the areas reach " + std::to_string(check.over_kb) +
                   " KB past its end. Nothing was written.";
        case InitCheck::Refusal::areas_over_place:
            return "The areas are " + std::to_string(check.over_kb) +
                   " KB over the place for Pelmors. Make some smaller. Nothing was written.";
        case InitCheck::Refusal::start_past_field:
            // The std::string is needed: adding a char to a plain literal would move its pointer
            // instead of appending.
            return std::string("Area ") + area_letter(check.area) +
                   " would start at cylinder " + std::to_string(check.start_cylinder) +
                   ", past the last one an area table can hold (65535). Nothing was written.";
        case InitCheck::Refusal::catalogue_past_end:
            return std::string("The catalogue of area ") + area_letter(check.area) + " would reach " +
                   std::to_string(check.over_kb) + " KB past the end of the disk. Nothing was written.";
    }
    return {};
}

// unstored is tested first because failed_sector is still 0 in that case and would name the wrong
// sector.
std::string init_failed_text(const InitResult& result) {
    if (result.unstored) return "The medium could not store all sectors written. The disk is now incomplete: initialize it again.";
    return "Writing medium sector " + std::to_string(result.failed_sector) +
           " failed. The disk is now incomplete: initialize it again.";
}

}  // namespace retrodisk::pelmor
