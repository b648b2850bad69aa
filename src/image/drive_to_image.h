// Reading a range of a drive's sectors into a new RAW, HDF or HDF 256 image.
#pragma once

#include <string>

#include "image/program_state.h"
#include "image/storage.h"
#include "image/transfer_options.h"
#include "image/transfer_result.h"
#include "ui/activity.h"

namespace retrodisk::image {

// What a read does beside the copy, and the names its side files and hints use.
struct DriveReadSides {
    const TransferOptions* options = nullptr;  // null: a plain copy
    std::string image_name{};                  // OUT as the user named it (OUT.map, the checksum file)
    std::string device_name{};                 // the drive as ddrescue would name it
    std::string checksum_path{};               // where the hash goes (options->sha256_file)
    bool compressed = false;                   // the image is a compressed stream (no ddrescue into it)
};

// Copies medium_sectors sectors from start_sector of `drive` (a plain sector array)
// into `image`, in image_format with swap_bytes. Stops at the first short read or
// write (with rescue: reads on, sectors that stay unreadable zero), or when the
// user asks at a poll (every four chunks); then verifies and hashes as asked.
TransferResult copy_drive_to_image(Storage& drive, Storage& image, const ProgramState& state,
                                   ui::Activity& activity, const DriveReadSides& sides = {});

// Opens `source` (a drive's device or any file, read as plain sectors; empty when no
// drive is selected) and creates `image_path` (compressed by its name or the
// options, else sparse), then copies as above.
TransferResult read_drive_to_image(const ProgramState& state, const std::string& source,
                                   const std::string& image_path, ui::Activity& activity,
                                   const TransferStarted& started = {}, const TransferOptions& options = {});

}  // namespace retrodisk::image
