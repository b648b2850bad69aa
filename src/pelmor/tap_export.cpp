/*
 * Builds the bytes that frame a file's data on a TAP tape, from its catalogue entry.
 */
#include "pelmor/tap_export.h"

#include "image/byte_order.h"

namespace retrodisk::pelmor {

std::uint8_t xor_checksum(std::span<const std::uint8_t> bytes, std::uint8_t seed) {
    for (std::uint8_t b : bytes) seed ^= b;
    return seed;
}

std::array<std::uint8_t, tap_prefix_size> tap_prefix(const CatalogueEntry& entry) {
    std::array<std::uint8_t, tap_prefix_size> p{};
    // Flag, 17 header bytes and checksum make 19.
    put_le16(p.data(), 19);
    std::uint8_t* header = p.data() + 2;  // flag, type, 10 name characters, three words, checksum
    header[0] = 0x00;
    header[1] = entry.file_type;
    for (std::size_t i = 0; i < 10; ++i) header[2 + i] = entry.file_name[i];
    put_le16(header + 12, entry.file_length);
    put_le16(header + 14, entry.param1);
    put_le16(header + 16, entry.param2);
    header[18] = xor_checksum({header, 18});
    // The data block also holds its flag and checksum, so 6912 data bytes give a length of 6914.
    put_le16(p.data() + 21, static_cast<std::uint32_t>(entry.file_length) + 2);
    p[23] = 0xFF;
    return p;
}

}  // namespace retrodisk::pelmor
