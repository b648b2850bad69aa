// The GemDos browser's view of the selected medium: 512-byte sectors as stored,
// counted after the header of an image file opened as HDF or HDF 256.
#pragma once

#include <memory>

#include "gemdos/partition_table.h"
#include "image/medium.h"
#include "image/program_state.h"

namespace retrodisk::gemdos {

image::SectorLayout browser_layout(const image::ProgramState& state);

// Opened for reading and writing; nullptr when it cannot be opened.
std::unique_ptr<image::Medium> open_browser_medium(const image::ProgramState& state);

// Sector 0 as stored, and written back in the medium's byte order.
bool read_root_sector(image::Medium& medium, Sector& root);
bool write_root_sector(image::Medium& medium, const Sector& logical, bool medium_swapped);

}  // namespace retrodisk::gemdos
