// Whether two names lead to the same data: one file, one device, or a loop device
// and the file behind it.
#pragma once

#include <string>

namespace retrodisk::platform {

// True when `a` and `b` are one file or device, or when one is a loop device whose
// backing file is the other (also two loop devices over one file). A name that
// does not exist yet leads nowhere and is never the same.
bool same_data(const std::string& a, const std::string& b);

// The file a loop device at `path` reads, as the kernel names it; empty for
// anything else.
std::string loop_backing_file(const std::string& path);

// True when `path` names a block or character device (a card, /dev/null, a terminal).
bool is_device(const std::string& path);

// Free bytes for an unprivileged user on the file system that would hold `path`
// (a new file's folder); -1 when unknown.
long long free_bytes_for(const std::string& path);

}  // namespace retrodisk::platform
