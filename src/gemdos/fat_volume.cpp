/*
 * Opens a FAT16 partition for browsing and changing: the boot sector yields the geometry, the
 * geometry sizes the FAT image, and lookups, allocation, usage counts and chain walks then work on
 * that image. Transfers pass through one translation from logical sectors to the medium's own.
 * Changes to the image stay in memory until write_fats sends them, and the stored usage counts
 * stay as they were until count_usage runs again.
 */
#include "gemdos/fat_volume.h"

#include <algorithm>
#include <cstring>

#include "image/byte_order.h"

namespace retrodisk::gemdos {
namespace {

// Byte position of logical sector s on the medium, in the medium's own sectors.
bool medium_span(const FatVolume& volume, std::uint32_t first, std::uint32_t count, std::uint64_t& sector,
                 std::uint32_t& sectors) {
    const std::uint64_t unit = volume.medium->layout().sector_size;
    const std::uint64_t offset =
        volume.partition_offset + static_cast<std::uint64_t>(first) * volume.geometry.sector_size;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * volume.geometry.sector_size;
    // The medium moves whole sectors, so a range off its sector bounds is refused; unit 0 is
    // tested first because the remainders divide by it. With 512-byte medium sectors, 1024-byte
    // logical sectors and a partition at byte 32256, first 3 and count 2 give byte 35328: sector
    // 69, 4 sectors.
    if (unit == 0 || offset % unit != 0 || bytes % unit != 0 || bytes / unit > UINT32_MAX) return false;
    sector = offset / unit;
    sectors = static_cast<std::uint32_t>(bytes / unit);
    return true;
}

}  // namespace

// read_geometry stops at its first failed check and leaves later fields at 0, so each message uses
// only fields that are filled in by the time its own check runs.
std::string volume_error_text(VolumeError error, const VolumeGeometry& g) {
    switch (error) {
        case VolumeError::none: return "";
        case VolumeError::boot_unreadable: return "The boot sector cannot be read.";
        case VolumeError::sector_size:
            return "Sector size " + std::to_string(g.sector_size) + " is not a multiple of 512.";
        case VolumeError::cluster_size:
            if (g.sectors_per_cluster == 0) return "The boot sector gives 0 sectors per cluster.";
            return "Clusters of " + std::to_string(static_cast<std::uint64_t>(g.sectors_per_cluster) * g.sector_size) +
                   " bytes: at most 65536 are allowed.";
        case VolumeError::fat_too_large:
            return "A FAT of " + std::to_string(static_cast<std::uint64_t>(g.fat_sectors) * g.sector_size) +
                   " bytes: at most 132000 are allowed.";
        case VolumeError::fat_too_small:
            return "The FAT is too small for " + std::to_string(g.cluster_count) + " clusters.";
        case VolumeError::root_too_large:
            return "A root directory of " + std::to_string(static_cast<std::uint64_t>(g.root_dir_sectors) * g.sector_size) +
                   " bytes: at most 51200 are allowed.";
        case VolumeError::no_data_area: return "The partition ends before its data area.";
        case VolumeError::fat12: return "The partition has a 12-bit FAT, not FAT16.";
        case VolumeError::fat_unreadable: return "The FAT cannot be read.";
        case VolumeError::root_unreadable: return "The root directory cannot be read.";
    }
    return "";
}

VolumeError read_geometry(const std::uint8_t* boot, VolumeGeometry& g) {
    g = {};
    g.sector_size = le16(boot + 11);
    g.sectors_per_cluster = boot[13];
    g.reserved_sectors = le16(boot + 14);
    const std::uint32_t root_entries = le16(boot + 17);
    g.total_sectors = le16(boot + 19);
    if (g.total_sectors == 0) g.total_sectors = le32(boot + 32);
    g.fat_sectors = le16(boot + 22);

    // The sizes are checked before use as divisors: sector_size for the root directory,
    // sectors_per_cluster for the cluster count.
    if (g.sector_size == 0 || g.sector_size % 512 != 0) return VolumeError::sector_size;
    if (g.sectors_per_cluster == 0 ||
        static_cast<std::uint64_t>(g.sectors_per_cluster) * g.sector_size > cluster_limit)
        return VolumeError::cluster_size;
    if (static_cast<std::uint64_t>(g.fat_sectors) * g.sector_size > fat_image_limit) return VolumeError::fat_too_large;
    // Whole sectors of 32-byte entries; a last sector only partly used by the
    // entry count still belongs to the root directory.
    g.root_dir_sectors = (root_entries * 32 + g.sector_size - 1) / g.sector_size;
    if (static_cast<std::uint64_t>(g.root_dir_sectors) * g.sector_size > root_directory_limit)
        return VolumeError::root_too_large;
    // The layout is taken to hold two FATs, as in write_fats. With 512-byte sectors, 1 reserved
    // sector, FATs of 32 sectors and 512 root entries put the root directory at 65 and the data at
    // 97.
    g.root_dir_start = g.reserved_sectors + 2 * g.fat_sectors;
    g.data_start = g.root_dir_start + g.root_dir_sectors;
    // Refusing this first keeps the unsigned subtraction below from wrapping.
    if (g.total_sectors <= g.data_start) return VolumeError::no_data_area;
    // Rounds down: with 16384 sectors in total, data from 97 and 2 sectors per cluster, 16287 / 2
    // gives 8143 clusters and leaves one sector unused.
    g.cluster_count = (g.total_sectors - g.data_start) / g.sectors_per_cluster;
    // The type label counts only behind the 0x29 mark. Tested before the FAT size, so that a
    // labelled 12-bit FAT, which packs an entry into 1.5 bytes, is not reported as too small.
    if (boot[38] == 0x29 && std::memcmp(boot + 54, "FAT12   ", 8) == 0) return VolumeError::fat12;
    // Entries 0 and 1 belong to no cluster, hence the 2 extra: 8143 clusters need 8145 entries,
    // and 32 sectors of 512 bytes hold 8192. A FAT length of 0 fails here too.
    if (static_cast<std::uint64_t>(g.cluster_count) + 2 > g.fat_bytes() / 2) return VolumeError::fat_too_small;
    return VolumeError::none;
}

// Everything is built in `opened` and moved to the caller's volume at the end, so a failed open
// leaves that volume as it was, apart from the geometry of a refused one.
VolumeError open_volume(image::Medium& medium, std::uint64_t first_sector, FatVolume& volume) {
    FatVolume opened;
    opened.medium = &medium;
    opened.partition_offset = first_sector * 512;
    // The boot sector is read as one 512-byte logical sector until its size is known.
    opened.geometry.sector_size = 512;
    std::uint8_t boot[512];
    if (!read_volume_sectors(opened, 0, 1, boot)) return VolumeError::boot_unreadable;
    VolumeError error = read_geometry(boot, opened.geometry);
    if (error != VolumeError::none) {
        volume.geometry = opened.geometry;  // for the message
        return error;
    }
    opened.fat.assign(opened.geometry.fat_bytes(), 0);
    if (!read_volume_sectors(opened, opened.geometry.reserved_sectors, opened.geometry.fat_sectors, opened.fat.data()))
        return VolumeError::fat_unreadable;
    opened.fat_on_medium[0] = opened.fat;
    std::vector<std::uint8_t> second(opened.fat.size());
    if (read_volume_sectors(opened, opened.geometry.reserved_sectors + opened.geometry.fat_sectors,
                            opened.geometry.fat_sectors, second.data()))
        opened.fat_on_medium[1] = std::move(second);
    count_usage(opened);
    volume = std::move(opened);
    return VolumeError::none;
}

bool read_volume_sectors(FatVolume& volume, std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
    std::uint64_t sector = 0;
    std::uint32_t sectors = 0;
    if (count == 0) return true;
    if (!medium_span(volume, first, count, sector, sectors)) return false;
    return volume.medium->read_sectors(sector, sectors, out);
}

bool write_volume_sectors(FatVolume& volume, std::uint32_t first, std::uint32_t count, const std::uint8_t* in) {
    std::uint64_t sector = 0;
    std::uint32_t sectors = 0;
    if (count == 0) return true;
    if (!medium_span(volume, first, count, sector, sectors)) return false;
    return volume.medium->write_sectors(sector, sectors, in);
}

// The answer for a cluster beyond the image is non-zero, so such a cluster is neither counted as
// free nor handed out, and a walk ends there.
std::uint16_t fat_entry(const FatVolume& volume, std::uint32_t c) {
    const std::size_t at = static_cast<std::size_t>(c) * 2;
    if (at + 1 >= volume.fat.size()) return end_of_chain;  // beyond the FAT: no link
    return le16(volume.fat.data() + at);
}

void set_fat_entry(FatVolume& volume, std::uint32_t c, std::uint16_t value) {
    const std::size_t at = static_cast<std::size_t>(c) * 2;
    if (at + 1 < volume.fat.size()) put_le16(volume.fat.data() + at, value);
}

namespace {
// Clusters the browser hands out: numbers above the last link value could not
// be linked to.
std::uint32_t highest_allocatable(const FatVolume& volume) {
    return std::min<std::uint32_t>(volume.geometry.highest_cluster(), last_link);
}
}  // namespace

std::optional<std::uint32_t> first_free_cluster(const FatVolume& volume) { return next_free_cluster(volume, 1); }

std::optional<std::uint32_t> next_free_cluster(const FatVolume& volume, std::uint32_t c) {
    const std::uint32_t last = highest_allocatable(volume);
    for (std::uint32_t n = std::max<std::uint32_t>(c + 1, 2); n <= last; ++n)
        if (fat_entry(volume, n) == 0) return n;
    return std::nullopt;
}

namespace {

// Writes the runs of FAT sectors in which `fat` differs from `known` (every
// sector when `known` is empty) to the copy that starts at logical sector `base`.
bool write_changed_fat_sectors(FatVolume& volume, std::uint32_t base, const std::vector<std::uint8_t>& known) {
    const auto& g = volume.geometry;
    auto changed = [&](std::uint32_t s) {
        // Must come before the comparison, which would run past the end of an empty `known`.
        if (known.size() != volume.fat.size()) return true;
        const std::size_t at = static_cast<std::size_t>(s) * g.sector_size;
        return !std::equal(volume.fat.begin() + at, volume.fat.begin() + at + g.sector_size, known.begin() + at);
    };
    for (std::uint32_t s = 0; s < g.fat_sectors;) {
        if (!changed(s)) {
            ++s;
            continue;
        }
        // Neighbouring changed sectors go out in one transfer: changes in sectors 3, 4 and 9 take
        // two writes, 2 sectors at 3 and 1 sector at 9.
        std::uint32_t run = 1;
        while (s + run < g.fat_sectors && changed(s + run)) ++run;
        if (!write_volume_sectors(volume, base + s, run, volume.fat.data() + static_cast<std::size_t>(s) * g.sector_size))
            return false;
        s += run;
    }
    return true;
}

}  // namespace

bool write_fats(FatVolume& volume) {
    const auto& g = volume.geometry;
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        std::vector<std::uint8_t>& known = volume.fat_on_medium[copy];
        // After a failed write the copy may hold anything: the next write sends all of it.
        const bool written = write_changed_fat_sectors(volume, g.reserved_sectors + copy * g.fat_sectors, known);
        known = written ? volume.fat : std::vector<std::uint8_t>{};
        // Stopping here means a failure in the first copy leaves the second on the medium
        // untouched.
        if (!written) return false;
    }
    return true;
}

