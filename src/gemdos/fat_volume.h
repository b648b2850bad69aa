// A FAT16 partition (GemDos, FAT16, BigDOS) opened for browsing: its geometry
// from the boot sector, the image of its first FAT held in memory, transfers of
// logical sectors, cluster chains and the allocation primitives. Logical sectors
// may be any multiple of 512 bytes; only the translation to medium sectors
// knows the medium's sector size (the medium itself undoes a byte-swapped store).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/medium.h"

namespace retrodisk::gemdos {

constexpr std::uint32_t fat_image_limit = 132000;  // bytes of one FAT the browser holds
constexpr std::uint32_t root_directory_limit = 51200;
constexpr std::uint32_t cluster_limit = 65536;     // bytes of one cluster
constexpr std::uint16_t last_link = 0xFFF0;        // higher entries end a chain
constexpr std::uint16_t end_of_chain = 0xFFFF;     // the mark the browser writes

struct VolumeGeometry {
    std::uint32_t sector_size = 0;
    std::uint32_t sectors_per_cluster = 0;
    std::uint32_t reserved_sectors = 0;
    std::uint32_t fat_sectors = 0;
    std::uint32_t root_dir_sectors = 0;
    std::uint32_t root_dir_start = 0;
    std::uint32_t data_start = 0;
    std::uint32_t total_sectors = 0;
    std::uint32_t cluster_count = 0;

    std::uint32_t cluster_bytes() const { return sectors_per_cluster * sector_size; }
    std::uint32_t fat_bytes() const { return fat_sectors * sector_size; }
    std::uint32_t root_bytes() const { return root_dir_sectors * sector_size; }
    // First logical sector of cluster c (c >= 2).
    std::uint32_t cluster_sector(std::uint32_t c) const { return (c - 2) * sectors_per_cluster + data_start; }
    // Data clusters are numbered 2 .. highest_cluster().
    std::uint32_t highest_cluster() const { return cluster_count + 1; }
    bool is_cluster(std::uint32_t c) const { return c >= 2 && c <= highest_cluster(); }
};

enum class VolumeError {
    none,
    boot_unreadable,
    sector_size,       // not a non-zero multiple of 512
    cluster_size,      // 0 sectors per cluster, or a cluster above 64 KiB
    fat_too_large,     // above 132000 bytes
    fat_too_small,     // does not cover the clusters
    root_too_large,    // above 51200 bytes
    no_data_area,      // the total ends before the first data sector
    fat12,             // the boot sector names a 12-bit FAT
    fat_unreadable,
    root_unreadable,
};

// The message naming why a partition is refused (empty for none).
std::string volume_error_text(VolumeError error, const VolumeGeometry& geometry);

// Derives the geometry from the first 512 bytes of a partition (logical byte
// order) and checks it against the limits the browser's buffers set.
VolumeError read_geometry(const std::uint8_t* boot_sector, VolumeGeometry& geometry);

struct FatVolume {
    image::Medium* medium = nullptr;
    std::uint64_t partition_offset = 0;  // byte position of logical sector 0 on the medium
    VolumeGeometry geometry;
    std::vector<std::uint8_t> fat;       // the first FAT, fat_bytes() long
    // What each FAT copy on the medium holds as far as known (empty: unknown):
    // write_fats sends only the sectors that differ from it.
    std::vector<std::uint8_t> fat_on_medium[2];
    std::uint32_t free_clusters = 0;
    std::uint32_t used_clusters = 0;
};

// Opens the partition whose boot sector is medium sector `first_sector` (512-byte
// units): geometry, FAT image and usage. Nothing is kept that was not read whole.
// The second FAT is read too, to know what it holds (unreadable: written whole).
VolumeError open_volume(image::Medium& medium, std::uint64_t first_sector, FatVolume& volume);

// Logical sectors of the volume; false when any byte did not move.
bool read_volume_sectors(FatVolume& volume, std::uint32_t first, std::uint32_t count, std::uint8_t* out);
bool write_volume_sectors(FatVolume& volume, std::uint32_t first, std::uint32_t count, const std::uint8_t* in);

std::uint16_t fat_entry(const FatVolume& volume, std::uint32_t c);
void set_fat_entry(FatVolume& volume, std::uint32_t c, std::uint16_t value);
inline void mark_end_of_chain(FatVolume& volume, std::uint32_t c) { set_fat_entry(volume, c, end_of_chain); }

// Lowest free cluster from 2 (first) or above c (next); the search never wraps.
std::optional<std::uint32_t> first_free_cluster(const FatVolume& volume);
std::optional<std::uint32_t> next_free_cluster(const FatVolume& volume, std::uint32_t c);

// Both FAT copies receive the image, the first copy before the second, each
// only in the sectors where the copy on the medium differs; false when a write failed.
bool write_fats(FatVolume& volume);

// A write barrier: the medium stores everything written so far before anything
// later is sent; false when it could not.
inline bool store_barrier(FatVolume& volume) { return volume.medium->flush(); }

// Recounts free and used clusters.
void count_usage(FatVolume& volume);
// "Used: 120 KB  Free: 3904 KB"
std::string usage_line(const FatVolume& volume);

// Walks one cluster chain with the checks a chain read from a medium needs:
// every link names a cluster of the volume and no cluster comes twice.
class ChainWalk {
public:
    ChainWalk(const FatVolume& volume, std::uint32_t first);
    // The cluster the walk stands on; valid while ok() and not ended().
    std::uint32_t cluster() const { return cluster_; }
    bool ended() const { return ended_; }
    bool broken() const { return broken_; }
    // Moves to the next cluster of the chain (or to its end).
    void advance();
    // Clusters from the current one that follow each other on the volume and in
    // the chain, at most `limit` (at least 1); the walk moves past them.
    struct Run {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    Run take_run(std::uint32_t limit);

private:
    void enter(std::uint32_t c);
    const FatVolume& volume_;
    std::vector<bool> seen_;
    std::uint32_t cluster_ = 0;
    bool ended_ = false;
    bool broken_ = false;
};

}  // namespace retrodisk::gemdos
