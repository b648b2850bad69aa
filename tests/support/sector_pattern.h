// Recognisable sector contents for the transfer tests: every byte differs from
// its word neighbour (so a swap shows) and sectors differ from each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace retrodisk::test {

inline std::vector<std::uint8_t> sector_pattern(std::size_t bytes) {
    std::vector<std::uint8_t> v(bytes);
    for (std::size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 512 * 3 + 1);
    return v;
}

}  // namespace retrodisk::test
