// A tape image (.tap): blocks of a 2-byte length and that many bytes (flag,
// data, checksum). A 19-byte header block with flag 0 and the data block after
// it make one named file; every other block becomes a headerless file.
#pragma once

#include <cstdint>
#include <string>

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

constexpr std::size_t max_tape_block = 49154;  // 48 KB of data, flag and checksum

// How headerless blocks are named: the stem, the counter (increased first, wraps
// at 256), then the PC file's base name, 15 characters in all.
struct HeaderlessNaming {
    std::string stem;
    std::uint8_t& counter;
    ZxName base_name;
};

// The stem, a counter in decimal and the base name, cut to 15 characters.
ZxName counted_name(const std::string& stem, std::uint8_t counter, const ZxName& base_name);

// Converts the block (or header and data pair) at position and moves position
// past it. A cut-off block, a block of length 0 or 1 and a data block of 0 or 1
// bytes after a header are faulty.
Conversion next_tape_block(std::span<const std::uint8_t> tape, std::size_t& position, HeaderlessNaming& naming);

}  // namespace retrodisk::pelmor
