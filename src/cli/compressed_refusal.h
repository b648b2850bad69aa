// The browsing commands need random access to an image: a compressed one is
// refused with the command that decompresses it.
#pragma once

#include "cli/command_context.h"
#include "image/image_file_storage.h"

namespace retrodisk::cli {

// True (message shown, exit status set) when the selected image file is compressed.
inline bool refuse_compressed(CommandContext& context) {
    if (context.state.drive_selected()) return false;
    auto text = image::decompress_first_text(context.state.medium_path);
    if (!text) return false;
    context.prompts.message_box({*text, "Error", ui::Icon::error, ui::Buttons::ok});
    context.exit_code = exit_failed;
    return true;
}

}  // namespace retrodisk::cli
