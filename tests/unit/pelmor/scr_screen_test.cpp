#include "pelmor/scr_screen.h"

#include <gtest/gtest.h>

#include "pelmor/binary_file.h"

namespace retrodisk::pelmor {
namespace {

const ZxName base = padded_name("SCREEN");

TEST(ConvertScr, ScreenBecomesCodeAt16384WithZeroTail) {
    std::vector<std::uint8_t> scr(6912);
    for (std::size_t k = 0; k < scr.size(); ++k) scr[k] = static_cast<std::uint8_t>(k * 3 + 1);
    Conversion c = convert_scr(scr, base);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(std::equal(scr.begin(), scr.end(), c.file.data.begin()));
    for (std::size_t k = 6912; k < 7168; ++k) ASSERT_EQ(0, c.file.data[k]) << k;
    EXPECT_EQ(3, c.file.file_type);
    EXPECT_EQ(base, c.file.name);
    EXPECT_EQ(6912, c.file.file_length);
    EXPECT_EQ(16384, c.file.param1);
    EXPECT_EQ(0, c.file.param2);
    EXPECT_EQ(0, c.file.snapshot_sp);
    EXPECT_EQ(6912u, c.file.byte_count);
    EXPECT_FALSE(c.file.may_rename);
}

TEST(ConvertScr, AnyOtherSizeIsRefused) {
    for (std::size_t size : {0u, 6911u, 6913u, 49152u}) {
        EXPECT_EQ(ConvertError::scr_size, convert_scr(std::vector<std::uint8_t>(size), base).error) << size;
    }
}

TEST(ConvertBin, WholeFileAsCodeAt25000UpTo48K) {
    struct Case {
        std::size_t size;
        ConvertError error;
    };
    for (Case c : {Case{0, ConvertError::none}, Case{1, ConvertError::none}, Case{49152, ConvertError::none},
                   Case{49153, ConvertError::bin_too_long}}) {
        std::vector<std::uint8_t> file(c.size, 0xA5);
        Conversion r = convert_bin(file, base);
        ASSERT_EQ(c.error, r.error) << c.size;
        if (!r.ok()) continue;
        EXPECT_EQ(c.size, r.file.file_length);
        EXPECT_EQ(c.size, r.file.byte_count);
        EXPECT_EQ(25000, r.file.param1);
        EXPECT_EQ(3, r.file.file_type);
        EXPECT_EQ(0, r.file.snapshot_sp);
        EXPECT_TRUE(std::equal(file.begin(), file.end(), r.file.data.begin()));
        EXPECT_EQ(0, r.file.data[c.size]);
    }
}

}  // namespace
}  // namespace retrodisk::pelmor
