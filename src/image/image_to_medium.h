// Writing a RAW, HDF or HDF 256 image onto the selected drive or image file.
#pragma once

#include <string>

#include "image/image_file_storage.h"
#include "image/program_state.h"
#include "image/storage.h"
#include "image/transfer_options.h"
#include "image/transfer_result.h"
#include "ui/activity.h"

namespace retrodisk::image {

// What a write does beside the copy.
struct ImageWriteSides {
    const TransferOptions* options = nullptr;  // null: a plain copy
    std::string image_name{};                  // IMAGE as the user named it (for the checksum file)
    StreamStorage* stream = nullptr;           // the image when it is compressed: tells its end from a fault
};

// Copies the sectors of `image` (layout by image_format; an HDF header is skipped,
// sector 0 taken where a revision 1.1 header places it) to `target` as a plain sector array from start_sector, at most
// medium_sectors of them (an image of unknown size: up to the medium's end),
// swapped when swap_bytes is set. Stops at the first short read or write, or
// when the user asks at a poll (every four chunks); then hashes and verifies as asked.
TransferResult copy_image_to_medium(Storage& image, Storage& target, const ProgramState& state,
                                    ui::Activity& activity, const ImageWriteSides& sides = {});

// Opens the selected medium for writing (a drive's device path becomes
// medium_path), then the image file (plain or compressed), and copies as above.
TransferResult write_image_to_medium(ProgramState& state, const std::string& image_path,
                                     ui::Activity& activity, const TransferStarted& started = {},
                                     const TransferOptions& options = {});

}  // namespace retrodisk::image
