// A screen dump (.scr): the 6912 bytes of the Spectrum's display file and
// attributes, stored as code at 16384.
#pragma once

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

constexpr std::size_t scr_size = 6912;

Conversion convert_scr(std::span<const std::uint8_t> file, const ZxName& base_name);

}  // namespace retrodisk::pelmor
