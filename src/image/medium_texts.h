// The messages about the selected medium that every operation may show, built
// once for the windows and the command line.
#pragma once

#include <cstdint>
#include <string>

#include "image/compression_kind.h"
#include "image/program_state.h"
#include "platform/medium_file.h"
#include "ui/prompts.h"

namespace retrodisk::image {

// "Access to drive denied" (caption "Admin ?"): the selected drive or image file
// could not be opened. The browsers and the initializer warn with it before they
// start; a transfer shows it as the error that ended it.
ui::Message access_denied_message();
ui::Message access_denied_error_message();

// "Probably PC disk!" (caption "Warning!", OK or Cancel): asked before anything
// touches a drive larger than an Atari or ZX disk is likely to be.
ui::Message probably_pc_disk_question();
// True unless the selected drive is large enough to be the PC's own disk and the
// user cancels "Probably PC disk!".
bool large_drive_confirmed(const ProgramState& state, ui::Prompts& prompts);

// "File open failed." (caption "Error"): an image file chosen to open could not be
// opened or read.
ui::Message file_open_failed_message();

// The name `identify` prints beside a medium type's number, e.g. "Atari".
const char* medium_type_name(std::int32_t medium_type);

// A message with the file and the system's reason as its second line, e.g.
// "File open failed." then "card.img: Permission denied"; unchanged when the
// reason is empty.
ui::Message with_reason(ui::Message message, const std::string& reason);

// "card.img: Permission denied" from the path and an errno value.
std::string system_reason(const std::string& path, int error);
// The same for a drive or file that could not be opened or created, in the words
// of open_error_reason (image/write_access.h).
std::string open_reason(const std::string& path, platform::OpenError error);

// What a build without one of the optional libraries says in place of the
// features it carries: "xz images are not in this build" (read or written),
// "mounting is not in this build".
std::string compressed_not_in_build(Compression kind);
const char* mounting_not_in_build();

}  // namespace retrodisk::image
