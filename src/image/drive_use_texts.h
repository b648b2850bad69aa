// What the program says when a drive is not opened because the system uses it.
#pragma once

#include <string>

#include "platform/drive_use.h"
#include "platform/medium_file.h"

namespace retrodisk::image {

// "Drive in use: /dev/sdb is mounted on /media/card. Unmount it first."
std::string drive_in_use_text(const std::string& path, const platform::DriveUse& use);
// "/dev/sda holds the running system. It is not written."
std::string system_drive_text(const std::string& path);
// The text for a failed open of `path` that the user can act on (in use, system
// disk); empty for the others.
std::string open_refusal_text(const std::string& path, platform::OpenError error);

// The marker at the end of a drive's list row: " (system)", " (mounted)" or empty.
std::string drive_use_marker(const platform::DriveUse& use);

}  // namespace retrodisk::image
