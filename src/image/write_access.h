// The browsers open a medium read-only; an operation that writes asks for write
// access when it starts, and says why when it cannot have it.
#pragma once

#include <string>

#include "image/medium.h"
#include "image/program_state.h"
#include "platform/medium_file.h"
#include "ui/prompts.h"

namespace retrodisk::image {

struct WriteAccess {
    bool granted = false;
    std::string path;  // the drive or file
    platform::OpenError error = platform::OpenError::none;
};

// Opens the selected medium again for reading and writing under `medium` (same
// layout), unless it is open for writing already. When that is refused the
// medium is opened for reading again.
WriteAccess reopen_for_writing(const ProgramState& state, Medium& medium);

// reopen_for_writing as an operation that writes starts: when refused, "The
// medium is read-only" is shown and false comes back.
bool obtain_write_access(const ProgramState& state, Medium& medium, ui::Prompts& prompts);

// A write-protected card (or a file on a read-only file system) is said before any
// question: "The medium is read-only" is shown and true comes back.
bool said_write_protected(const ProgramState& state, ui::Prompts& prompts);

// The system's reason for a failed open, as a user reads it: "Permission denied".
std::string open_error_reason(const std::string& path, platform::OpenError error);

// `message` with a second line: the path and the reason the open failed.
ui::Message with_open_reason(ui::Message message, const std::string& path, platform::OpenError error);

// "The medium is read-only" (caption "Error"), then the path and the reason.
ui::Message medium_read_only_message(const WriteAccess& refused);

}  // namespace retrodisk::image
