// Small files the program writes whole: a checksum file, a rescue map.
#pragma once

#include <string>
#include <string_view>

namespace retrodisk::platform {

// Creates or replaces `path` with `text`; false when it cannot be created or
// written completely (errno holds the reason).
bool write_text_file(const std::string& path, std::string_view text);

}  // namespace retrodisk::platform
