// Tape blocks of a Pelmor file in the TAP layout: each block is a 2-byte length
// and its bytes; a header block (flag 0) and a data block (flag 0xFF) per file.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pelmor/pelmor_format.h"

namespace retrodisk::pelmor {

constexpr std::size_t tap_prefix_size = 24;

// XOR of the bytes, starting from seed.
std::uint8_t xor_checksum(std::span<const std::uint8_t> bytes, std::uint8_t seed = 0);

// Header block length, header block with its checksum, data block length and
// the data flag: what comes before the file's data bytes.
std::array<std::uint8_t, tap_prefix_size> tap_prefix(const CatalogueEntry& entry);

// The byte after the data: 0xFF XOR every data byte.
inline std::uint8_t tap_data_checksum(std::span<const std::uint8_t> data) { return xor_checksum(data, 0xFF); }

}  // namespace retrodisk::pelmor
