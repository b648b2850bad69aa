/*
 * Checks how the contents of a drive's sector 0 or of an image are named, and what that does to
 * ProgramState. Several sector builders take a Sector and return a changed copy, so they nest:
 * with_mbr(gemdos()) carries both marks and shows which one wins. recognize_drive_sector judges
 * 512 bytes as a drive delivers them; open_image_file first finds the data behind a header and
 * sets sector count, geometry and header_offset. The Recognition that comes back holds the text
 * and the suggested format buttons.
 */
#include "image/recognition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/byte_swap.h"
#include "image/hdf_header.h"
#include "support/temp_dir.h"

namespace retrodisk::image {
namespace {

using Sector = std::vector<std::uint8_t>;

void put(Sector& s, std::size_t at, const char* text) { std::memcpy(s.data() + at, text, std::strlen(text)); }

// The id is one byte into the entry at 0x1C6, so it starts at an odd offset, and swapping tears
// the G away from the other two letters.
Sector gemdos() { Sector s(512); put(s, 0x1C7, "GEM"); return s; }
Sector with_mbr(Sector s) { s[0x1FE] = 0x55; s[0x1FF] = 0xAA; return s; }
Sector with_media(Sector s) { s[0x15] = 0xF8; return s; }
// A FAT boot sector's parameter block: jump, 512 bytes per sector, 4 per cluster,
// 1 reserved sector, 2 FATs, media 0xF8.
Sector with_boot_sector(Sector s) {
    s[0] = 0xEB; s[1] = 0x3C; s[2] = 0x90;
    s[0x0C] = 2; s[0x0D] = 4; s[0x0E] = 1; s[0x10] = 2;
    return with_media(s);
}
Sector swapped(const Sector& s) { Sector out(s.size()); swap_words(s.data(), out.data(), s.size()); return out; }
// With spread, the sector looks as an 8-bit disk's does through 16-bit access: byte n moves to 2n,
// so the fields at 32 to 35 move to 64 to 70. Cylinders are low byte first, 0xE8 + 0x03 * 256 =
// 1000.
Sector plusidedos(bool spread) {
    Sector s(512);
    const char* name = "PLUSIDEDOS      ";
    for (int i = 0; i < 16; ++i) s[static_cast<std::size_t>(spread ? 2 * i : i)] = static_cast<std::uint8_t>(name[i]);
    std::size_t f = spread ? 2 : 1;
    s[32 * f] = 0xE8; s[33 * f] = 0x03; s[34 * f] = 16; s[35 * f] = 63;  // 1000 cylinders
    return s;
}
Sector pelmor_16bit(bool big) {
    Sector s(512);
    s[0] = 'A'; s[12] = 'B'; s[24] = 'C';
    if (big) { s[0x1C0] = 'B'; s[0x1C2] = 'S'; }
    return s;
}
// Spread over a drive sector, A, B and C land at 0, 12 and 24 as in pelmor_16bit, and so do B and
// S at 0x1C0 and 0x1C2. J and R, at 0x1BC and 0x1BE, are then the difference left to tell 8-bit
// from 16-bit.
Sector pelmor_8bit_stored(bool big) {  // the 256-byte medium sector as an 8-bit disk holds it
    Sector s(256);
    s[0] = 'A'; s[6] = 'B'; s[12] = 'C'; s[0xDE] = 'J'; s[0xDF] = 'R';
    if (big) { s[0xE0] = 'B'; s[0xE1] = 'S'; }
    return s;
}
Sector spread_over_drive(const Sector& half) {  // low-byte access: byte i at 2i
    Sector s(512);
    expand_halved(half.data(), s.data(), 256);
    return s;
}

struct DriveCase {
    const char* name;
    Sector sector;
    const char* holds;
    std::int32_t type;
    bool swapped;
    bool hdf256;
};

TEST(DriveRecognition, Table) {
    // Cases with two marks fix the precedence: a full boot sector beats the 0x55 0xAA signature,
    // and that beats the GEM entry.
    const DriveCase cases[] = {
        {"empty", Sector(512), " ", medium_unknown, false, false},
        {"gemdos", gemdos(), "GemDos", medium_atari, false, false},
        {"gemdos swapped", swapped(gemdos()), "GemDos SW", medium_atari, true, false},
        {"mbr beats gemdos", with_mbr(gemdos()), "DOS mbr", medium_pc_mbr, false, false},
        {"boot sector ends", with_mbr(with_boot_sector(gemdos())), "FAT16 part.", medium_fat_boot, false, false},
        {"bare media byte is no boot sector", with_mbr(with_media(gemdos())), "DOS mbr", medium_pc_mbr, false, false},
        {"plusidedos", plusidedos(false), "PLUSIDEDOS      ", medium_unknown, false, false},
        {"plusidedos 8-bit", plusidedos(true), "PLUSIDEDOS 256 byte sect", medium_unknown, false, true},
        {"pelmor", pelmor_16bit(false), "Pelmor DoS", medium_pelmor, false, false},
        {"pelmor big", pelmor_16bit(true), "Pelmor DoS BigSect.", medium_pelmor, false, false},
        {"pelmor 8-bit big", spread_over_drive(pelmor_8bit_stored(true)), "Pelmor DoS 8-bit BigSect.", medium_pelmor, false, true},
    };
    for (const auto& c : cases) {
        // A fresh state per case, so that a type or swap flag from the case before cannot pass for
        // a result.
        ProgramState state;
        Recognition r = recognize_drive_sector(state, c.sector.data());
        EXPECT_EQ(c.holds, r.holds) << c.name;
        EXPECT_EQ(c.type, state.medium_type) << c.name;
        EXPECT_EQ(c.swapped, state.medium_swapped) << c.name;
        EXPECT_EQ(c.hdf256, r.buttons.hdf256.value_or(false)) << c.name;
    }
}

TEST(DriveRecognition, SwappedIdBytesAsStored) {
    Sector s(512);
    // Swapping the pairs gives 0, G, E, M: the id is back at 0x1C7. The flag byte is 0 here, so
    // the id alone is enough.
    s[0x1C6] = 'G'; s[0x1C7] = 0; s[0x1C8] = 'M'; s[0x1C9] = 'E';
    ProgramState state;
    EXPECT_EQ("GemDos SW", recognize_drive_sector(state, s.data()).holds);
    EXPECT_TRUE(state.medium_swapped);
}

TEST(DriveRecognition, PlusidedosGeometryStaysUnderBootRecord) {
    ProgramState state;
    // The signature decides the name, yet the geometry from the PLUSIDEDOS sector still reaches
    // the state.
    Recognition r = recognize_drive_sector(state, with_mbr(plusidedos(false)).data());
    EXPECT_EQ("DOS mbr", r.holds);
    EXPECT_EQ(63, state.sectors_per_track);
    EXPECT_EQ(16, state.heads);
    EXPECT_EQ(1000, state.cylinders);
}

class ImageRecognition : public ::testing::Test {
protected:
    test::TempDir dir;
    // The total counts the header too and is reached by padding with zeros; a smaller total cuts
    // nothing off. Formats other than raw get a header for 32 sectors per track, 8 heads and 10
    // cylinders.
    std::string write(const std::string& name, const Sector& first, std::size_t total, ImageFormat format) {
        Sector bytes;
        if (format != raw) {
            HdfHeader h = fill_hdf_header(format, 32, 8, 10);
            bytes.assign(h.begin(), h.end());
        }
        bytes.insert(bytes.end(), first.begin(), first.end());
        if (bytes.size() < total) bytes.resize(total);
        std::string path = dir.file(name);
        test::write_file(path, bytes);
        return path;
    }
};

TEST_F(ImageRecognition, RawMegabyteGeometry) {
    ProgramState state;
    auto opened = open_image_file(state, write("disk.img", gemdos(), 1048576, raw));
    ASSERT_TRUE(opened.opened);
    EXPECT_EQ("GemDos", opened.recognition.holds);
    EXPECT_EQ(medium_atari, state.medium_type);
    EXPECT_EQ(image_file, state.drive_number);
    EXPECT_EQ(2048u, state.medium_sectors);
    EXPECT_EQ(8, state.heads);
    EXPECT_EQ(32, state.sectors_per_track);
    // 2048 / (8 * 32) = 8 cylinders; a raw image has no header to take them from.
    EXPECT_EQ(8, state.cylinders);
    EXPECT_EQ(0, state.header_offset);
}

TEST_F(ImageRecognition, HdfOfAtariDiskIsGemdosAfterTheHeader) {
    for (ImageFormat format : {hdf, hdf256}) {
        ProgramState state;
        state.image_format = format;
        auto opened = open_image_file(state, write("disk.hdf", swapped(gemdos()), 128 + 512 * 20, format));
        EXPECT_EQ("GemDos SW", opened.recognition.holds);
        EXPECT_EQ(medium_atari, state.medium_type);
        EXPECT_TRUE(state.medium_swapped);
        EXPECT_EQ(128, state.header_offset);
        // Taken from the header, not worked out from the 20 * 512 data bytes.
        EXPECT_EQ(10, state.cylinders);
    }
}

TEST_F(ImageRecognition, HalvedFlagSwitchesToHdf256) {
    ProgramState state;
    // The state says hdf, but byte 8 of the header says halved, and the header wins: 1000 sectors
    // of 256 bytes.
    state.image_format = hdf;
    std::string path = write("x.hdf", Sector(512), 128 + 1000 * 256, hdf256);
    auto opened = open_image_file(state, path);
    EXPECT_EQ(" ", opened.recognition.holds);
    EXPECT_EQ(1000u, state.medium_sectors);
    // Both defaults are the wrong answer, so a button left unset fails the test.
    EXPECT_TRUE(opened.recognition.buttons.hdf256.value_or(false));
    EXPECT_FALSE(opened.recognition.buttons.hdf.value_or(true));
}

TEST_F(ImageRecognition, FileTestsInOrder) {
    struct Case { const char* name; Sector first; ImageFormat format; const char* holds; std::int32_t type; };
    Sector pelmor8 = pelmor_8bit_stored(false);
    pelmor8.resize(512);
    const Case cases[] = {
        {"plusidedos raw", plusidedos(false), raw, "PLUSIDEDOS      ", medium_unknown},
        {"fat16 over gemdos", with_boot_sector(gemdos()), raw, "FAT16 part.", medium_fat_boot},
        {"bare media byte over gemdos", with_media(gemdos()), raw, "GemDos", medium_atari},
        {"mbr over gemdos", with_mbr(gemdos()), raw, "DOS mbr", medium_pc_mbr},
        {"pelmor 16-bit", pelmor_16bit(true), hdf, "Pelmor DoS 16-bit BigSect.", medium_pelmor},
        {"pelmor 8-bit", pelmor8, hdf256, "Pelmor DoS 8-bit", medium_pelmor},
        {"nothing", Sector(512), raw, " ", medium_unknown},
    };
    for (const auto& c : cases) {
        ProgramState state;
        state.image_format = c.format;
        auto opened = open_image_file(state, write("t.img", c.first, 128 + 4096, c.format));
        EXPECT_EQ(c.holds, opened.recognition.holds) << c.name;
        EXPECT_EQ(c.type, state.medium_type) << c.name;
    }
}

TEST_F(ImageRecognition, RevisionHeaderPlacesSectorZeroFarIntoTheFile) {
    // Data offsets up to 64 KiB are honoured without reading past the buffer.
    for (std::uint16_t offset : {std::uint16_t{1024}, std::uint16_t{0x8000}, std::uint16_t{0xFFFF}}) {
        HdfHeader h = fill_hdf_header(hdf, 32, 8, 10);
        h[7] = 0x11;
        h[9] = static_cast<std::uint8_t>(offset & 0xFF);
        h[10] = static_cast<std::uint8_t>(offset >> 8);
        Sector bytes(h.begin(), h.end());
        // Pads with zeros up to the data offset; the offsets used are above 128, so the header is
        // not cut.
        bytes.resize(offset);
        Sector first = pelmor_16bit(false);
        bytes.insert(bytes.end(), first.begin(), first.end());
        std::string path = dir.file("far.hdf");
        test::write_file(path, bytes);
        ProgramState state;
        state.image_format = hdf;
        auto opened = open_image_file(state, path);
        EXPECT_EQ("Pelmor DoS 16-bit", opened.recognition.holds) << offset;
        // 0xFFFF does not fit a signed 16-bit value: it must come back as 65535, not -1.
        EXPECT_EQ(offset, state.header_offset);
        EXPECT_EQ(1u, state.medium_sectors);
    }
}

TEST_F(ImageRecognition, ShortFileReadsZerosBeyondItsEnd) {
    ProgramState state;
    // A long earlier file must leave nothing behind for a short one.
    open_image_file(state, write("long.img", with_mbr(gemdos()), 4096, raw));
    // 100 bytes are no whole sector, so the count is 0, and the 0x55 0xAA at 0x1FE of the earlier
    // file must not show through.
    Sector tiny(100);
    auto opened = open_image_file(state, write("tiny.img", tiny, 100, raw));
    EXPECT_EQ(" ", opened.recognition.holds);
    EXPECT_EQ(0u, state.medium_sectors);
}

TEST_F(ImageRecognition, MissingFileIsNotOpenedAndStateStays) {
    ProgramState state;
    state.drive_number = 3;
    // A failed open must not switch the selection to image_file.
    EXPECT_FALSE(open_image_file(state, dir.file("none.img")).opened);
    EXPECT_EQ(3, state.drive_number);
}

TEST(NameTail, LastTwentyFiveCharacters) {
    EXPECT_EQ("abcdefghijklmnopqrstuvwxy", name_tail("abcdefghijklmnopqrstuvwxy"));
    // 30 characters lose their first 5; exactly 25 stay as they are.
    EXPECT_EQ("fghijklmnopqrstuvwxyz1234", name_tail("abcdefghijklmnopqrstuvwxyz1234"));
}

}  // namespace
}  // namespace retrodisk::image
