// Small files the program writes whole: a checksum file, a rescue map.
#pragma once

#include <string>
#include <string_view>

namespace retrodisk::platform {

// Creates or replaces `path` with `text`, written under a temporary name beside
// it and renamed when complete; false when it cannot be created or written
// completely: `path` is then as it was, and `reason` (when given) names the path
// and the system's reason ("sums/card.sha256: No space left on device").
bool write_text_file(const std::string& path, std::string_view text, std::string* reason = nullptr);

// True when write_text_file could create its temporary file beside `path` (checked by
// creating and removing one), so that a long operation learns before it starts that
// its small result file has no place; else false and `reason` names the folder's fault
// ("sums/card.sha256: No such file or directory").
bool text_file_can_be_written(const std::string& path, std::string& reason);

}  // namespace retrodisk::platform
