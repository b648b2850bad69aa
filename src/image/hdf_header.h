// The 128-byte RS-IDE header in front of HDF and HDF 256 images.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/program_state.h"

namespace retrodisk::image {

constexpr std::size_t hdf_header_size = 128;
using HdfHeader = std::array<std::uint8_t, hdf_header_size>;

// Byte 8 is 1 when the image stores 256-byte (halved) sectors.
constexpr std::size_t hdf_halved_flag_at = 8;
inline bool hdf_halved(const std::uint8_t* header) { return header[hdf_halved_flag_at] == 1; }

// The template with the geometry and halved-sector flag filled in from the state.
HdfHeader fill_hdf_header(std::int32_t image_format, std::int32_t sectors_per_track,
                          std::int32_t heads, std::int32_t cylinders);
inline HdfHeader fill_hdf_header(const ProgramState& state) {
    return fill_hdf_header(state.image_format, state.sectors_per_track, state.heads, state.cylinders);
}

struct HdfInfo {
    std::int32_t cylinders = 0;
    std::int32_t heads = 0;
    std::int32_t sectors_per_track = 0;
    bool halved = false;             // byte 8 is 1: 256-byte stored sectors
    std::int32_t data_offset = 128;  // where sector 0 starts in the file
    std::uint32_t sectors = 0;       // whole stored sectors after data_offset
};

// Reads the header at the start of `bytes` (at least 128 bytes) of a file of
// `file_size` bytes. Revision 1.1 headers ("RS-IDE", byte 7 = 0x11) place the data
// at the offset in bytes 9 and 10; every other header keeps it at 128.
HdfInfo read_hdf_header(const std::uint8_t* bytes, std::int64_t file_size);

}  // namespace retrodisk::image
