// The GemDos browser's view of the selected medium: 512-byte sectors counted
// after the header of an image file opened as HDF or HDF 256, in logical byte
// order (a swapped medium's words are exchanged by the medium itself).
#pragma once

#include <memory>

#include "gemdos/partition_table.h"
#include "image/medium.h"
#include "image/program_state.h"

namespace retrodisk::gemdos {

image::SectorLayout browser_layout(const image::ProgramState& state);

// Opened for reading unless told otherwise (an operation that writes asks for
// write access when it starts); nullptr when it cannot be opened.
std::unique_ptr<image::Medium> open_browser_medium(const image::ProgramState& state,
                                                   platform::Access access = platform::Access::read);

// The medium reads and writes sectors as stored (never swapped) while this lives.
class StoredSectors {
public:
    explicit StoredSectors(image::Medium& medium) : medium_(medium), saved_(medium.layout()) {
        image::SectorLayout stored = saved_;
        stored.swapped = false;
        medium_.set_layout(stored);
    }
    ~StoredSectors() { medium_.set_layout(saved_); }
    StoredSectors(const StoredSectors&) = delete;
    StoredSectors& operator=(const StoredSectors&) = delete;

private:
    image::Medium& medium_;
    image::SectorLayout saved_;
};

// Sector 0 as stored, and written back in the medium's byte order.
bool read_root_sector(image::Medium& medium, Sector& root);
bool write_root_sector(image::Medium& medium, const Sector& logical, bool medium_swapped);

}  // namespace retrodisk::gemdos
