// Exchanging the two bytes of every 16-bit word, as byte-swapped interfaces store them,
// and the halved sectors of 8-bit interfaces (only the low byte of each word).
#pragma once

#include <cstddef>
#include <cstdint>

namespace retrodisk::image {

// dst[2k] = src[2k+1], dst[2k+1] = src[2k]; length is even. dst may equal src.
void swap_words(const std::uint8_t* src, std::uint8_t* dst, std::size_t length);
inline void swap_words_in_place(std::uint8_t* data, std::size_t length) { swap_words(data, data, length); }

// Keeps the bytes at even offsets: length/2 bytes go to dst.
void halve_sectors(const std::uint8_t* src, std::uint8_t* dst, std::size_t full_length);
// Puts src[i] at dst[2i] and zero at dst[2i+1]: 2*half_length bytes go to dst, which must not overlap src.
void expand_halved(const std::uint8_t* src, std::uint8_t* dst, std::size_t half_length);

}  // namespace retrodisk::image
