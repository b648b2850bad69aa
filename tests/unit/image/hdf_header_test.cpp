/*
 * Checks the 128-byte HDF header in both directions. fill_hdf_header takes sectors per track,
 * heads and cylinders in that order and puts them into a fixed template; read_hdf_header gets the
 * geometry back and works out the sector count from the file size passed beside the header. Byte 8
 * marks halved sectors, and bytes 9 and 10 give the data offset, low byte first.
 */
#include "image/hdf_header.h"

#include <gtest/gtest.h>

#include <cstring>

namespace retrodisk::image {
namespace {

TEST(HdfHeader, TemplateBytesAndFilledFields) {
    HdfHeader h = fill_hdf_header(hdf, 32, 8, 300);
    EXPECT_EQ(0, std::memcmp(h.data(), "RS-IDE\x1A\x10", 8));
    EXPECT_EQ(0, h[8]);
    EXPECT_EQ(128, h[9]);
    EXPECT_EQ(0, h[10]);
    EXPECT_EQ(0x8A, h[22]);
    EXPECT_EQ(0x84, h[23]);
    EXPECT_EQ(0x2C, h[24]);  // 300 = 0x012C
    EXPECT_EQ(0x01, h[25]);
    EXPECT_EQ(8, h[28]);
    EXPECT_EQ(0, h[29]);
    EXPECT_EQ(0x00, h[32]);  // 512 bytes per sector
    EXPECT_EQ(0x02, h[33]);
    EXPECT_EQ(32, h[34]);
    EXPECT_EQ(0x03, h[36]);  // sectors per card, high word first: 0x0003, 0xD400
    EXPECT_EQ(0x00, h[37]);
    EXPECT_EQ(0x00, h[38]);
    EXPECT_EQ(0xD4, h[39]);
    EXPECT_EQ(0, std::memcmp(&h[42], "    vexa  made      ", 20));
    for (int i = 62; i < 116; ++i) EXPECT_EQ(' ', h[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(1, h[116]);
    EXPECT_EQ(0x03, h[121]);
    EXPECT_EQ(0x02, h[125]);
    EXPECT_EQ(0, h[127]);
}

TEST(HdfHeader, HalvedFlagFollowsFormatEveryTime) {
    EXPECT_EQ(1, fill_hdf_header(hdf256, 32, 8, 1)[8]);
    EXPECT_EQ(0, fill_hdf_header(hdf, 32, 8, 1)[8]);
}

TEST(HdfHeader, LargeValuesKeepTheirLowBits) {
    // Fields are cut, not clamped: 70000 keeps 0x1170 = 4464, 260 heads become 4 and 300 sectors
    // per track become 44.
    HdfHeader h = fill_hdf_header(hdf, 300, 260, 70000);  // 70000 = 0x11170
    EXPECT_EQ(0x70, h[24]);
    EXPECT_EQ(0x11, h[25]);
    EXPECT_EQ(260 & 0xFF, h[28]);
    EXPECT_EQ(300 & 0xFF, h[34]);
}

TEST(HdfHeader, ReadsGeometryAndCountsSectors) {
    HdfHeader h = fill_hdf_header(hdf256, 17, 4, 980);
    HdfInfo info = read_hdf_header(h.data(), 128 + 1000 * 256);
    EXPECT_TRUE(info.halved);
    EXPECT_EQ(1000u, info.sectors);
    EXPECT_EQ(980, info.cylinders);
    EXPECT_EQ(4, info.heads);
    EXPECT_EQ(17, info.sectors_per_track);
    h[8] = 0;
    // The same 256000 data bytes make 1000 sectors of 256 or 500 of 512.
    EXPECT_EQ(500u, read_hdf_header(h.data(), 128 + 1000 * 256).sectors);
}

TEST(HdfHeader, FileShorterThanHeaderHasNoSectors) {
    HdfHeader h = fill_hdf_header(hdf, 32, 8, 1);
    // Size minus offset would be negative here, so the count must be held at 0.
    EXPECT_EQ(0u, read_hdf_header(h.data(), 100).sectors);
    EXPECT_EQ(0u, read_hdf_header(h.data(), 0).sectors);
}

TEST(HdfHeader, Revision11KeepsDataAtItsOffset) {
    HdfHeader h = fill_hdf_header(hdf, 32, 8, 1);
    h[7] = 0x11;
    h[9] = 0x16;
    h[10] = 0x02;  // 0x216
    HdfInfo info = read_hdf_header(h.data(), 0x216 + 10 * 512);
    EXPECT_EQ(0x216, info.data_offset);
    EXPECT_EQ(10u, info.sectors);
    h[7] = 0x10;  // revision 1.0 always starts at 128
    // The offset bytes still say 0x216 but are ignored under this revision.
    EXPECT_EQ(128, read_hdf_header(h.data(), 0x216 + 10 * 512).data_offset);
}

}  // namespace
}  // namespace retrodisk::image
