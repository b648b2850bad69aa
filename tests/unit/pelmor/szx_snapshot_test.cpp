/*
 * Checks convert_szx against a second route for the same machine state. A .sna built in memory
 * goes through the snapconv tool, and the resulting .szx must either convert to the same file that
 * convert_sna makes from the .sna, or be refused under the machine name that convert_z80 reports.
 * A test whose first snapconv run yields no file is skipped.
 */
#include "pelmor/szx_snapshot.h"

#include <gtest/gtest.h>

#include "pelmor/sna_snapshot.h"
#include "pelmor/z80_snapshot.h"
#include "support/build_features.h"
#include "unit/pelmor/zx_test_files.h"

namespace retrodisk::pelmor {
namespace {

using test::Bytes;
using ConvertSzx = test::NeedsZxLibrary;

const ZxName base = padded_name("manic");

TEST_F(ConvertSzx, A48KSzxFromSnapconvCarriesTheSna) {
    const Bytes sna = test::make_sna({});
    const Conversion want = convert_sna(sna, base);
    ASSERT_TRUE(want.ok());
    for (const char* options : {"", "-n"}) {  // RAM compressed or not
        auto szx = test::convert_with("snapconv", options, sna, "sna", "szx");
        if (!szx) GTEST_SKIP() << "snapconv not available";
        Conversion c = convert_szx(*szx, base);
        ASSERT_TRUE(c.ok()) << options << " " << static_cast<int>(c.error);
        EXPECT_EQ(want.file.snapshot_sp, c.file.snapshot_sp) << options;
        EXPECT_EQ(want.file.data, c.file.data) << options;
        EXPECT_EQ(base, c.file.name);
        EXPECT_EQ(49152, c.file.file_length);
        EXPECT_EQ(16384, c.file.param1);
    }
}

TEST_F(ConvertSzx, OtherMachinesAndBadFilesAreRefused) {
    auto szx = test::snapconv(test::make_128k_sna(), "sna", "szx");
    if (!szx) GTEST_SKIP() << "snapconv not available";
    Conversion c = convert_szx(*szx, base);
    EXPECT_EQ(ConvertError::not_48k_snapshot, c.error);
    EXPECT_EQ("Pentagon 128K", c.detail);  // what libspectrum takes a 128K .sna for

    EXPECT_EQ(ConvertError::szx_format, convert_szx(test::make_sna({}), base).error);
    // The .szx file header takes 8 bytes, so these 20 keep it whole and the refusal has to come
    // from what follows it.
    Bytes cut(szx->begin(), szx->begin() + 20);
    EXPECT_EQ(ConvertError::szx_format, convert_szx(cut, base).error);
}

TEST_F(ConvertSzx, EachMachineIsNamedAsInItsZ80) {
    auto pentagon = test::snapconv(test::make_128k_sna(), "sna", "szx");
    if (!pentagon) GTEST_SKIP() << "snapconv not available";
    // The machine byte of the .szx header, and snapconv's .z80 of each
    const std::pair<std::uint8_t, const char*> machines[] = {
        {2, "ZX Spectrum 128K"}, {3, "ZX Spectrum +2"}, {4, "ZX Spectrum +2A"}, {5, "ZX Spectrum +3"}};
    for (const auto& [id, name] : machines) {
        Bytes szx = *pentagon;
        // Only the machine byte changes and the RAM blocks stay as they were, so a different name
        // in the detail can only come from this byte.
        szx[6] = id;
        Conversion c = convert_szx(szx, base);
        EXPECT_EQ(ConvertError::not_48k_snapshot, c.error) << name;
        EXPECT_EQ(name, c.detail);
        auto z80 = test::snapconv(szx, "szx", "z80");
        // The first run showed that snapconv works, so a missing file is a failure here and no
        // reason to skip.
        ASSERT_TRUE(z80) << name;
        c = convert_z80(*z80, base);
        EXPECT_EQ(ConvertError::not_48k_snapshot, c.error) << name;
        EXPECT_EQ(name, c.detail);
    }
}

}  // namespace
}  // namespace retrodisk::pelmor
