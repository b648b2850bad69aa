/*
 * Cuts .tap images built in memory into files with next_tape_block. Each call starts at position
 * and moves it past what it used, which is one block, or two when a header is followed by its
 * data. A block without a header gets its name from the naming object, whose counter lives with
 * the caller and carries on from call to call. Faulty lengths must give the right error, and
 * counted_name is checked by itself.
 */
#include "pelmor/tape_file.h"

#include <gtest/gtest.h>

#include "unit/pelmor/zx_test_files.h"

namespace retrodisk::pelmor {
namespace {

using test::Bytes;
using test::operator+;
using test::tape_block;
using test::tape_header;


// The naming object is tied to the counter beside it, which is how a test can read the new count
// after a call. Keep counter declared first, because naming is initialised from it, and don't copy
// a TapeRun: the copy's naming would still count in the original.
struct TapeRun {
    std::uint8_t counter = 0;
    HeaderlessNaming naming{"hl", counter, padded_name("GAME")};
};

TEST(NextTapeBlock, HeaderWithDataThenHeaderless) {
    Bytes screen(6912);
    for (std::size_t k = 0; k < screen.size(); ++k) screen[k] = static_cast<std::uint8_t>(k);
    const Bytes tape =
        tape_header(3, "SCREEN", 6912, 16384, 32768) + tape_block(0xFF, screen) + tape_block(0xFF, Bytes(98, 0x5A));
    TapeRun run;
    std::size_t position = 0;

    Conversion first = next_tape_block(tape, position, run.naming);
    ASSERT_TRUE(first.ok());
    // The header takes 2 length bytes, a flag, 17 bytes and a checksum, 21 in all; the data block
    // takes 6912 + 4.
    EXPECT_EQ(21u + 6916u, position);
    EXPECT_EQ(3, first.file.file_type);
    EXPECT_EQ(padded_name("SCREEN    "), first.file.name);
    EXPECT_EQ(6912, first.file.file_length);
    EXPECT_EQ(16384, first.file.param1);
    EXPECT_EQ(32768, first.file.param2);
    EXPECT_EQ(6912u, first.file.byte_count);
    EXPECT_EQ(0, first.file.snapshot_sp);
    EXPECT_TRUE(first.file.may_rename);
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), first.file.data.begin()));
    // The values 0 to 255 occur 27 times each and XOR to 0, so the checksum equals the flag, 0xFF.
    // Had it been copied as data, this byte would not be 0.
    EXPECT_EQ(0, first.file.data[6912]);  // the checksum is not data

    Conversion second = next_tape_block(tape, position, run.naming);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(tape.size(), position);
    EXPECT_EQ(padded_name("hl1GAME"), second.file.name);
    EXPECT_EQ(3, second.file.file_type);
    EXPECT_EQ(98, second.file.file_length);
    EXPECT_EQ(16384, second.file.param1);
    EXPECT_EQ(0, second.file.param2);
    EXPECT_EQ(98u, second.file.byte_count);
    EXPECT_TRUE(second.file.may_rename);
    EXPECT_EQ(0x5A, second.file.data[97]);
    EXPECT_EQ(1, run.counter);
}

TEST(NextTapeBlock, ProgramGetsEndMarkAndHeaderMayAnnounceMore) {
    const Bytes tape = tape_header(0, "loader", 300, 10, 250) + tape_block(0xFF, Bytes(200, 0x31));
    TapeRun run;
    std::size_t position = 0;
    Conversion c = next_tape_block(tape, position, run.naming);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(0, c.file.file_type);
    EXPECT_EQ(300, c.file.file_length);
    EXPECT_EQ(300u, c.file.byte_count);  // units follow the header's length
    EXPECT_EQ(10, c.file.param1);
    EXPECT_EQ(250, c.file.param2);
    EXPECT_EQ(0x31, c.file.data[199]);
    // The end mark goes right behind the 200 bytes really on the tape, not at the 300 the header
    // announces.
    EXPECT_EQ(0x80, c.file.data[200]);
    EXPECT_EQ(0, c.file.data[201]);
    EXPECT_EQ(0, run.counter);
}

