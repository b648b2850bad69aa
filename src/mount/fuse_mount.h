// Serving a tree through FUSE 3: the mount shows as "fuse.retrodisk" with the
// medium's path as its source. New files are held in memory while they are
// written and stored when they are closed; every change reaches the medium
// before the call that made it returns.
#pragma once

#include <string>

#include "mount/tree.h"

namespace retrodisk::mount {

struct MountSettings {
    std::string source;  // the medium's path, shown as the mount's source
    std::string folder;  // where the tree appears
    bool read_only = false;
    bool foreground = false;  // otherwise the process detaches once the mount is ready
};

enum class ServeResult { unmounted, setup_failed, mount_failed };

// Mounts the tree and answers the kernel until the folder is unmounted (or the
// process is told to stop, which unmounts it). FUSE prints why a mount failed.
ServeResult serve(Tree& tree, const MountSettings& settings);

// The largest file a new file may grow to while it is written.
constexpr std::uint64_t new_file_limit = 64u << 20;

}  // namespace retrodisk::mount
