// What the two sides of the GemDos browser share while the dialog is open: the
// program state, the browser's own handle on the selected medium, sector 0 and
// the partition list (row k of list 304 is partitions[k]).
#pragma once

#include <memory>
#include <vector>

#include "gemdos/partition.h"
#include "gemdos/partition_seek.h"
#include "gemdos/partition_table.h"
#include "image/medium.h"
#include "image/program_state.h"

namespace retrodisk::app {

struct GemdosBrowserSession {
    explicit GemdosBrowserSession(image::ProgramState& program) : state(program) {}
    image::ProgramState& state;
    // Open while the dialog is open: gemdos::browser_layout(state), that is
    // sectors after an HDF header in logical byte order (swapped per
    // state.medium_swapped). The partition side reads sectors as stored through
    // gemdos::StoredSectors, which puts the layout back.
    std::unique_ptr<image::Medium> medium;
    gemdos::Sector root_sector{};               // sector 0 in logical byte order
    std::vector<gemdos::Partition> partitions;  // the partition list
    int selected_partition = -1;
    gemdos::SeekResults seek_results{};         // the last scan of this opening
};

}  // namespace retrodisk::app
