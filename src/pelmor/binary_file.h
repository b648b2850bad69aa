// Any other file taken as it is (.bin, .txt ...): code loaded at 25000.
#pragma once

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

constexpr std::size_t max_binary_size = 49152;
constexpr std::uint16_t binary_load_address = 25000;

Conversion convert_bin(std::span<const std::uint8_t> file, const ZxName& base_name);

}  // namespace retrodisk::pelmor