void count_usage(FatVolume& volume) {
    std::uint32_t free = 0;
    for (std::uint32_t n = 2; n <= volume.geometry.highest_cluster(); ++n)
        if (fat_entry(volume, n) == 0) ++free;
    volume.free_clusters = free;
    volume.used_clusters = volume.geometry.cluster_count - free;
}

std::string usage_line(const FatVolume& volume) {
    const auto& g = volume.geometry;
    auto kb = [&g](std::uint32_t clusters) {
        return static_cast<std::uint64_t>(clusters) * g.sectors_per_cluster / 2 * (g.sector_size / 512);
    };
    return "Used: " + std::to_string(kb(volume.used_clusters)) + " KB  Free: " +
           std::to_string(kb(volume.free_clusters)) + " KB";
}

// The walk keeps a reference, so the volume must outlive it. seen_ is indexed by cluster number,
// hence one slot more than the highest. A first cluster of 0 leaves the walk broken from the
// start.
ChainWalk::ChainWalk(const FatVolume& volume, std::uint32_t first)
    : volume_(volume), seen_(static_cast<std::size_t>(volume.geometry.highest_cluster()) + 1, false) {
    enter(first);
}

void ChainWalk::enter(std::uint32_t c) {
    // The range test guards the index into seen_. A chain that links 5 to 6 and back to 5 breaks
    // on the second arrival at 5, with cluster_ still at 6.
    if (!volume_.geometry.is_cluster(c) || seen_[c]) {
        broken_ = true;
        return;
    }
    seen_[c] = true;
    cluster_ = c;
}

void ChainWalk::advance() {
    if (ended_ || broken_) return;
    const std::uint16_t next = fat_entry(volume_, cluster_);
    if (next > last_link) {
        ended_ = true;
        return;
    }
    enter(next);
}

// On the chain 5, 6, 7, 20 a limit of 8 returns first 5, count 3 and leaves the walk on 20; a
// limit of 2 returns count 2 and leaves it on 7. Count 0 means the walk had already ended or
// broken.
ChainWalk::Run ChainWalk::take_run(std::uint32_t limit) {
    Run run{cluster_, 0};
    if (ended_ || broken_) return run;
    run.count = 1;
    while (run.count < limit) {
        const std::uint32_t next = fat_entry(volume_, cluster_);
        if (next != cluster_ + 1 || !volume_.geometry.is_cluster(next) || seen_[next]) break;
        seen_[next] = true;
        cluster_ = next;
        ++run.count;
    }
    // Follows the link out of the run's last cluster, so ended() or broken() may already be true
    // on return although the run itself is valid: use the run before testing them.
    advance();
    return run;
}

}  // namespace retrodisk::gemdos
