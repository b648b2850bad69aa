/*
 * Checks how the raw bytes of the area table, the catalogue header and the catalogue entries turn
 * into numbers, places and lines of text. The inputs are tables and headers filled by hand, so no
 * disk is opened. Image format and sector factor come from state_for(), because together they
 * decide the unit size on which places and kilobyte figures rest.
 */
#include "pelmor/pelmor_format.h"

#include <gtest/gtest.h>

#include "pelmor/pelmor_texts.h"

namespace retrodisk::pelmor {
namespace {

// The other fields keep their defaults, so a test that needs a geometry sets it afterwards.
image::ProgramState state_for(image::ImageFormat format, std::int32_t factor) {
    image::ProgramState state;
    state.image_format = format;
    state.sector_factor = factor;
    return state;
}

TEST(AreaLetters, ConvertBothWays) {
    struct Case { char letter; int area; };
    // A to Z are areas 0 to 25 and the digits follow as 26 to 35. Lower case is not folded here,
    // and the characters just outside the two ranges give -1.
    for (Case c : {Case{'A', 0}, {'Z', 25}, {'0', 26}, {'1', 27}, {'9', 35}, {'a', -1}, {'@', -1}, {'/', -1}, {':', -1}}) {
        EXPECT_EQ(c.area, area_index(c.letter)) << c.letter;
        if (c.area >= 0) {
            EXPECT_EQ(c.letter, area_letter(c.area));
        }
    }
    EXPECT_EQ('?', area_letter(36));
    EXPECT_EQ('?', area_letter(-1));
}

TEST(AreaTableFields, EntriesAtTheLayoutsSpacing) {
    AreaTable table;
    table.entry_spacing = 6;
    // Entry 27 at a spacing of 6 begins at byte 162.
    std::uint8_t* e = table.sector.data() + 27 * 6;
    e[0] = '1';
    e[1] = 0x34, e[2] = 0x12;  // start_cylinder
    e[3] = 9;                  // cat_sectors
    e[4] = 0xFF, e[5] = 0xFF;  // area_units
    AreaEntry entry = area_entry(table, 27);
    EXPECT_EQ('1', entry.letter);
    EXPECT_EQ(0x1234, entry.start_cylinder);
    EXPECT_EQ(9, entry.cat_sectors);
    EXPECT_EQ(65535, entry.area_units);
    // At a spacing of 12 the same entry would begin at byte 324, which is still zero, so the
    // letter comes out as 0.
    table.entry_spacing = 12;
    EXPECT_EQ(0, area_entry(table, 27).letter);
    EXPECT_EQ(0, area_entry(table, 36).area_units);  // no area 36
}

// The marker is the letters B and S, side by side for hdf256 and two bytes apart for raw and hdf.
// The factor brings a sector to 1024 bytes: 4 * 256 or 2 * 512.
TEST(SectorFactor, FromTheBigSectorMarkerOfTheLayout) {
    struct Case { image::ImageFormat format; std::size_t b, s; std::int32_t factor; };
    for (Case c : {Case{image::hdf256, 0xE0, 0xE1, 4}, {image::raw, 0x1C0, 0x1C2, 2}, {image::hdf, 0x1C0, 0x1C2, 2},
                   // the other layout's marker means nothing
                   {image::hdf256, 0x1C0, 0x1C2, 1}, {image::raw, 0xE0, 0xE1, 1},
                   // both letters are needed
                   {image::raw, 0x1C0, 0x1C1, 1}}) {
        AreaTable table;
        table.sector[c.b] = 'B';
        table.sector[c.s] = 'S';
        EXPECT_EQ(c.factor, sector_factor_of(table, state_for(c.format, 1))) << c.format << ' ' << c.b;
    }
    // A table without a marker gives factor 1.
    EXPECT_EQ(1, sector_factor_of(AreaTable{}, state_for(image::hdf256, 1)));
}

TEST(AreaPlace, CylinderTimesTheCurrentGeometry) {
    AreaTable table;
    // The table's default spacing is 12, so area B's entry begins at byte 12.
    table.sector[12 + 1] = 3;  // area B starts at cylinder 3
    table.sector[12 + 4] = 100;
    image::ProgramState state = state_for(image::raw, 2);
    state.sectors_per_track = 32;
    state.heads = 8;
    // 3 * 32 * 8 = 768. The sector factor of 2 does not enter the start, but it does enter the
    // count: 100 units * 2 = 200 sectors.
    EXPECT_EQ(768u, area_first_sector(table, state, 1));
    EXPECT_EQ(200u, area_sector_count(table, state, 1));
    state.heads = -1;  // a broken geometry places everything at 0, never at a huge sector
    EXPECT_EQ(0u, area_first_sector(table, state, 1));
}

TEST(UnitSize, BigSectorsAreOneKilobyte) {
    // Any big-sector disk has units of 1024 bytes; with factor 1 a unit is one sector of the
    // format, 256 or 512 bytes.
    EXPECT_EQ(1024u, unit_size(state_for(image::hdf256, 4)));
    EXPECT_EQ(1024u, unit_size(state_for(image::raw, 2)));
    EXPECT_EQ(256u, unit_size(state_for(image::hdf256, 1)));
    EXPECT_EQ(512u, unit_size(state_for(image::hdf, 1)));
}

TEST(AreaSpace, UsedAfterTheCatalogueAndFreeToTheEnd) {
    // header: first_free_unit, area_units, cat_sectors, cat_units
    auto header = [](std::uint16_t first_free, std::uint16_t units, std::uint8_t cat_sectors, std::uint8_t cat_units) {
        std::array<std::uint8_t, 512> h{};
        put_catalogue_header(h.data(), {first_free, units, cat_sectors, 'A', 1, cat_units});
        return h;
    };
    struct Case { image::ImageFormat format; std::int32_t factor; std::uint16_t first_free, units; std::uint8_t cat_sectors, cat_units;
                  std::uint32_t used, free; };
    // Used is first_free less cat_units, free is units less first_free, both turned into KB. In
    // the first case (248 - 8) / 2 = 120 and (8192 - 248) / 2 = 3972. Results below zero become 0,
    // and halves are dropped: (100 - 3) / 2 gives 48.
    for (Case c : {
             Case{image::raw, 1, 248, 8192, 8, 8, 120, 3972},      // 512-byte units: halved
             Case{image::hdf256, 1, 488, 16384, 8, 8, 120, 3974},  // 256-byte units: quartered
             Case{image::raw, 2, 124, 4028, 8, 4, 120, 3904},      // big sectors: cat_units, as they stand
             Case{image::hdf256, 4, 122, 4026, 8, 2, 120, 3904},
             Case{image::raw, 1, 3, 100, 8, 8, 0, 48},             // pointer inside the catalogue
             Case{image::raw, 1, 200, 100, 8, 8, 96, 0},           // pointer past the area
         }) {
        auto h = header(c.first_free, c.units, c.cat_sectors, c.cat_units);
        AreaSpace space = area_space(h.data(), state_for(c.format, c.factor));
        EXPECT_EQ(c.used, space.used_kb) << c.format << ' ' << c.factor << ' ' << c.first_free;
        EXPECT_EQ(c.free, space.free_kb) << c.format << ' ' << c.factor << ' ' << c.first_free;
    }
}

TEST(CatalogueEntryFields, ReadAtTheirOffsets) {
    std::array<std::uint8_t, 32> e{};
    e[0] = 3;
    for (int i = 0; i < 15; ++i) e[1 + i] = static_cast<std::uint8_t>('a' + i);
    e[16] = 0x00, e[17] = 0xC0;  // file_length 49152
    e[18] = 0x00, e[19] = 0x40;  // param1 16384
    e[20] = 0x34, e[21] = 0x12;  // param2
    e[22] = 0x10, e[23] = 0x00;  // first_unit
    // 48 units of 1024 bytes are the 49152 bytes of the length above.
    e[24] = 48;                  // file_units
    e[25] = 0x00, e[26] = 0x5B;  // snapshot_sp 0x5B00
    e[27] = 0xEE;                // reserved
    CatalogueEntry entry = catalogue_entry(e.data());
    EXPECT_EQ(3, entry.file_type);
    EXPECT_EQ("abcdefghijklmno", entry.name());
    EXPECT_EQ(49152, entry.file_length);
    EXPECT_EQ(16384, entry.param1);
    EXPECT_EQ(0x1234, entry.param2);
    EXPECT_EQ(16, entry.first_unit);
    EXPECT_EQ(48, entry.file_units);
    EXPECT_EQ(0x5B00, entry.snapshot_sp);
    EXPECT_TRUE(entry.is_snapshot());
    std::array<std::uint8_t, 32> written{};
    // Filled with 0xAA so that a byte put_catalogue_entry leaves unwritten makes the comparison
    // fail.
    written.fill(0xAA);
    put_catalogue_entry(written.data(), entry);
    e[27] = 0;  // reserved bytes are written as zero
    EXPECT_EQ(e, written);
    // An sp below 0x0100 therefore reads as an ordinary file, whatever its low byte.
    entry.snapshot_sp = 0x00FF;  // only the high byte marks a snapshot
    EXPECT_FALSE(entry.is_snapshot());
}

TEST(BrowserTexts, AreaRowsBySizeUnit) {
    AreaEntry a{'A', 1, 8, 4096};
    // 4096 units of 256 bytes are 1024 KB. The same count gives 2048 KB with 512-byte units and
    // 4096 KB with big sectors.
    EXPECT_EQ("A:  1024 KB", area_row(a, state_for(image::hdf256, 1)));
    EXPECT_EQ("A:  4096 KB", area_row(a, state_for(image::hdf256, 4)));
    EXPECT_EQ("A:  2048 KB", area_row(a, state_for(image::raw, 1)));
    EXPECT_EQ("A:  4096 KB", area_row(a, state_for(image::hdf, 2)));
    // One unit of 512 bytes is half a kilobyte and is rounded down to 0.
    EXPECT_EQ("7:  0 KB", area_row({'7', 0, 0, 1}, state_for(image::raw, 1)));
    // A zero letter means there is no such area, and its row is empty whatever its size.
    EXPECT_EQ("", area_row({0, 0, 0, 100}, state_for(image::raw, 1)));
}

TEST(BrowserTexts, AreaOfARowFromItsFirstCharacter) {
    struct Case { std::string row; int area; };
    // An empty row has no first character to look at, and 0x80 is negative where char is signed;
    // both must give -1.
    for (const Case& c : {Case{"A:  1 KB", 0}, {"Z:  1 KB", 25}, {"0:  1 KB", 26}, {"9:  1 KB", 35},
                          {"", -1}, {"~", -1}, {"\x80", -1}}) {
        EXPECT_EQ(c.area, area_of_row(c.row)) << c.row;
    }
}

TEST(BrowserTexts, CatalogueRows) {
    auto row = [](std::uint8_t type, const std::string& name, std::uint16_t param1, std::uint16_t length) {
        CatalogueEntry e;
        e.file_type = type;
        for (std::size_t i = 0; i < 15; ++i) e.file_name[i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
        e.param1 = param1;
        e.file_length = length;
        std::array<std::uint8_t, 32> bytes{};
        put_catalogue_entry(bytes.data(), e);
        return catalogue_row(bytes.data());
    };
    // The name takes 15 columns and param1 is padded to 5, while the length is left as it is. Type
    // 0 shows as B; types 3 and 0xFF show as C.
    EXPECT_EQ("GAME             C 16384,6912", row(3, "GAME", 16384, 6912));
    EXPECT_EQ("LOADER           B 0    ,1234", row(0, "LOADER", 0, 1234));
    EXPECT_EQ("FULL NAME HERE!  C 65535,65535", row(0xFF, "FULL NAME HERE!", 65535, 65535));
    // The explicit length of 3 keeps the zero byte in the name. It is shown as a space, so it
    // cannot end the row early.
    EXPECT_EQ(std::string("AB") + " " + std::string(12, ' ') + "  C 1    ,0", row(3, std::string("AB\0", 3), 1, 0));
}

TEST(BrowserTexts, Lines) {
    EXPECT_EQ("Used: 120 KB, Free: 3904 KB", space_line({120, 3904}));
    EXPECT_EQ("1 TAP, 2 Z80/bin file saved.", export_summary(1, 2));
    // The wording is fixed and does not follow the counts.
    EXPECT_EQ("0 TAP, 0 Z80/bin file saved.", export_summary(0, 0));
}

}  // namespace
}  // namespace retrodisk::pelmor
