/*
 * Checks that tzx_to_tap turns a .tzx tape into the .tap with the same data blocks. The input
 * comes from tapeconv and pasmo, or is put together here from small builders that wrap .tap blocks
 * in TZX ones. Blocks that only inform, group or pause are passed over, while signals with no .tap
 * form refuse the whole tape and name the block at fault.
 */
#include "pelmor/tzx_tape.h"

#include <gtest/gtest.h>

#include <string>

#include "support/build_features.h"
#include "unit/pelmor/zx_test_files.h"

namespace retrodisk::pelmor {
namespace {

using test::Bytes;
using TzxToTap = test::NeedsZxLibrary;
using test::operator+;
using test::tape_block;
using test::tape_header;


// Low byte first. Bits above the 16th are dropped here, which is why triple adds the third byte
// itself: 2168 is 0x0878 and gives 0x78, 0x08.
Bytes word(std::uint32_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
Bytes triple(std::uint32_t v) { return word(v) + Bytes{static_cast<std::uint8_t>(v >> 16)}; }

// TZX blocks, built from the .tap form of a data block (2-byte length first).
const Bytes tzx_signature = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
Bytes standard(const Bytes& tap_block) { return Bytes{0x10} + word(1000) + tap_block; }
Bytes turbo(const Bytes& tap_block, std::uint8_t bits_in_last = 8) {
    // Block 0x11 has a 3-byte length of its own, so the 2-byte .tap length is left out here. The
    // converter has to put it back for the result to match.
    const Bytes data(tap_block.begin() + 2, tap_block.end());
    return Bytes{0x11} + word(1500) + word(400) + word(450) + word(600) + word(1200) + word(3000) +
           Bytes{bits_in_last} + word(500) + triple(static_cast<std::uint32_t>(data.size())) + data;
}
// The length is a single byte, so the text may have 255 characters at most.
Bytes text(std::uint8_t id, const std::string& s) { return Bytes{id, static_cast<std::uint8_t>(s.size())} + Bytes(s.begin(), s.end()); }
const Bytes pause = Bytes{0x20} + word(2000);
const Bytes group_end = {0x22};
const Bytes pure_tone = Bytes{0x12} + word(2168) + word(100);
const Bytes pulses = Bytes{0x13, 2} + word(667) + word(735);
const Bytes pure_data = Bytes{0x14} + word(855) + word(1710) + Bytes{8} + word(0) + triple(3) + Bytes{1, 2, 3};
const Bytes direct = Bytes{0x15} + word(79) + word(0) + Bytes{8} + triple(2) + Bytes{0xF0, 0x0F};

// The tape the tests store: a header and its code, then a headerless block.
Bytes sample_tap() {
    Bytes code(500);
    for (std::size_t k = 0; k < code.size(); ++k) code[k] = static_cast<std::uint8_t>(k * 9);
    return tape_header(3, "loader", 500, 30000, 0) + tape_block(0xFF, code) + tape_block(0xFF, Bytes(100, 0x5A));
}

TEST_F(TzxToTap, TapeconvOfATapGivesTheTapBack) {
    const Bytes tap = sample_tap();
    auto tzx = test::convert_with("tapeconv", "", tap, "tap", "tzx");
    if (!tzx) GTEST_SKIP() << "tapeconv not available";
    // Equality covers the length words, flags and checksums too, not just the contents of the
    // blocks.
    TapeFromTzx t = tzx_to_tap(*tzx);
    ASSERT_EQ(ConvertError::none, t.error) << t.detail;
    EXPECT_EQ(tap, t.tap);
}

TEST_F(TzxToTap, PasmoTzxLoaderHoldsWhatItsTapLoaderHolds) {
    const std::string source = "org 32768\nld a,2\nout (254),a\nret\ndefs 300,7\nend 32768\n";
    const Bytes asm_file(source.begin(), source.end());
    auto tzx = test::convert_with("pasmo", "--tzxbas", asm_file, "asm", "tzx");
    auto tap = test::convert_with("pasmo", "--tapbas", asm_file, "asm", "tap");
    if (!tzx || !tap) GTEST_SKIP() << "pasmo not available";
    TapeFromTzx t = tzx_to_tap(*tzx);
    ASSERT_EQ(ConvertError::none, t.error) << t.detail;
    // Both files come from the same source and differ only in the container, so the converted tape
    // must equal pasmo's own .tap byte for byte.
    EXPECT_EQ(*tap, t.tap);
}

TEST_F(TzxToTap, DataBlocksInOrderAndTheRestPassedOver) {
    const Bytes header = tape_header(3, "screen", 6, 16384, 0);
    const Bytes data = tape_block(0xFF, {1, 2, 3, 4, 5, 6});
    // The flag 0x42 marks neither a header nor ordinary data, yet the block must be carried over
    // like the others.
    const Bytes extra = tape_block(0x42, Bytes(40, 0x11));
    const Bytes tzx = tzx_signature + text(0x30, "made by hand") + text(0x21, "game") + standard(header) + pause +
                      turbo(data) + group_end + Bytes{0x31, 5, 1, 'x'} + turbo(extra);
    TapeFromTzx t = tzx_to_tap(tzx);
    ASSERT_EQ(ConvertError::none, t.error) << t.detail;
    EXPECT_EQ(header + data + extra, t.tap);
}

TEST_F(TzxToTap, BlocksATapCannotCarryRefuseTheTape) {
    const Bytes good = standard(tape_header(3, "x", 1, 0, 0));
    struct Case {
        Bytes block;
        std::string detail;
    };
    // Each refused block comes third after the signature, behind the header and the pause, and is
    // reported as #2. The turbo block differs from an accepted one only in its last byte, of which
    // 5 bits count; a .tap holds whole bytes.
    const Case cases[] = {
        {pure_tone, "#2 (pure tone)"},
        {pulses, "#2 (pulse sequence)"},
        {pure_data, "#2 (pure data)"},
        {direct, "#2 (direct recording)"},
        {turbo(tape_block(0xFF, {1, 2}), 5), "#2 (turbo data ending in a part byte)"},
    };
    for (const Case& c : cases) {
        // The refused block comes after good ones: nothing of the tape is kept.
        TapeFromTzx t = tzx_to_tap(tzx_signature + good + pause + c.block + good);
        EXPECT_EQ(ConvertError::tzx_block, t.error) << c.detail;
        EXPECT_EQ(c.detail, t.detail);
        EXPECT_TRUE(t.tap.empty());
    }
}

TEST_F(TzxToTap, NotATzxIsFaulty) {
    // A .tap starts with a block length, here 19 and 0, where a .tzx has its signature.
    EXPECT_EQ(ConvertError::tzx_faulty, tzx_to_tap(sample_tap()).error);
    EXPECT_EQ(ConvertError::tzx_faulty, tzx_to_tap(Bytes{}).error);
    // A block cut off by the end of the file
    Bytes cut = tzx_signature + standard(sample_tap());
    cut.resize(cut.size() - 10);
    EXPECT_EQ(ConvertError::tzx_faulty, tzx_to_tap(cut).error);
}

}  // namespace
}  // namespace retrodisk::pelmor
