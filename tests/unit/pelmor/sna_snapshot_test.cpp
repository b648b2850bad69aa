/*
 * Checks the conversion of a 48K .sna snapshot into a code file that holds the whole RAM from
 * 16384. The registers from the snapshot's header are expected in a 22-byte block on the program's
 * own stack, just below the pushed PC, with a two-byte marker under it. The tests cover that
 * layout, the stack positions that leave room for it, and the file sizes accepted.
 */
#include "pelmor/sna_snapshot.h"

#include <gtest/gtest.h>

#include "image/byte_order.h"
#include "unit/pelmor/zx_test_files.h"

namespace retrodisk::pelmor {
namespace {

using test::SnaRegisters;

const ZxName base = padded_name("game");

// data[0] stands for address 16384, so a lower address would wrap round to a huge index.
std::uint16_t word_at(const ConvertedFile& f, std::uint32_t address) { return le16(&f.data[address - 16384]); }

TEST(ConvertSna, RegistersGoIntoTheBlockBelowThePushedPc) {
    SnaRegisters r;
    r.sp = 0x8000;
    const auto sna = test::make_sna(r);
    Conversion c = convert_sna(sna, base);
    ASSERT_TRUE(c.ok());
    const ConvertedFile& f = c.file;
    // The block ends where the stack pointer stood: 32768 - 22 = 32746, and b + 22 is the PC
    // already on the stack.
    const std::uint32_t b = 0x8000 - 22;
    EXPECT_EQ(b, f.snapshot_sp);
    EXPECT_EQ(r.iy, word_at(f, b + 0));
    EXPECT_EQ(r.ix, word_at(f, b + 2));
    EXPECT_EQ(r.hl_alt, word_at(f, b + 4));
    EXPECT_EQ(r.de_alt, word_at(f, b + 6));
    EXPECT_EQ(r.bc_alt, word_at(f, b + 8));
    EXPECT_EQ(r.hl, word_at(f, b + 10));
    EXPECT_EQ(r.de, word_at(f, b + 12));
    EXPECT_EQ(r.bc, word_at(f, b + 14));
    EXPECT_EQ(r.af_alt, word_at(f, b + 16));
    EXPECT_EQ(0xFF, f.data[b + 18 - 16384]);  // interrupts enabled
    EXPECT_EQ(r.i, f.data[b + 19 - 16384]);
    EXPECT_EQ(r.af, word_at(f, b + 20));
    EXPECT_EQ(r.pc, word_at(f, b + 22));
    EXPECT_EQ('L', f.data[b - 2 - 16384]);
    EXPECT_EQ(':', f.data[b - 1 - 16384]);
    // The rest of the RAM image is the file's
    for (std::size_t a = 0; a < 49152; ++a) {
        // Skips the 24 bytes the conversion overwrites, marker and block, at indexes 16360 to
        // 16383. The PC at 16384 is compared again as plain RAM.
        if (a >= b - 2 - 16384 && a < b + 22 - 16384) continue;
        ASSERT_EQ(sna[27 + a], f.data[a]) << a;
    }
    EXPECT_EQ(49152, f.file_length);
    EXPECT_EQ(49152u, f.byte_count);
    EXPECT_EQ(16384, f.param1);
    EXPECT_EQ(3, f.file_type);
    EXPECT_EQ(base, f.name);
}

TEST(ConvertSna, InterruptsDisabledGiveZero) {
    SnaRegisters r;
    r.iff2 = 0;
    Conversion c = convert_sna(test::make_sna(r), base);
    ASSERT_TRUE(c.ok());
    // Found through snapshot_sp, so the check holds for whatever stack pointer the default
    // registers give.
    EXPECT_EQ(0x00, c.file.data[c.file.snapshot_sp + 18 - 16384]);
}

TEST(ConvertSna, StackMustLeaveRoomForBlockAndMarker) {
    struct Case {
        std::uint16_t sp;
        ConvertError error;
    };
    // Marker and block need 24 bytes of RAM below the stack pointer: 16408 - 24 = 16384 just fits,
    // while 16407 would put the marker at 16383, below RAM. At 65534 the pushed PC fills the last
    // two bytes.
    for (Case k : {Case{0, ConvertError::sna_stack}, Case{16000, ConvertError::sna_stack},
                   Case{16400, ConvertError::sna_stack}, Case{16407, ConvertError::sna_stack},
                   Case{16408, ConvertError::none}, Case{65534, ConvertError::none}}) {
        SnaRegisters r;
        r.sp = k.sp;
        auto sna = test::make_sna(r);
        Conversion c = convert_sna(sna, base);
        EXPECT_EQ(k.error, c.error) << k.sp;
        if (k.sp == 16408) {
            EXPECT_EQ(16386, c.file.snapshot_sp);
            EXPECT_EQ('L', c.file.data[0]);
            EXPECT_EQ(':', c.file.data[1]);
        }
    }
}

TEST(ConvertSna, OnlyThe48KSizeIsTaken) {
    const auto sna = test::make_sna({});
    for (std::size_t size : {49178u, 49180u, 131102u, 131104u, 0u}) {
        auto cut = sna;
        cut.resize(size);
        EXPECT_EQ(ConvertError::sna_size, convert_sna(cut, base).error) << size;
    }
    // The two sizes of a 128K .sna are refused by the machine
    for (std::size_t size : {131103u, 147487u}) {
        auto big = sna;
        // The first 49179 bytes are still the valid 48K snapshot and the rest is zeros, so the
        // size alone decides the refusal.
        big.resize(size);
        const Conversion c = convert_sna(big, base);
        EXPECT_EQ(ConvertError::not_48k_snapshot, c.error) << size;
        EXPECT_EQ("ZX Spectrum 128K", c.detail);
    }
}

}  // namespace
}  // namespace retrodisk::pelmor
