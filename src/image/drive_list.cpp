#include "image/drive_list.h"

#include <cstring>

#include "image/byte_order.h"
#include "image/drive_use_texts.h"

namespace retrodisk::image {
namespace {

constexpr std::size_t atari_entries[] = {0x1C6, 0x1D2, 0x1DE, 0x1EA};
constexpr int max_candidates = 24;

bool id_is(const std::uint8_t* id, const char* text) { return std::memcmp(id, text, 3) == 0; }
bool is_data_partition(const std::uint8_t* id) { return id_is(id, "GEM") || id_is(id, "BGM"); }

struct Best {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    int seen = 0;
    // Returns false when the scan must stop.
    bool offer(std::uint32_t first, std::uint32_t count) {
        if (first > start) {
            start = first;
            size = count;
        }
        return ++seen <= max_candidates;
    }
};

bool read_sector(Storage& storage, std::uint64_t sector, std::uint8_t* buffer) {
    std::memset(buffer, 0, 512);
    return storage.read_at(sector * 512, buffer, 512) == 512;
}

}  // namespace

std::string drive_row(int drive, const DriveProbe& probe) {
    std::string row = std::to_string(drive) + ": ";
    if (!probe.sized) return row + " - - - -" + probe.use_marker;
    if (probe.removable) row += "Removable, ";
    return row + std::to_string(probe.sectors) + " sectors = " + std::to_string(probe.sectors / 2048) + " MB" +
           probe.use_marker;
}

std::uint32_t atari_fallback_size(Storage& storage) {
    std::uint8_t root[512];
    std::uint8_t ext[512];
    read_sector(storage, 0, root);
    Best best;
    for (std::size_t entry : atari_entries) {
        const std::uint8_t* e = root + entry;
        if (is_data_partition(e + 1)) {
            if (!best.offer(be32(e + 4), be32(e + 8))) break;
        } else if (id_is(e + 1, "XGM")) {
            const std::uint32_t base = be32(e + 4);
            std::uint32_t current = base;
            bool stop = false;
            // Every link offers a candidate, so the candidate limit bounds the walk;
            // the read check ends chains that run off the medium.
            while (read_sector(storage, current, ext)) {
                if (!is_data_partition(ext + 0x1C7)) break;
                if (!best.offer(current + be32(ext + 0x1CA), be32(ext + 0x1CE))) {
                    stop = true;
                    break;
                }
                if (!id_is(ext + 0x1D3, "XGM")) break;
                current = base + be32(ext + 0x1D6);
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
        state.drive_sectors[i] = probe.sized ? probe.sectors : 0;
        state.drive_product_id[i] = probe.product_id;
        if (probe.sized) state.medium_sectors = probe.sectors;
        rows[i] = drive_row(n, probe);
    }
    return rows;
}

std::int32_t estimate_heads(std::uint32_t sectors) {
    std::uint32_t x = sectors - 1000u;
    if (x < 33280) return 2;
    if (x < 66048) return 4;
    if (x < 262656) return 8;
    if (x < 524800) return 16;
    return 32;
}

void select_drive(ProgramState& state, int drive, std::array<std::uint8_t, 512>& sector0) {
    state.drive_number = drive;
    auto i = static_cast<std::size_t>(drive);
    state.medium_sectors = state.drive_sectors[i];
    state.sectors_per_track = 32;
    state.heads = estimate_heads(state.medium_sectors);
    state.cylinders = static_cast<std::int32_t>(state.medium_sectors / (static_cast<std::uint32_t>(state.heads) * 32u));
    sector0.fill(0);
    if (auto storage = open_storage(state.drive_device_paths[i], platform::Access::read)) {
        if (storage->read_at(0, sector0.data(), 512) != 512) sector0.fill(0);
    }
    state.start_sector = 0;
    state.medium_swapped = false;
    state.medium_type = medium_unknown;
}

}  // namespace retrodisk::image
