// Writing a RAW, HDF or HDF 256 image onto the selected drive or image file.
#pragma once

#include <string>

#include "image/program_state.h"
#include "image/storage.h"
#include "image/transfer_result.h"
#include "ui/activity.h"

namespace retrodisk::image {

// Copies the sectors of `image` (layout by image_format; any header is skipped
// unread) to `target` as a plain sector array from start_sector, at most
// medium_sectors of them, swapped when swap_bytes is set. Stops at the first short
// read or write, or when the user asks at a poll (every four chunks).
TransferResult copy_image_to_medium(Storage& image, Storage& target, const ProgramState& state,
                                    ui::Activity& activity);

// Opens the selected medium for writing (a drive's device path becomes
// medium_path), then the image file, and copies as above.
TransferResult write_image_to_medium(ProgramState& state, const std::string& image_path,
                                     ui::Activity& activity, const TransferStarted& started = {});

}  // namespace retrodisk::image
