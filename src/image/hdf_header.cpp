#include "image/hdf_header.h"

#include <cstring>

#include "image/byte_order.h"

namespace retrodisk::image {
namespace {

HdfHeader make_template() {
    HdfHeader h{};
    std::memcpy(h.data(), "RS-IDE", 6);
    h[6] = 0x1A;
    h[7] = 0x10;
    h[8] = 0;
    put_le16(&h[9], 128);
    auto word = [&h](int n, std::uint32_t v) { put_le16(&h[22 + 2 * static_cast<std::size_t>(n)], v); };
    word(0, 0x848A);
    word(1, 980);
    word(3, 8);
    word(5, 512);
    word(6, 32);
    word(7, 0x0003);
    word(8, 0xD400);
    std::memcpy(&h[42], "    vexa  made      ", 20);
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
    h[8] = image_format == hdf256 ? 1 : 0;
    h[24] = static_cast<std::uint8_t>(cylinders);
    h[25] = static_cast<std::uint8_t>(cylinders >> 8);
    h[28] = static_cast<std::uint8_t>(heads);
    h[34] = static_cast<std::uint8_t>(sectors_per_track);
    return h;
}

HdfInfo read_hdf_header(const std::uint8_t* bytes, std::int64_t file_size) {
    HdfInfo info;
    info.cylinders = bytes[24] + 256 * bytes[25];
    info.heads = bytes[28];
    info.sectors_per_track = bytes[34];
    info.halved = bytes[8] == 1;
    if (std::memcmp(bytes, "RS-IDE", 6) == 0 && bytes[7] == 0x11) {
        std::int32_t offset = le16(&bytes[9]);
        if (offset >= static_cast<std::int32_t>(hdf_header_size)) info.data_offset = offset;
    }
    if (file_size > info.data_offset) {
        std::int64_t stored = (file_size - info.data_offset) / (info.halved ? 256 : 512);
        info.sectors = static_cast<std::uint32_t>(stored);
    }
    return info;
}

}  // namespace retrodisk::image
