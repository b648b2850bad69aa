// A 48K .sna snapshot: a 27-byte register header, then RAM 16384..65535. The
// program counter is already on the snapshot's stack.
#pragma once

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

constexpr std::size_t sna_header_size = 27;
constexpr std::size_t sna_size = sna_header_size + snapshot_ram_size;  // 49179
// A 128K .sna: the 48K part, PC, port 7FFD, TR-DOS flag, then the five other
// banks, or six when the paged bank is also 5 or 2. Refused by name.
constexpr std::size_t sna_128k_size = sna_size + 4 + 5 * 16384;         // 131103
constexpr std::size_t sna_128k_long_size = sna_128k_size + 16384;      // 147487

Conversion convert_sna(std::span<const std::uint8_t> file, const ZxName& base_name);

}  // namespace retrodisk::pelmor
