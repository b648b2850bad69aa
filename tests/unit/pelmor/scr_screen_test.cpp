/*
 * Checks how a screen file and an arbitrary binary become a code file for the disk. Each test
 * builds its input in memory, passes it to a converter with the shared name, and looks at the
 * error or at the converted data and header fields. One helper wraps a bare screen in a +3DOS
 * header, so that both accepted forms are held to the same result.
 */
#include "pelmor/scr_screen.h"

#include <gtest/gtest.h>

#include "pelmor/binary_file.h"

namespace retrodisk::pelmor {
namespace {

const ZxName base = padded_name("SCREEN");

TEST(ConvertScr, ScreenBecomesCodeAt16384WithZeroTail) {
    std::vector<std::uint8_t> scr(6912);
    // 6912 is 27 * 256, so the pattern would go on with 1 at index 6912; the zeros expected there
    // cannot be mistaken for more screen data.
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

// A screen as BASIC's SAVE "name" SCREEN$ writes it to a +3 disk: the +3DOS
// header (signature, soft end of file, issue and version, file length, the
// tape-style header of a code file at 16384, checksum), then the screen.
std::vector<std::uint8_t> plus3_screen(const std::vector<std::uint8_t>& scr) {
    std::vector<std::uint8_t> file(128);
    const char signature[] = "PLUS3DOS\x1A\x01\x00";
    // The count is explicit because the eleventh byte is itself zero; a copy that stopped at the
    // terminator would take only ten.
    std::copy_n(signature, 11, file.begin());
    const std::uint32_t total = 128 + 6912;
    for (int k = 0; k < 4; ++k) file[11 + k] = static_cast<std::uint8_t>(total >> (8 * k));
    file[15] = 3;  // code
    file[16] = 0x00, file[17] = 0x1B;  // 6912
    file[18] = 0x00, file[19] = 0x40;  // 16384
    std::uint8_t sum = 0;
    // Sum of the first 127 bytes modulo 256: here they add up to 881, so 113 is stored.
    for (int k = 0; k < 127; ++k) sum = static_cast<std::uint8_t>(sum + file[k]);
    file[127] = sum;
    file.insert(file.end(), scr.begin(), scr.end());
    return file;
}

TEST(ConvertScr, ScreenBehindAPlus3DosHeader) {
    std::vector<std::uint8_t> scr(6912);
    for (std::size_t k = 0; k < scr.size(); ++k) scr[k] = static_cast<std::uint8_t>(k * 5 + 2);
    const std::vector<std::uint8_t> file = plus3_screen(scr);
    ASSERT_EQ(7040u, file.size());
    Conversion c = convert_scr(file, base);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(std::equal(scr.begin(), scr.end(), c.file.data.begin()));
    // The 128 header bytes must be dropped, not counted as screen: left in, they would push the
    // screen's last bytes past this index.
    EXPECT_EQ(0, c.file.data[6912]);
    EXPECT_EQ(6912, c.file.file_length);
    EXPECT_EQ(16384, c.file.param1);

    // 7040 bytes without the signature, or the header with a cut screen
    std::vector<std::uint8_t> unsigned_file = file;
    // The length stays 7040, so the size alone must not get a file accepted.
    unsigned_file[0] = 'p';
    EXPECT_EQ(ConvertError::scr_size, convert_scr(unsigned_file, base).error);
    std::vector<std::uint8_t> cut(file.begin(), file.end() - 1);
    EXPECT_EQ(ConvertError::scr_size, convert_scr(cut, base).error);
}

TEST(ConvertBin, WholeFileAsCodeAt25000UpTo48K) {
    struct Case {
        std::size_t size;
        ConvertError error;
    };
    // Unlike a screen, an empty file is valid here; 49152 is the last length taken.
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
        // The fill is 0xA5, so a zero here shows that the data ends at c.size. For 49152 this
        // reads index 49152, so data must reach beyond the 48K.
        EXPECT_EQ(0, r.file.data[c.size]);
    }
}

}  // namespace
}  // namespace retrodisk::pelmor
