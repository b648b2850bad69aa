// A screen dump (.scr): the 6912 bytes of the Spectrum's display file and
// attributes, stored as code at 16384. A screen saved on a +3 disk carries the
// 128-byte +3DOS header in front ("PLUS3DOS", 0x1A); the screen follows it.
#pragma once

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

constexpr std::size_t scr_size = 6912;
constexpr std::size_t plus3dos_header_size = 128;

Conversion convert_scr(std::span<const std::uint8_t> file, const ZxName& base_name);

}  // namespace retrodisk::pelmor
