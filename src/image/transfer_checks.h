// What a transfer checks before its first byte: the format an image file really
// has, whether the image fits the target range, and whether a new image fits the
// PC disk. The Main window and the command line ask and refuse from these.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "image/program_state.h"

namespace retrodisk::image {

struct ImageFileFormat {
    bool opened = false;
    std::string reason;                  // "card.img: Permission denied" when not opened
    ImageFormat format = raw;            // hdf or hdf256 when it starts with an RS-IDE header
    std::uint32_t data_offset = 0;       // where sector 0 starts in the file
    std::optional<std::uint64_t> size;   // bytes (uncompressed) when known
};

// Reads the first bytes of `path` (plain or compressed): an RS-IDE header with
// revision 1.0 or 1.1 makes it HDF, or HDF 256 with the halved-sector flag;
// anything else is RAW.
ImageFileFormat read_image_format(const std::string& path);

// The sectors an image holds and how many of them fit the target range.
struct WritePlan {
    std::uint64_t image_sectors = 0;  // whole sectors after the header
    std::uint64_t tail_bytes = 0;     // bytes after the last whole sector
    std::uint64_t range = 0;          // sectors of the target range
    std::uint64_t written = 0;        // sectors that will be written
    std::uint64_t left_out = 0;       // sectors of the image beyond the range
};

// `image` read as `format` (the user's choice) onto a range of `range` sectors.
WritePlan plan_write(const ImageFileFormat& image, ImageFormat format, std::uint64_t range);

// Sectors a write may put on the selected medium: medium_sectors from start_sector,
// but never past the end of a drive or device (a file grows).
std::uint64_t target_range(const ProgramState& state);

// Bytes of the image that create_image would write.
std::uint64_t created_image_bytes(const ProgramState& state);

// Whether the image create_image would write to `path` fits the free space of the
// PC file system (a file it replaces gives its space back).
struct Room {
    bool fits = true;
    std::uint64_t needed = 0, free = 0;
};
Room room_for_image(const ProgramState& state, const std::string& path);

// A file a transfer reads or writes, with what it is to the user ("the image").
struct TransferSide {
    std::string path;
    const char* role;
};

// What the checksum file `checksum_path` would destroy: the role of the side it
// names or leads to (the same name, the same file, or a loop device over it),
// "a device" for any device; nullptr when it may take the checksum.
const char* checksum_file_clash(const std::string& checksum_path, std::initializer_list<TransferSide> sides);

}  // namespace retrodisk::image
