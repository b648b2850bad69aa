// The messages about the selected medium that every operation may show, built
// once for the windows and the command line.
#pragma once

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

// "File open failed." (caption "Error"): an image file chosen to open could not be
// opened or read.
ui::Message file_open_failed_message();

}  // namespace retrodisk::image
