// What the two sides of the GemDos browser share while the dialog is open: the
// program state, the browser's own handle on the selected medium, and the
// partition list (row k of list 304 is partitions[k]).
#pragma once

#include <memory>
#include <vector>

#include "gemdos/partition.h"
#include "image/medium.h"
#include "image/program_state.h"

namespace retrodisk::app {

struct GemdosBrowserSession {
    explicit GemdosBrowserSession(image::ProgramState& program) : state(program) {}
    image::ProgramState& state;
    std::unique_ptr<image::Medium> medium;      // open while the dialog is open
    std::vector<gemdos::Partition> partitions;  // the partition list
    int selected_partition = -1;
};

}  // namespace retrodisk::app
