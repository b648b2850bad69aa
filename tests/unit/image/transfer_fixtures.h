// For the transfer tests: recognisable sector contents and the range of a transfer.
#pragma once

#include <cstdint>
#include <vector>

#include "image/program_state.h"
#include "image/storage.h"
#include "support/sector_pattern.h"

namespace retrodisk::image::test {

using retrodisk::test::sector_pattern;

inline ProgramState range_state(image::ImageFormat format, std::uint32_t start, std::uint32_t count, bool swap = false) {
    ProgramState state;
    state.image_format = format;
    state.start_sector = start;
    state.medium_sectors = count;
    state.swap_bytes = swap;
    return state;
}

}  // namespace retrodisk::image::test
