#pragma once

#include <cstddef>
#include <cstdint>

namespace retrodisk::image {

constexpr std::size_t sector_bytes = 512;
constexpr std::uint32_t chunk_sectors = 256;
constexpr std::size_t chunk_bytes = chunk_sectors * sector_bytes;  // 131072
constexpr int chunks_per_poll = 4;
// Sizes from this many bytes on are reported in MBytes.
constexpr std::uint64_t mbytes_report_threshold = 134217728;

}  // namespace retrodisk::image
