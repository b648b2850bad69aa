// Getting the sectors in front of a bad one through a transfer that fell short.
#pragma once

#include <cstddef>

namespace retrodisk::image {

// After a transfer of `length` bytes moved only `moved`, the rest is moved one sector
// at a time from the last whole sector on, up to the first sector that fails: so the
// sectors in front of a bad one still get through and the bad one is the one named.
// `move(at, n)` transfers n bytes from `at` bytes into the transfer and returns the
// bytes it moved. Returns the bytes moved in all.
template <typename Move>
std::size_t retry_by_sector(std::size_t moved, std::size_t length, std::size_t sector_size, Move move) {
    std::size_t done = moved / sector_size * sector_size;
    while (done < length) {
        const std::size_t n = length - done < sector_size ? length - done : sector_size;
        const std::size_t m = move(done, n);
        if (m < n) return done + m;
        done += n;
    }
    return done;
}

}  // namespace retrodisk::image
