// What the two sides of the GemDos browser share while the dialog is open: the
// program state and the disk (the browser's own handle on the selected medium,
// sector 0 and the partition list; row k of list 304 is disk.partitions[k]).
#pragma once

#include "app/partition_handoff.h"
#include "gemdos/disk.h"
#include "image/program_state.h"

namespace retrodisk::app {

struct GemdosBrowserSession {
    explicit GemdosBrowserSession(image::ProgramState& program) : state(program) {}
    image::ProgramState& state;
    gemdos::Disk disk;  // disk.medium is open while the dialog is open
    int selected_partition = -1;
    PartitionHandoff handoff;  // set by the partition extract
};

}  // namespace retrodisk::app