TEST(NextTapeBlock, NineteenByteBlockWithOtherFlagIsHeaderless) {
    Bytes body(17);
    for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k + 1);
    // With flag and checksum this block is 19 bytes long, just like a header, so only the flag
    // 0xFF tells them apart. All 17 body bytes must come out as data.
    const Bytes tape = tape_block(0xFF, body);
    TapeRun run;
    std::size_t position = 0;
    Conversion c = next_tape_block(tape, position, run.naming);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(17, c.file.file_length);
    EXPECT_EQ(32768, c.file.param1);
    EXPECT_EQ(1, c.file.data[0]);
    EXPECT_EQ(17, c.file.data[16]);
    EXPECT_EQ(21u, position);
}

TEST(NextTapeBlock, FaultyAndOverlongBlocks) {
    struct Case {
        const char* what;
        Bytes tape;
        ConvertError error;
    };
    const Bytes header = tape_header(3, "code", 10, 16384, 0);
    // A length counts flag and checksum, so anything below 2 is faulty. The bytes 0x03, 0xC0 give
    // 0xC003 = 49155, one more than 49152 + 2. The case that is also cut off shows that the size
    // limit is tested before the end of the tape.
    const Case cases[] = {
        {"length 0", {0, 0, 1, 2, 3}, ConvertError::tap_faulty},
        {"length 1", {1, 0, 0xFF}, ConvertError::tap_faulty},
        {"lone length byte", {5}, ConvertError::tap_faulty},
        {"block cut off", {10, 0, 0xFF, 1, 2}, ConvertError::tap_faulty},
        {"header without data", header, ConvertError::tap_faulty},
        {"header, data of 0", header + Bytes{0, 0}, ConvertError::tap_faulty},
        {"header, data of 1", header + Bytes{1, 0, 0xFF}, ConvertError::tap_faulty},
        {"over 49154", Bytes{0x03, 0xC0} + Bytes(49155, 0), ConvertError::tap_too_long},
        {"over 49154 and cut", Bytes{0x03, 0xC0, 0xFF}, ConvertError::tap_too_long},
        {"header, data over 49154", header + Bytes{0x03, 0xC0}, ConvertError::tap_too_long},
    };
    for (const Case& c : cases) {
        TapeRun run;
        std::size_t position = 0;
        EXPECT_EQ(c.error, next_tape_block(c.tape, position, run.naming).error) << c.what;
    }
    // The largest block is taken
    TapeRun run;
    std::size_t position = 0;
    // 0xC002 is 49154: flag, 48K of data and checksum. An even number of sevens XORs to 0, so the
    // checksum is right as well.
    Conversion big = next_tape_block(Bytes{0x02, 0xC0} + Bytes(49154, 7), position, run.naming);
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(49152, big.file.file_length);
}

TEST(CountedName, StemCounterAndBaseCutTo15) {
    EXPECT_EQ(padded_name("hl7GAME"), counted_name("hl", 7, padded_name("GAME")));
    // The counter takes 3 of the 15 characters and leaves 12 for the base, which loses its final
    // e.
    EXPECT_EQ(padded_name("255averylongnam"), counted_name("", 255, padded_name("averylongname")));
    EXPECT_EQ(padded_name("re12averylongna"), counted_name("re", 12, padded_name("averylongna")));
}

TEST(NextTapeBlock, HeaderlessCounterWraps) {
    std::uint8_t counter = 255;
    HeaderlessNaming naming{"x", counter, padded_name("T")};
    std::size_t position = 0;
    Conversion c = next_tape_block(tape_block(0xFF, Bytes(5, 1)), position, naming);
    ASSERT_TRUE(c.ok());
    // The counter is raised before the name is built, so 255 becomes 0 and the name shows the 0.
    EXPECT_EQ(0, counter);
    EXPECT_EQ(padded_name("x0T"), c.file.name);
}

}  // namespace
}  // namespace retrodisk::pelmor
