// Ending a mount: the folder is unmounted, then the call waits until the
// process that served it has stored everything and let the medium go.
#pragma once

#include <optional>
#include <string>

namespace retrodisk::mount {

struct MountEntry {
    std::string source;  // the medium's path
    std::string folder;
};

// DIR as the mount table names it: absolute, its parent's links resolved. The
// folder itself is never looked at (a dead mount cannot be).
std::string mount_point_path(const std::string& dir);

// The retrodisk mount at folder (an absolute path), from the system's mount table.
std::optional<MountEntry> find_mount(const std::string& folder);

enum class UnmountResult { done, not_mounted, refused, medium_held, server_gone };

// refused: the system would not unmount (files still open, or no permission);
// medium_held: the serving process did not let the medium go in time;
// server_gone: the serving process had ended (killed) before: its mount is ended,
// what it had not stored by then is not on the medium.
UnmountResult unmount(const std::string& folder, std::string& reason);

}  // namespace retrodisk::mount
