// The tree a selected medium mounts as: the areas of a Pelmor disk, or the
// partitions of a GemDos, FAT16 or BigDOS disk.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "image/program_state.h"
#include "mount/tree.h"

namespace retrodisk::mount {

struct MountOpen {
    std::unique_ptr<Tree> tree;
    bool read_only = false;   // asked for, or the medium cannot be written
    std::string error;        // why nothing can be mounted (no tree)
    std::vector<std::string> notes;  // what the user should know ("geometry: 32 8 60 (guessed)")
};

struct MountChoice {
    bool read_only = false;
    bool geometry_given = false;  // --chs: otherwise a Pelmor disk's geometry is guessed
};

// Opens the selected medium of the state, held locked against other writers
// (and, when it is written, against readers) while the tree lives. report
// receives the messages of the operations while the mount runs.
MountOpen open_mount_tree(image::ProgramState& state, const MountChoice& choice,
                          const std::function<void(const std::string&)>& report);

}  // namespace retrodisk::mount
