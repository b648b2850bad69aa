#include "pelmor/z80_snapshot.h"

#include <gtest/gtest.h>

#include "image/byte_order.h"
#include "pelmor/sna_snapshot.h"
#include "unit/pelmor/zx_test_files.h"

namespace retrodisk::pelmor {
namespace {

using test::Bytes;

const ZxName base = padded_name("jetset");

Bytes expand(const Bytes& in, std::size_t limit, RleResult* result = nullptr) {
    Bytes out(limit, 0xCC);
    RleResult r = expand_z80_rle(in, out);
    if (result) *result = r;
    out.resize(r.produced);
    return out;
}

TEST(ExpandZ80Rle, RunsPairsAndLimits) {
    struct Case {
        Bytes in;
        std::size_t limit;
        Bytes out;
        std::size_t consumed;
    };
    const Case cases[] = {
        {{0xED, 0xED, 0x05, 0x41}, 100, Bytes(5, 0x41), 4},
        {{0xED, 0x12}, 100, {0xED, 0x12}, 2},
        {{0xED, 0xED, 0x00, 0x41, 0x07}, 100, {0x07}, 5},        // a run of 0 writes nothing
        {{0x01, 0xED, 0xED, 0x05, 0x41, 0x02}, 3, {0x01, 0x41, 0x41}, 5},  // a run cut at the limit
        {{0x01, 0xED, 0x12}, 2, {0x01, 0xED}, 3},                 // a pair cut at the limit
        {{0x01, 0x02, 0x03}, 2, {0x01, 0x02}, 2},                 // stops at the limit
        {{0x01, 0xED, 0xED, 0x05}, 100, {0x01}, 1},               // a run cut by the end of input
        {{0x01, 0xED}, 100, {0x01, 0xED}, 2},                     // a lone ED at the end
    };
    for (const Case& c : cases) {
        RleResult r;
        EXPECT_EQ(c.out, expand(c.in, c.limit, &r));
        EXPECT_EQ(c.consumed, r.consumed);
    }
}

// The RAM pages of a .z80 of version 2 or 3, in file order: (page, data).
std::vector<std::pair<int, Bytes>> pages_of(const Bytes& z80) {
    std::vector<std::pair<int, Bytes>> pages;
    std::size_t at = 32 + le16(&z80[30]);
    while (at + 3 <= z80.size()) {
        std::size_t length = le16(&z80[at]);
        pages.emplace_back(z80[at + 2], Bytes(z80.begin() + static_cast<std::ptrdiff_t>(at + 3),
                                               z80.begin() + static_cast<std::ptrdiff_t>(at + 3 + length)));
        at += 3 + length;
    }
    return pages;
}

// The v3 file snapconv writes from a test .sna.
std::optional<Bytes> z80_from_sna(const Bytes& sna) {
    auto z80 = test::snapconv(sna, "sna", "z80");
    if (z80 && (z80->size() < 34 || le16(&(*z80)[6]) != 0 || (*z80)[30] != 54)) return std::nullopt;
    return z80;
}

TEST(ConvertZ80, Version3FromSnapconvMatchesTheSnaItCameFrom) {
    const Bytes sna = test::make_sna({});
    auto z80 = z80_from_sna(sna);
    if (!z80) GTEST_SKIP() << "snapconv not available";
    Conversion from_z80 = convert_z80(*z80, base);
    Conversion from_sna = convert_sna(sna, base);
    ASSERT_TRUE(from_z80.ok()) << static_cast<int>(from_z80.error);
    ASSERT_TRUE(from_sna.ok());
    // snapconv pops the PC off the stack, so both blocks sit at the same place
    // and hold the same registers, PC included.
    EXPECT_EQ(from_sna.file.snapshot_sp, from_z80.file.snapshot_sp);
    EXPECT_EQ(from_sna.file.data, from_z80.file.data);
    EXPECT_EQ(49152, from_z80.file.file_length);
    EXPECT_EQ(16384, from_z80.file.param1);
    EXPECT_EQ(base, from_z80.file.name);
}

TEST(ConvertZ80, Version2AndVersion1CarryTheSameSnapshot) {
    const Bytes sna = test::make_sna({});
    auto v3 = z80_from_sna(sna);
    if (!v3) GTEST_SKIP() << "snapconv not available";
    const Conversion want = convert_z80(*v3, base);
    ASSERT_TRUE(want.ok());

    // Version 2: the same pages behind a 23-byte additional header
    Bytes v2(v3->begin(), v3->begin() + 55);
    v2[30] = 23;
    v2.insert(v2.end(), v3->begin() + 86, v3->end());
    Conversion c2 = convert_z80(v2, base);
    ASSERT_TRUE(c2.ok());
    EXPECT_EQ(want.file.data, c2.file.data);

    // Version 1, compressed: pages 8, 4, 5 in address order after a 30-byte header
    Bytes v1(v3->begin(), v3->begin() + 30);
    v1[6] = (*v3)[32];
    v1[7] = (*v3)[33];
    v1[12] |= 0x20;
    for (int page : {8, 4, 5})
        for (const auto& [number, data] : pages_of(*v3))
            if (number == page) v1.insert(v1.end(), data.begin(), data.end());
    v1.insert(v1.end(), {0x00, 0xED, 0xED, 0x00});
    Conversion c1 = convert_z80(v1, base);
    ASSERT_TRUE(c1.ok());
    EXPECT_EQ(want.file.data, c1.file.data);
    EXPECT_EQ(want.file.snapshot_sp, c1.file.snapshot_sp);
}

// A version 1 header with the given PC and SP, uncompressed unless flagged.
Bytes v1_header(std::uint16_t pc, std::uint16_t sp, bool compressed = false) {
    Bytes h(30);
    h[0] = 0xA1;  // A
    h[1] = 0xF1;  // F
    put_le16(&h[2], 0xBC01);
    put_le16(&h[4], 0x4811);
    put_le16(&h[6], pc);
    put_le16(&h[8], sp);
    h[10] = 0x3F;
    h[12] = compressed ? 0x20 : 0x00;
    put_le16(&h[13], 0xDE22);
    put_le16(&h[15], 0xBC33);
    put_le16(&h[17], 0xDE44);
    put_le16(&h[19], 0x4855);
    h[21] = 0xA2;  // A'
    h[22] = 0xF2;  // F'
    put_le16(&h[23], 0x1166);
    put_le16(&h[25], 0x1177);
    h[27] = 1;
    return h;
}

TEST(ConvertZ80, Version1HeaderFieldsMapIntoTheBlock) {
    Bytes z80 = v1_header(0x8000, 0x9000);  // PC with low byte 0 is still version 1
    z80.resize(30 + 49152, 0x11);
    Conversion c = convert_z80(z80, base);
    ASSERT_TRUE(c.ok());
    const std::size_t b = 0x9000 - 24;
    EXPECT_EQ(b, c.file.snapshot_sp);
    const std::uint8_t* block = &c.file.data[b - 16384];
    const Bytes want = {0x66, 0x11, 0x77, 0x11, 0x55, 0x48, 0x44, 0xDE, 0x33, 0xBC, 0x11, 0x48,
                        0x22, 0xDE, 0x01, 0xBC, 0xF2, 0xA2, 0xFF, 0x3F, 0xF1, 0xA1, 0x00, 0x80};
    EXPECT_EQ(want, Bytes(block, block + 24));
    EXPECT_EQ('L', block[-2]);
    EXPECT_EQ(':', block[-1]);
    EXPECT_EQ(0x11, c.file.data[0]);
    EXPECT_EQ(0x11, c.file.data[49151]);
}

TEST(ConvertZ80, Version1WithoutAWholeRamImageIsRefused) {
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        Bytes z80 = v1_header(0x8000, 0x9000, compressed);
        z80.insert(z80.end(), {0x12, 0xED, 0xED, 0x03, 0x34});
        EXPECT_EQ(ConvertError::z80_format, convert_z80(z80, base).error);
        // One byte short of 48K, and exactly 48K
        Bytes whole = v1_header(0x8000, 0x9000, compressed);
        if (compressed) {
            // 192 runs of 255 bytes and one of 191: 49151 bytes
            for (int run = 0; run < 192; ++run) whole.insert(whole.end(), {0xED, 0xED, 0xFF, 0x11});
            whole.insert(whole.end(), {0xED, 0xED, 0xBF, 0x11});
            EXPECT_EQ(ConvertError::z80_format, convert_z80(whole, base).error);
            whole[whole.size() - 2] = 0xC0;
        } else {
            whole.resize(30 + 49151, 0x11);
            EXPECT_EQ(ConvertError::z80_format, convert_z80(whole, base).error);
            whole.push_back(0x11);
        }
        EXPECT_TRUE(convert_z80(whole, base).ok());
    }
    // 41 bytes of text with the name of a snapshot
    const std::string text = "Jet Set Willy - see the manual for keys.\n";
    ASSERT_EQ(41u, text.size());
    EXPECT_EQ(ConvertError::z80_format, convert_z80(Bytes(text.begin(), text.end()), base).error);
}

TEST(ConvertZ80, StackLimitsAndBadFiles) {
    auto with_sp = [](std::uint16_t sp) {
        Bytes z80 = v1_header(0x8000, sp);
        z80.resize(30 + 49152);
        return z80;
    };
    EXPECT_EQ(ConvertError::z80_stack, convert_z80(with_sp(16409), base).error);
    EXPECT_EQ(ConvertError::z80_stack, convert_z80(with_sp(0), base).error);
    Conversion ok = convert_z80(with_sp(16410), base);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(16386, ok.file.snapshot_sp);
    EXPECT_EQ('L', ok.file.data[0]);

    Bytes too_long = with_sp(0x9000);
    too_long.resize(max_z80_size + 1);
    EXPECT_EQ(ConvertError::z80_too_long, convert_z80(too_long, base).error);
    Bytes just_fits = too_long;
    just_fits.resize(max_z80_size);
    EXPECT_TRUE(convert_z80(just_fits, base).ok());

    EXPECT_EQ(ConvertError::z80_format, convert_z80(Bytes(29, 1), base).error);
}

// A version 2/3 file: header with additional length, then (length, page, data) blocks.
Bytes paged(std::uint8_t extra, const std::vector<std::pair<int, Bytes>>& pages) {
    Bytes z80 = v1_header(0, 0x9000);
    z80.resize(32 + extra);
    z80[30] = extra;
    put_le16(&z80[32], 0x4321);
    for (const auto& [page, data] : pages) {
        z80.push_back(static_cast<std::uint8_t>(data.size()));
        z80.push_back(static_cast<std::uint8_t>(data.size() >> 8));
        z80.push_back(static_cast<std::uint8_t>(page));
        z80.insert(z80.end(), data.begin(), data.end());
    }
    return z80;
}

TEST(ConvertZ80, PagesOfVersion2And3) {
    // 64 runs of 255 and one of 64: a page of 16384 bytes
    auto page_of = [](std::uint8_t value) {
        Bytes data;
        for (int run = 0; run < 64; ++run) data.insert(data.end(), {0xED, 0xED, 0xFF, value});
        data.insert(data.end(), {0xED, 0xED, 0x40, value});
        return data;
    };
    const Bytes fill_a = page_of(0xAA);
    const Bytes fill_b = page_of(0xBB);

    const Bytes fill_c = page_of(0xCC);

    Conversion c = convert_z80(paged(54, {{5, fill_a}, {0, fill_b}, {8, fill_b}, {4, fill_c}}), base);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(0xBB, c.file.data[0]);       // page 8 at 16384
    EXPECT_EQ(0xBB, c.file.data[16383]);
    EXPECT_EQ(0xCC, c.file.data[16384]);   // page 4 at 32768
    EXPECT_EQ(0xAA, c.file.data[32768]);   // page 5 at 49152
    EXPECT_EQ(0x4321, le16(&c.file.data[c.file.snapshot_sp + 22 - 16384]));  // PC from byte 32

    // Pages 8 and 5, then the page under test
    auto with = [&](std::uint8_t extra, int page, const Bytes& data) {
        return paged(extra, {{8, fill_a}, {5, fill_a}, {page, data}});
    };
    EXPECT_TRUE(convert_z80(with(23, 4, fill_a), base).ok());
    EXPECT_TRUE(convert_z80(with(55, 4, fill_a), base).ok());
    EXPECT_EQ(ConvertError::z80_unknown_header, convert_z80(with(56, 4, fill_a), base).error);

    // A page whose data decodes to 16384 bytes before its length is used up
    Bytes long_page = fill_a;
    long_page.push_back(0);
    EXPECT_EQ(ConvertError::z80_format, convert_z80(with(54, 4, long_page), base).error);
    // A page cut off by the end of the file, with or without its length cut too
    Bytes cut = with(54, 4, fill_a);
    cut.resize(cut.size() - 1);
    EXPECT_EQ(ConvertError::z80_format, convert_z80(cut, base).error);
    EXPECT_EQ(ConvertError::z80_format, convert_z80(with(54, 4, Bytes{1, 2, 3}), base).error);
    // A block header cut off
    Bytes cut_header = with(54, 4, fill_a);
    cut_header.push_back(0x10);
    EXPECT_EQ(ConvertError::z80_format, convert_z80(cut_header, base).error);
    // A page of the 48K RAM missing: the file ends at a page's end
    EXPECT_EQ(ConvertError::z80_format, convert_z80(paged(54, {{8, fill_a}, {5, fill_a}}), base).error);
    EXPECT_EQ(ConvertError::z80_format, convert_z80(paged(54, {{8, fill_a}, {0, fill_a}, {5, fill_a}}), base).error);
    // A 16K snapshot holds page 8 only
    Bytes only_8 = paged(54, {{8, fill_a}});
    only_8[37] = 0x80;
    EXPECT_TRUE(convert_z80(only_8, base).ok());
    // Pages the 48K image does not hold are skipped whole, whatever they hold
    EXPECT_TRUE(convert_z80(paged(54, {{0, Bytes{1, 2, 3}}, {8, fill_a}, {4, fill_a}, {5, fill_a}}), base).ok());
}

TEST(ConvertZ80, Snapshots128KFromSnapconvAreRefusedByName) {
    auto z80 = test::snapconv(test::make_128k_sna(), "sna", "z80");
    if (!z80) GTEST_SKIP() << "snapconv not available";
    // Small enough to pass every size limit, and with pages 8, 4 and 5 that a
    // 48K reading would take for RAM.
    ASSERT_EQ(55, (*z80)[30]);
    Conversion c = convert_z80(*z80, base);
    EXPECT_EQ(ConvertError::not_48k_snapshot, c.error);
    EXPECT_EQ("Pentagon 128K", c.detail);  // what libspectrum takes a 128K .sna for
    // The same behind the 54-byte header of version 3
    Bytes v3 = *z80;
    v3.erase(v3.begin() + 86);
    v3[30] = 54;
    EXPECT_EQ(ConvertError::not_48k_snapshot, convert_z80(v3, base).error);
    // Uncompressed, it is longer than any 48K snapshot: still refused by name
    auto plain = test::convert_with("snapconv", "-n", test::make_128k_sna(), "sna", "z80");
    ASSERT_TRUE(plain);
    ASSERT_GT(plain->size(), max_z80_size);
    c = convert_z80(Bytes(plain->begin(), plain->begin() + max_z80_size + 1), base);
    EXPECT_EQ(ConvertError::not_48k_snapshot, c.error);
    EXPECT_EQ("Pentagon 128K", c.detail);
}

TEST(ConvertZ80, HardwareModeIsReadByHeaderVersion) {
    struct Case {
        std::uint8_t extra;  // additional header length
        std::uint8_t mode;
        bool modified;
        const char* refused_as;  // nullptr: taken
    };
    const Case cases[] = {
        {23, 0, false, nullptr},  {23, 1, false, nullptr},  // 48K, with Interface 1
        {54, 0, false, nullptr},  {54, 1, false, nullptr},  {55, 3, false, nullptr},  // 3 is 48K + M.G.T. in version 3
        {54, 0, true, nullptr},                                                     // 16K
        {23, 3, false, "ZX Spectrum 128K"},  {23, 4, false, "ZX Spectrum 128K"},  // 3 is 128K in version 2
        {23, 3, true, "ZX Spectrum +2"},     {54, 4, false, "ZX Spectrum 128K"},
        {55, 6, false, "ZX Spectrum 128K"},  {54, 4, true, "ZX Spectrum +2"},
        {54, 7, false, "ZX Spectrum +3"},    {55, 7, true, "ZX Spectrum +2A"},
        {54, 9, false, "Pentagon 128K"},     {54, 10, false, "Scorpion ZS 256"},
        {54, 12, false, "ZX Spectrum +2"},   {54, 13, false, "ZX Spectrum +2A"},
        {23, 2, false, "ZX Spectrum 48K with SamRam"},
        {54, 14, false, nullptr},            {55, 14, true, nullptr},  // Timex TC2048: 48K of RAM
        {54, 15, false, "Timex TC2068"},     {54, 128, false, "Timex TS2068"},
        {23, 7, false, "unknown machine, hardware mode 7"},
    };
    const Bytes page(16384, 0x3C);
    for (const Case& k : cases) {
        Bytes z80 = v1_header(0, 0x9000);
        z80.resize(32 + k.extra);
        z80[30] = k.extra;
        put_le16(&z80[32], 0x8000);
        z80[34] = k.mode;
        z80[37] = k.modified ? 0x80 : 0x00;
        for (int number : {8, 4, 5}) {
            z80.insert(z80.end(), {0xFF, 0xFF, static_cast<std::uint8_t>(number)});
            z80.insert(z80.end(), page.begin(), page.end());
        }
        const Conversion c = convert_z80(z80, base);
        const std::string label = std::to_string(k.extra) + "/" + std::to_string(k.mode);
        if (k.refused_as) {
            EXPECT_EQ(ConvertError::not_48k_snapshot, c.error) << label;
            EXPECT_EQ(k.refused_as, c.detail) << label;
        } else {
            EXPECT_TRUE(c.ok()) << label << " " << static_cast<int>(c.error);
        }
    }
}

TEST(ConvertZ80, EveryFlavourSnapconvWritesFor48KCarriesTheSna) {
    const Bytes sna = test::make_sna({});
    const Conversion want = convert_sna(sna, base);
    ASSERT_TRUE(want.ok());
    // Default, all pages compressed, all stored as they are
    for (const char* options : {"", "-c", "-n"}) {
        auto z80 = test::convert_with("snapconv", options, sna, "sna", "z80");
        if (!z80) GTEST_SKIP() << "snapconv not available";
        ASSERT_LE(z80->size(), max_z80_size) << options;
        Conversion c = convert_z80(*z80, base);
        ASSERT_TRUE(c.ok()) << options << " " << static_cast<int>(c.error);
        EXPECT_EQ(want.file.snapshot_sp, c.file.snapshot_sp) << options;
        EXPECT_EQ(want.file.data, c.file.data) << options;

        // The same with the 55-byte header that also keeps port 1FFD
        Bytes v3 = *z80;
        v3.insert(v3.begin() + 86, 0x00);
        v3[30] = 55;
        c = convert_z80(v3, base);
        ASSERT_TRUE(c.ok()) << options;
        EXPECT_EQ(want.file.data, c.file.data) << options;
    }
    // Uncompressed behind the 54-byte header: one byte short of the longest 48K file
    auto plain = test::convert_with("snapconv", "-n", sna, "sna", "z80");
    ASSERT_TRUE(plain);
    EXPECT_EQ(max_z80_size - 1, plain->size());
}

TEST(ConvertZ80, UncompressedPages) {
    Bytes raw(16384);
    for (std::size_t k = 0; k < raw.size(); ++k) raw[k] = static_cast<std::uint8_t>(k * 7 + (k >> 8));
    raw[100] = 0xED;  // stored pages are not expanded
    raw[101] = 0xED;
    auto file_of = [&](std::size_t keep) {
        Bytes z80 = v1_header(0, 0xF000);  // the register block goes into page 5
        z80.resize(32 + 54);
        z80[30] = 54;
        put_le16(&z80[32], 0x8000);
        for (int number : {4, 8, 5}) {
            z80.insert(z80.end(), {0xFF, 0xFF, static_cast<std::uint8_t>(number)});
            z80.insert(z80.end(), raw.begin(), raw.end());
        }
        z80.resize(keep ? keep : z80.size());
        return z80;
    };
    Conversion c = convert_z80(file_of(0), base);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), c.file.data.begin()));          // page 8
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), c.file.data.begin() + 16384));  // page 4
    // A stored page cut off by the end of the file
    EXPECT_EQ(ConvertError::z80_format, convert_z80(file_of(86 + 2 * (3 + 16384) - 1), base).error);
}

}  // namespace
}  // namespace retrodisk::pelmor
