// What the FAT harnesses share: the image of an input behind its flags byte, and
// opening the volume with the checks every opened volume must pass.
#pragma once

#include <memory>

#include "fuzz_input.h"
#include "gemdos/fat_volume.h"
#include "image/medium.h"
#include "image/storage.h"

namespace retrodisk::fuzz {

// A flags byte (bit 0: the medium stores words swapped; bits 1-2: the partition's
// first sector), then the image, held in memory.
struct FatImageInput {
    std::unique_ptr<image::Medium> medium;
    std::uint64_t first_sector = 0;
};

inline FatImageInput read_fat_image_input(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const bool swapped = (flags & 1) != 0;
    FatImageInput input;
    input.first_sector = (flags >> 1) & 3;
    input.medium = std::make_unique<image::Medium>(std::make_unique<image::MemoryStorage>(in.rest()),
                                                   image::SectorLayout{0, 512, false, swapped});
    return input;
}

// Opens the partition whose boot sector is medium sector first_sector; false when
// it is refused. An opened volume holds a FAT of its geometry's size within the
// browser's limit and counts every cluster as free or used.
inline bool open_checked_volume(image::Medium& medium, std::uint64_t first_sector, gemdos::FatVolume& volume) {
    const gemdos::VolumeError error = gemdos::open_volume(medium, first_sector, volume);
    (void)gemdos::volume_error_text(error, volume.geometry);
    if (error != gemdos::VolumeError::none) return false;
    const auto& g = volume.geometry;
    check(volume.fat.size() == g.fat_bytes() && g.fat_bytes() <= gemdos::fat_image_limit);
    check(volume.free_clusters + volume.used_clusters == g.cluster_count);
    (void)gemdos::usage_line(volume);
    return true;
}

}  // namespace retrodisk::fuzz
