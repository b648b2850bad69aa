// A 48K .sna snapshot: a 27-byte register header, then RAM 16384..65535. The
// program counter is already on the snapshot's stack.
#pragma once

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

constexpr std::size_t sna_header_size = 27;
constexpr std::size_t sna_size = sna_header_size + snapshot_ram_size;  // 49179

Conversion convert_sna(std::span<const std::uint8_t> file, const ZxName& base_name);

}  // namespace retrodisk::pelmor
