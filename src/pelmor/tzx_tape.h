// A .tzx tape is imported as the .tap it holds: its standard speed and turbo
// data blocks, in order, become .tap blocks (a 2-byte length, then flag, data
// and checksum). Blocks that only describe or steer the tape (pauses, groups,
// texts, archive info, ...) carry nothing to store and are passed over. A block
// a .tap cannot carry (pure tones, pulses, pure data, recordings, generalised
// data, custom loaders) refuses the whole tape before anything is stored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

struct TapeFromTzx {
    ConvertError error = ConvertError::none;
    std::string detail;  // the refused block: its number as tzxlist counts (from 0) and kind
    std::vector<std::uint8_t> tap;
};

TapeFromTzx tzx_to_tap(std::span<const std::uint8_t> tzx);

}  // namespace retrodisk::pelmor
