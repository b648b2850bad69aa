// Small files the program writes whole: a checksum file, a rescue map.
#pragma once

#include <string>
#include <string_view>

namespace retrodisk::platform {

// Creates or replaces `path` with `text`, written under a temporary name beside
// it and renamed when complete; false when it cannot be created or written
// completely (errno holds the reason, and `path` is as it was).
bool write_text_file(const std::string& path, std::string_view text);

}  // namespace retrodisk::platform
