/*
 * Finds the sizes of ten drives, formats their list rows and sets up the program state for the one
 * chosen. A probe asks the system first and walks the Atari partition tables only when that query
 * fails. list_drives has to run before select_drive, which takes the path and size of its drive
 * from the state instead of probing again.
 */
#include "image/drive_list.h"

#include <cstring>

#include "image/drive_use_texts.h"
#include "image/sector0.h"

namespace retrodisk::image {
namespace {

constexpr int max_candidates = 24;

struct Best {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    int seen = 0;
    // Returns false when the scan must stop.
    bool offer(std::uint32_t first, std::uint32_t count) {
        // Strictly greater: of two candidates with the same start the first stays, and start 0 is
        // never taken, so a start of 0 at the end means that nothing was found.
        if (first > start) {
            start = first;
            size = count;
        }
        // The candidate is weighed before the count is tested, so the 25th still takes part: seen
        // becomes 25, 25 <= 24 fails, and the scan stops.
        return ++seen <= max_candidates;
    }
};

bool read_sector(Storage& storage, std::uint64_t sector, std::uint8_t* buffer) {
    // After a short read the missing bytes are zero, not left over from the previous sector;
    // atari_fallback_size parses sector 0 whatever this returns.
    std::memset(buffer, 0, 512);
    return storage.read_at(sector * 512, buffer, 512) == 512;
}

}  // namespace

std::string drive_row(int drive, const DriveProbe& probe) {
    std::string row = std::to_string(drive) + ": ";
    if (!probe.sized) return row + " - - - -" + probe.use_marker;
    if (probe.removable) row += "Removable, ";
    // 2048 sectors of 512 bytes make one MB, and the division drops the rest: 3963904 sectors are
    // 1935.5 MB, shown as 1935.
    return row + std::to_string(probe.sectors) + " sectors = " + std::to_string(probe.sectors / 2048) + " MB" +
           probe.use_marker;
}

std::uint32_t atari_fallback_size(Storage& storage) {
    std::uint8_t sector[512];
    read_sector(storage, 0, sector);
    const AtariRootSector root = read_atari_root(sector);
    Best best;
    for (const AtariEntry& e : root.entries) {
        if (e.is_partition()) {
            if (!best.offer(e.start, e.size)) break;
        } else if (e.is_chain()) {
            // Two origins are in play: a partition's start counts from the sector that lists it,
            // the next link's start from the first sector of the chain. With base 10000 and a link
            // start of 5000, the next table is at 15000, and a partition start of 1 there means
            // sector 15001. `base` must therefore stay fixed while `current` moves.
            const std::uint32_t base = e.start;
            std::uint32_t current = base;
            bool stop = false;
            // Every link offers a candidate, so the candidate limit bounds the walk;
            // the read check ends chains that run off the medium.
            while (read_sector(storage, current, sector)) {
                const AtariRootSector ext = read_atari_root(sector);
                if (!ext.entries[0].is_partition()) break;
                if (!best.offer(current + ext.entries[0].start, ext.entries[0].size)) {
                    stop = true;
                    break;
                }
                if (!ext.entries[1].is_chain()) break;
                current = base + ext.entries[1].start;
            }
            if (stop) break;
        }
        if (best.seen > max_candidates) break;
    }
    return best.start != 0 ? best.start + best.size : 0;
}

DriveProbe probe_drive(const std::string& path) {
    DriveProbe probe;
    probe.use_marker = drive_use_marker(platform::drive_use(path));
    auto query = platform::query_device(path);
    if (query.ok) {
        probe.sized = true;
        probe.removable = query.removable;
        probe.sectors = static_cast<std::uint32_t>(query.size_bytes / 512);
        probe.product_id = query.product_id.substr(0, 30);
        return probe;
    }
    auto storage = open_storage(path, platform::Access::read);
    if (!storage) return probe;
    std::uint32_t size = atari_fallback_size(*storage);
    if (size != 0) {
        probe.sized = true;
        probe.sectors = size;
    }
    return probe;
}

std::array<std::string, 10> list_drives(ProgramState& state) {
    std::array<std::string, 10> rows;
    state.drive_device_paths = platform::drive_paths();
    for (int n = 0; n < 10; ++n) {
        auto i = static_cast<std::size_t>(n);
        DriveProbe probe = probe_drive(state.drive_device_paths[i]);
        // An unsized drive stores 0, so no size from an earlier listing remains for select_drive
        // to pick up.
        state.drive_sectors[i] = probe.sized ? probe.sectors : 0;
        state.drive_product_id[i] = probe.product_id;
        if (probe.sized) state.medium_sectors = probe.sectors;
        rows[i] = drive_row(n, probe);
    }
    return rows;
}

std::int32_t estimate_heads(std::uint32_t sectors) {
    // The limits apply after taking off 1000: 34279 sectors give 33279 and 2 heads, 34280 give
    // 33280 and 4 heads.
    std::uint32_t x = sectors - 1000u;
    if (x < 33280) return 2;
    if (x < 66048) return 4;
    if (x < 262656) return 8;
    if (x < 524800) return 16;
    return 32;
}

// `drive` must be an index that list_drives has filled, 0 to 9.
void select_drive(ProgramState& state, int drive, std::array<std::uint8_t, 512>& sector0) {
    state.drive_number = drive;
    auto i = static_cast<std::size_t>(drive);
    state.medium_sectors = state.drive_sectors[i];
    Geometry estimate{32, estimate_heads(state.medium_sectors), 0};
    // Computed from the estimate itself, so its sectors per track and heads have to be set first.
    estimate.cylinders = estimate.cylinders_of(state.medium_sectors);
    state.set_geometry(estimate);
    sector0.fill(0);
    if (auto storage = open_storage(state.drive_device_paths[i], platform::Access::read)) {
        // A partial read is wiped as well: the caller gets a whole sector or only zeros.
        if (storage->read_at(0, sector0.data(), 512) != 512) sector0.fill(0);
    }
    state.start_sector = 0;
    state.medium_swapped = false;
    state.medium_type = medium_unknown;
}

}  // namespace retrodisk::image
