// The state of one run: the selected medium and the transfer settings of the
// Main window, plus what the recognition and the browsers leave behind.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "image/medium_type.h"
#include "platform/drive_table.h"

namespace retrodisk::image {

constexpr int no_medium = 111;   // drive_number when nothing is selected
constexpr int image_file = 99;   // drive_number when an image file is selected

// How an image file stores the sectors; the numbers are the ones `identify` shows
// as names and the fuzz harnesses pick from.
enum ImageFormat : std::int32_t { raw = 0, hdf = 1, hdf256 = 2 };

// Cylinders, heads and sectors per track of a medium, as the Main window shows them.
struct Geometry {
    std::int32_t sectors_per_track = 0;
    std::int32_t heads = 0;
    std::int32_t cylinders = 0;

    // Sectors per cylinder; 0 when a field is not positive.
    std::uint64_t cylinder_sectors() const {
        if (sectors_per_track <= 0 || heads <= 0) return 0;
        return static_cast<std::uint64_t>(sectors_per_track) * static_cast<std::uint64_t>(heads);
    }
    // Sectors of the whole medium; 0 when a field is not positive.
    std::uint64_t sector_count() const {
        return cylinders <= 0 ? 0 : cylinder_sectors() * static_cast<std::uint64_t>(cylinders);
    }
    // sector_count() as a 32-bit sector count, held at its largest value.
    std::uint32_t sector_count32() const {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(sector_count(), UINT32_MAX));
    }
    // Whole cylinders of `sectors` sectors (0 when a cylinder has no sectors).
    std::int32_t cylinders_of(std::uint64_t sectors) const {
        const std::uint64_t per = cylinder_sectors();
        return per == 0 ? 0 : static_cast<std::int32_t>(std::min<std::uint64_t>(sectors / per, INT32_MAX));
    }
};

struct ProgramState {
    std::int32_t drive_number = no_medium;
    std::string medium_path;                 // image file (or the drive last opened for writing)
    ImageFormat image_format = raw;
    bool swap_bytes = false;
    std::int32_t sectors_per_track = 32;
    std::int32_t heads = 8;
    std::int32_t cylinders = 1;
    std::uint32_t start_sector = 0;
    std::uint32_t medium_sectors = 1;
    std::int32_t header_offset = 0;          // bytes in front of sector 0 of the opened image file
    MediumType medium_type = medium_unknown;
    bool medium_swapped = false;

    // Drive table (filled by probing)
    std::array<std::string, platform::drive_count> drive_device_paths{};
    std::array<std::uint32_t, platform::drive_count> drive_sectors{};
    std::array<std::string, platform::drive_count> drive_product_id{};

    // Handed back by the browsers and the initializer
    bool geometry_guessed = false;
    std::int32_t sector_factor = 1;

    Geometry geometry() const { return {sectors_per_track, heads, cylinders}; }
    void set_geometry(const Geometry& g) {
        sectors_per_track = g.sectors_per_track;
        heads = g.heads;
        cylinders = g.cylinders;
    }

    bool drive_selected() const { return drive_number >= 0 && drive_number <= 9; }
};

// Size above which a drive is probably the PC's own disk.
constexpr std::uint32_t pc_disk_threshold = 4000000;

// True when the selected drive is large enough to ask "Probably PC disk!".
inline bool probably_pc_disk(const ProgramState& state) {
    return state.drive_selected() &&
           state.drive_sectors[static_cast<std::size_t>(state.drive_number)] > pc_disk_threshold;
}

// Path that opening the selected medium uses: the drive's device, the image file,
// or empty when nothing is selected.
std::string selected_medium_path(const ProgramState& state);

}  // namespace retrodisk::image
