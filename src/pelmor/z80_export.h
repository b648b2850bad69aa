// A version 1 .z80 snapshot file made from a Pelmor snapshot: the 30-byte
// header built from the snapshot register block, then the uncompressed 48 KB.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace retrodisk::pelmor {

constexpr std::size_t z80_header_size = 30;

// ram is the 49152-byte RAM image from 0x4000; the register block must lie
// inside it (snapshot_block::inside_ram).
std::array<std::uint8_t, z80_header_size> z80_header_from_block(std::span<const std::uint8_t> ram,
                                                                std::uint16_t snapshot_sp);

}  // namespace retrodisk::pelmor
