// A .szx snapshot, read with libspectrum. One of a 48K (or 16K) Spectrum is
// imported as a .z80 with its registers and RAM would be; any other machine is
// refused by name.
#pragma once

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

Conversion convert_szx(std::span<const std::uint8_t> file, const ZxName& base_name);

}  // namespace retrodisk::pelmor
