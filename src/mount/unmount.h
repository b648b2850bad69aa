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

// The retrodisk mount at folder (an absolute path), from the system's mount table.
std::optional<MountEntry> find_mount(const std::string& folder);

enum class UnmountResult { done, not_mounted, refused, medium_held };

// refused: the system would not unmount (files still open, or no permission);
// medium_held: the serving process did not let the medium go in time.
UnmountResult unmount(const std::string& folder, std::string& reason);

}  // namespace retrodisk::mount
