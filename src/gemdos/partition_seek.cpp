#include "gemdos/partition_seek.h"

#include <algorithm>

#include "gemdos/browser_medium.h"
#include "image/sector0.h"

namespace retrodisk::gemdos {
namespace {

constexpr std::size_t sector_bytes = 512;

// A boot sector the scan takes for a partition's: media byte 0xF8, two FATs, whole
// 512-byte multiples up to 32 KiB per logical sector, clusters of at most 32 KiB.
bool candidate_boot_sector(const image::FatBootSector& boot) {
    return boot.media == 0xF8 && boot.fat_count == 2 && (boot.bytes_per_sector & 0xFF) == 0 &&
           (boot.bytes_per_sector >> 8) <= 0x80 && boot.sectors_per_cluster * boot.sectors_of_512() <= 64;
}

// The block of sectors in memory, and single reads for sectors outside it.
class BlockReader {
public:
    // Room for `capacity` sectors: a block, or the whole of a smaller medium.
    BlockReader(image::Medium& medium, std::uint32_t capacity)
        : medium_(medium), block_(std::size_t{capacity} * sector_bytes) {}

    // Loads up to `count` (at most the capacity) sectors from `first`; the number
    // held stops before the first sector that cannot be read.
    std::uint32_t load(std::uint64_t first, std::uint32_t count) {
        first_ = first;
        held_ = 0;
        if (medium_.read_sectors(first, count, block_.data())) {
            held_ = count;
        } else {
            while (held_ < count && medium_.read_sectors(first + held_, 1, at(held_))) ++held_;
        }
        return held_;
    }

    std::uint64_t end() const { return first_ + held_; }
    const std::uint8_t* held(std::uint64_t sector) { return at(static_cast<std::uint32_t>(sector - first_)); }

    // A sector anywhere on the medium; nullptr when it cannot be read.
    const std::uint8_t* sector(std::uint64_t n) {
        if (n >= first_ && n < end()) return held(n);
        return medium_.read_sectors(n, 1, single_.data()) ? single_.data() : nullptr;
    }

private:
    std::uint8_t* at(std::uint32_t index) { return block_.data() + std::size_t{index} * sector_bytes; }

    image::Medium& medium_;
    std::vector<std::uint8_t> block_;
    std::array<std::uint8_t, sector_bytes> single_{};
    std::uint64_t first_ = 0;
    std::uint32_t held_ = 0;
};

}  // namespace

std::string seek_row_text(const SeekResult& found) {
    std::string row = std::to_string(found.start) + "  " + std::to_string(found.size / 2048) + " MB";
    if (found.extended) row += " Ext";
    return row;
}

SeekOutcome seek_partitions(image::Medium& medium, std::uint32_t sector_count, const SeekWatch& watch) {
    SeekOutcome outcome;
    StoredSectors stored(medium);
    BlockReader reader(medium, std::min(seek_block_sectors, sector_count));
    std::uint64_t marks = 1;
    if (watch.progress) watch.progress(1);

    std::uint64_t s = 0;
    while (s < sector_count) {
        std::uint32_t wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(seek_block_sectors, sector_count - s));
        std::uint32_t held = reader.load(s, wanted);
        if (watch.stop_requested && watch.stop_requested()) {
            outcome.stopped = true;
            break;
        }
        std::uint64_t last_visited = s;
        while (s < reader.end()) {
            last_visited = s;
            const image::FatBootSector boot = image::read_fat_boot_sector(reader.held(s));
            if (!candidate_boot_sector(boot)) {
                ++s;
                continue;
            }
            const std::uint32_t m = boot.sectors_of_512();
            const std::uint32_t total = boot.total_sectors();
            const std::uint8_t* fat = reader.sector(s + std::uint64_t{boot.reserved_sectors} * m);
            if (fat == nullptr || fat[0] != 0xF8) {
                ++s;
                continue;
            }
            SeekResult found{static_cast<std::uint32_t>(s), m * total, false};
            if (s > 0) {
                const std::uint8_t* before = reader.sector(s - 1);
                found.extended = before != nullptr && image::read_atari_root(before).entries[0].is_partition();
            }
            outcome.found.push_back(found);
            if (watch.found) watch.found(found);
            s += std::max<std::uint64_t>(found.size, 1);
        }
        std::uint64_t p = 50 * last_visited / sector_count;
        if (p > marks) {
            marks = p;
            if (watch.progress) watch.progress(static_cast<std::size_t>(marks));
        }
        if (held < wanted && s == reader.end()) {
            outcome.read_failed = true;
            outcome.failed_sector = static_cast<std::uint32_t>(s);
            break;
        }
    }
    return outcome;
}

SeekResults seek_results(const SeekOutcome& outcome) {
    SeekResults results{};
    std::copy_n(outcome.found.begin(), std::min(outcome.found.size(), results.size()), results.begin());
    return results;
}

}  // namespace retrodisk::gemdos
