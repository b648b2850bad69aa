#include "image/byte_swap.h"

#include <cstring>

namespace retrodisk::image {

void swap_words(const std::uint8_t* src, std::uint8_t* dst, std::size_t length) {
    std::size_t i = 0;
    // Eight bytes at a time: the compiler turns this into vector shuffles.
    for (; i + 8 <= length; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, src + i, 8);
        w = ((w & 0x00FF00FF00FF00FFull) << 8) | ((w >> 8) & 0x00FF00FF00FF00FFull);
        std::memcpy(dst + i, &w, 8);
    }
    for (; i + 1 < length; i += 2) {
        std::uint8_t a = src[i];
        dst[i] = src[i + 1];
        dst[i + 1] = a;
    }
}

void halve_sectors(const std::uint8_t* src, std::uint8_t* dst, std::size_t full_length) {
    for (std::size_t i = 0; i < full_length / 2; ++i) dst[i] = src[2 * i];
}

void expand_halved(const std::uint8_t* src, std::uint8_t* dst, std::size_t half_length) {
    // Forwards through separate buffers, so that the compiler can widen it into vector moves.
    for (std::size_t i = 0; i < half_length; ++i) {
        dst[2 * i] = src[i];
        dst[2 * i + 1] = 0;
    }
}

}  // namespace retrodisk::image
