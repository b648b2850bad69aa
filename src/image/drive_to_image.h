// Reading a range of a drive's sectors into a new RAW, HDF or HDF 256 image.
#pragma once

#include <string>

#include "image/program_state.h"
#include "image/storage.h"
#include "image/transfer_result.h"
#include "ui/activity.h"

namespace retrodisk::image {

// Copies medium_sectors sectors from start_sector of `drive` (a plain sector array)
// into `image`, in image_format with swap_bytes. Stops at the first short read or
// write, or when the user asks at a poll (every four chunks).
TransferResult copy_drive_to_image(Storage& drive, Storage& image, const ProgramState& state,
                                   ui::Activity& activity);

// Opens `source` (a drive's device or any file, read as plain sectors; empty when no
// drive is selected) and creates `image_path`, then copies as above.
TransferResult read_drive_to_image(const ProgramState& state, const std::string& source,
                                   const std::string& image_path, ui::Activity& activity,
                                   const TransferStarted& started = {});

}  // namespace retrodisk::image
