// Where the medium sectors of a Pelmor disk lie: the 8-bit layout (256-byte
// medium sectors) with HDF 256, the 16-bit layout (512 bytes) with RAW and HDF;
// on a drive the 8-bit layout uses the low byte of each word of a drive sector.
#pragma once

#include <cstddef>

#include "image/medium.h"
#include "image/program_state.h"

namespace retrodisk::pelmor {

inline bool eight_bit_layout(const image::ProgramState& state) { return state.image_format == image::hdf256; }

// Bytes of one medium sector as the Pelmor structures see it.
inline std::size_t medium_sector_size(const image::ProgramState& state) { return eight_bit_layout(state) ? 256 : 512; }

inline image::SectorLayout pelmor_layout(const image::ProgramState& state) {
    image::SectorLayout layout;
    const bool drive = state.drive_selected();
    // Image files with HDF or HDF 256 chosen have the header in front of sector 0
    // (128 bytes, or what a revision 1.1 header said when the file was opened).
    if (!drive && state.image_format != image::raw) {
        layout.base_offset = state.header_offset > 128 ? static_cast<std::uint64_t>(state.header_offset) : 128;
    }
    layout.sector_size = medium_sector_size(state);
    layout.low_bytes = drive && eight_bit_layout(state);
    return layout;
}

}  // namespace retrodisk::pelmor
