// The state of one run: the selected medium and the transfer settings of the
// Main window, plus what the recognition and the browsers leave behind.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/drive_table.h"

namespace retrodisk::image {

constexpr int no_medium = 111;   // drive_number when nothing is selected
constexpr int image_file = 99;   // drive_number when an image file is selected

enum ImageFormat : std::int32_t { raw = 0, hdf = 1, hdf256 = 2 };

// medium_type codes
enum MediumType : std::int32_t {
    medium_unknown = 0,
    medium_pc_mbr = 1,
    medium_pelmor = 4,
    medium_atari = 11,
    medium_fat_boot = 13,
};

struct ProgramState {
    std::int32_t drive_number = no_medium;
    std::string medium_path;                 // image file (or the drive last opened for writing)
    std::int32_t image_format = raw;
    bool swap_bytes = false;
    std::int32_t sectors_per_track = 32;
    std::int32_t heads = 8;
    std::int32_t cylinders = 1;
    std::uint32_t start_sector = 0;
    std::uint32_t medium_sectors = 1;
    std::int32_t header_offset = 0;          // bytes in front of sector 0 of the opened image file
    std::int32_t medium_type = medium_unknown;
    bool medium_swapped = false;

    // Drive table (filled by probing)
    std::array<std::string, platform::drive_count> drive_device_paths{};
    std::array<std::uint32_t, platform::drive_count> drive_sectors{};
    std::array<std::string, platform::drive_count> drive_product_id{};

    // Handed back by the browsers and the initializer
    bool geometry_guessed = false;
    std::int32_t sector_factor = 1;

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
