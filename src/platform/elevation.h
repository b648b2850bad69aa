// Opening a drive the user may not open, by asking the system for it: the small
// helper retrodisk-open-drive runs through pkexec behind the desktop's own
// authentication dialog and hands back the opened device.
#pragma once

#include <string>

namespace retrodisk::platform {

// Off unless a front end turns it on (the desktop program always, the command
// line with --elevate). One setting for the whole process.
void set_drive_elevation(bool enabled);
bool drive_elevation();

// Asks the helper for the whole-disk block device `path`, opened read-only or
// read-write (exclusively). Returns the descriptor, or -1 when the helper refused,
// the user did not authenticate, or pkexec is missing.
int open_drive_elevated(const std::string& path, bool write);

}  // namespace retrodisk::platform
