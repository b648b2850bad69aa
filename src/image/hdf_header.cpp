/*
 * Builds the 128-byte header for a new image and reads geometry, sector size and data offset back
 * from an existing one. Both directions share the offset constants, so the reader looks at the
 * bytes the writer fills. Writing patches a copy of a fixed template; reading takes the geometry
 * whatever the signature says.
 */
#include "image/hdf_header.h"

#include <cstring>

#include "image/byte_order.h"

namespace retrodisk::image {
namespace {

// Fields of the header.
constexpr char signature[] = "RS-IDE";
constexpr std::size_t signature_size = 6;
constexpr std::size_t end_of_text_at = 6;   // 0x1A
constexpr std::size_t revision_at = 7;      // 0x10, or 0x11 with a data offset
constexpr std::uint8_t revision_1_0 = 0x10;
constexpr std::uint8_t revision_1_1 = 0x11;
constexpr std::size_t data_offset_at = 9;   // 16-bit, revision 1.1 only
constexpr std::size_t identify_at = 22;     // the drive's IDENTIFY words follow
// Words of the IDENTIFY block that hold the geometry (low byte of each used).
constexpr std::size_t cylinders_at = identify_at + 2 * 1;
constexpr std::size_t heads_at = identify_at + 2 * 3;
constexpr std::size_t sectors_per_track_at = identify_at + 2 * 6;

HdfHeader make_template() {
    HdfHeader h{};
    std::memcpy(h.data(), signature, signature_size);
    h[end_of_text_at] = 0x1A;
    h[revision_at] = revision_1_0;
    h[hdf_halved_flag_at] = 0;
    put_le16(&h[data_offset_at], hdf_header_size);
    auto word = [&h](int n, std::uint32_t v) { put_le16(&h[identify_at + 2 * static_cast<std::size_t>(n)], v); };
    word(0, 0x848A);
    word(1, 980);
    word(3, 8);
    word(5, 512);
    word(6, 32);
    word(7, 0x0003);
    word(8, 0xD400);
    std::memcpy(&h[42], "    vexa  made      ", 20);
    // Blanks bytes 62 to 115, right up to word 47, which begins at 22 + 2 * 47 = 116.
    std::memset(&h[62], ' ', 54);
    word(47, 1);
    word(49, 0x0300);
    word(51, 0x0200);
    return h;
}

}  // namespace

HdfHeader fill_hdf_header(std::int32_t image_format, std::int32_t sectors_per_track,
                          std::int32_t heads, std::int32_t cylinders) {
    static const HdfHeader header_template = make_template();
    HdfHeader h = header_template;
    h[hdf_halved_flag_at] = image_format == hdf256 ? 1 : 0;
    // Low byte first: 980 is 0x03D4, so byte 24 gets 0xD4 and byte 25 gets 0x03. Cylinders keep
    // their low 16 bits, heads and sectors their low 8.
    h[cylinders_at] = static_cast<std::uint8_t>(cylinders);
    h[cylinders_at + 1] = static_cast<std::uint8_t>(cylinders >> 8);
    h[heads_at] = static_cast<std::uint8_t>(heads);
    h[sectors_per_track_at] = static_cast<std::uint8_t>(sectors_per_track);
    return h;
}

HdfInfo read_hdf_header(const std::uint8_t* bytes, std::int64_t file_size) {
    HdfInfo info;
    info.cylinders = le16(&bytes[cylinders_at]);
    info.heads = bytes[heads_at];
    info.sectors_per_track = bytes[sectors_per_track_at];
    info.halved = hdf_halved(bytes);
    if (std::memcmp(bytes, signature, signature_size) == 0 && bytes[revision_at] == revision_1_1) {
        std::int32_t offset = le16(&bytes[data_offset_at]);
        // An offset that would fall inside the header is ignored, leaving the default of 128.
        if (offset >= static_cast<std::int32_t>(hdf_header_size)) info.data_offset = offset;
    }
    // A file_size of 0 skips this, so data_offset can be asked for alone. With 1128 bytes and
    // halved sectors, 1000 / 256 gives 3 sectors; the last 232 bytes are not counted.
    if (file_size > info.data_offset) {
        std::int64_t stored = (file_size - info.data_offset) / (info.halved ? 256 : 512);
        info.sectors = static_cast<std::uint32_t>(stored);
    }
    return info;
}

}  // namespace retrodisk::image
