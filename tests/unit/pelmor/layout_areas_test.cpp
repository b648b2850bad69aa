/*
 * Pins down how a disk's cylinders are shared out among the areas, how sizes are shown, and what
 * the editing calls may change. Most tests build a state with geometry(), turn it into a layout
 * with proposed_layout(), and compare cylinder counts, catalogue sizes or text rows with figures
 * worked out by hand. Later changes act on that layout in place, so the order of steps within a
 * test matters. set_big_sectors() is the exception to watch: it changes both the layout and the
 * program state, and lays the areas out again.
 */
#include "pelmor/area_layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace retrodisk::pelmor {
namespace {

// An area's index is its letter's distance from A, so S is 18.
constexpr int area_a = 0, area_i = 8, area_s = 18, area_t = 19, area_u = 20;

// Heads come first, then sectors per track, then cylinders; the three share one type, so a swapped
// call still compiles.
image::ProgramState geometry(std::int32_t heads, std::int32_t spt, std::int32_t cylinders,
                             image::ImageFormat format = image::raw) {
    image::ProgramState state;
    state.heads = heads;
    state.sectors_per_track = spt;
    state.cylinders = cylinders;
    state.image_format = format;
    return state;
}

TEST(AreaLayout, SharesAddUpToAThousand) {
    EXPECT_EQ(1000u, std::accumulate(area_shares.begin(), area_shares.end(), 0u));
}

// 16 heads, 63 sectors, 1000 cylinders: 1008 sectors per cylinder, 999 free.
TEST(AreaLayout, WorkedExampleHoldsToTheDigit) {
    // 1000 x 1008 sectors at two per KB make 504000 KB; the place for areas leaves out cylinder 0
    // and is 504 KB smaller.
    const AreaLayout layout = proposed_layout(geometry(16, 63, 1000));
    EXPECT_EQ("504000 KB", kb_text(layout, static_cast<std::int64_t>(total_sectors(layout))));
    EXPECT_EQ("503496 KB", kb_text(layout, pelmor_place(layout)));

    // 60 per mille of 999 cylinders is 59.94, cut to 59. These are 59472 sectors or 29736 KB, and
    // 243 entry sectors of 16 slots give the 3888 in the row.
    EXPECT_EQ(59u, layout.area_cylinders[area_a]);
    EXPECT_EQ("A - 29736 KB  3888", area_row(layout, area_a));
    // The data size leaves out the catalogue: 59472 sectors less 243 entry sectors and one header
    // sector is 59228, or 29614 KB.
    EXPECT_EQ(29614, data_size_kb(layout, area_a));
    EXPECT_EQ(59u, place_share_permille(layout, area_a));
    EXPECT_EQ("I -  5040 KB   656", area_row(layout, area_i));

    // S would need 89 cylinders: cut to the 65 under 65536 sectors, and its
    // remainder lets T and U grow.
    EXPECT_EQ(65u, layout.area_cylinders[area_s]);
    EXPECT_EQ(65u, layout.area_cylinders[area_t]);
    EXPECT_EQ(34u, layout.area_cylinders[area_u]);
    EXPECT_EQ("S - 32760 KB  4064", area_row(layout, area_s));
    EXPECT_EQ("T - 32760 KB  4064", area_row(layout, area_t));
    // 254 is the ceiling for entry sectors; with the header the catalogue has 255, the most its
    // one-byte count in the area table can hold.
    EXPECT_EQ(254u, layout.cat_entry_sectors[area_s]);

    // 998 of the 999 cylinders are handed out, so exactly one, 504 KB, stays free.
    EXPECT_EQ(502992, sectors_kb(layout, static_cast<std::int64_t>(used_sectors(layout))));
    EXPECT_EQ(504, sectors_kb(layout, free_sectors(layout)));
}

TEST(AreaLayout, StartingGeometryHasNoPlace) {
    const AreaLayout layout = proposed_layout(geometry(8, 32, 1));
    EXPECT_EQ(0, pelmor_place(layout));
    for (int i = 0; i < area_count; ++i) {
        EXPECT_EQ(0u, layout.area_cylinders[static_cast<std::size_t>(i)]);
        EXPECT_EQ(0u, place_share_permille(layout, i));  // no division by the empty place
    }
    EXPECT_EQ("A -     0 KB     0", area_row(layout, area_a));
}

TEST(AreaLayout, EmptyCylindersOrMissingGeometryGiveEmptyAreas) {
    // Zero or negative geometry must end in empty areas, not in a huge count from a value wrapped
    // to unsigned.
    for (const auto& state : {geometry(0, 63, 1000), geometry(16, 0, 1000), geometry(16, 63, 0),
                              geometry(-1, 63, 1000)}) {
        const AreaLayout layout = proposed_layout(state);
        EXPECT_EQ(0u, used_sectors(layout));
    }
}

TEST(AreaLayout, EightBitLayoutCountsQuarterKilobytesAndEightSlots) {
    const AreaLayout layout = proposed_layout(geometry(16, 63, 1000, image::hdf256));
    EXPECT_TRUE(layout.eight_bit);
    EXPECT_EQ("252000 KB", kb_text(layout, static_cast<std::int64_t>(total_sectors(layout))));
    // The same 59 cylinders and 243 entry sectors as in the 16-bit layout, now at four sectors per
    // KB and 8 slots per sector: 59472 / 4 = 14868 and 243 x 8 = 1944.
    EXPECT_EQ("A - 14868 KB  1944", area_row(layout, area_a));
}

TEST(AreaLayout, RowsPadNumbersAndNeverCutLongOnes) {
    AreaLayout layout = proposed_layout(geometry(16, 63, 1000));
    layout.area_cylinders[area_a] = 300;  // 151200 KB: six digits
    layout.cat_entry_sectors[area_a] = 0;
    EXPECT_EQ("A - 151200 KB     0", area_row(layout, area_a));
    EXPECT_EQ(5040, sectors_kb(layout, 10080));
    EXPECT_EQ(-504, sectors_kb(layout, -1009));  // rounded toward zero
}

TEST(AreaLayout, SmallAreasGetNoCatalogueEntrySectorAndNoDataSize) {
    // Cylinders of 243 sectors: a one-cylinder area is one sector short of a
    // catalogue entry sector; two cylinders give one.
    const AreaLayout layout = proposed_layout(geometry(1, 243, 50));
    constexpr int area_f = 5;
    EXPECT_EQ(1u, layout.area_cylinders[area_f]);
    EXPECT_EQ(0u, layout.cat_entry_sectors[area_f]);
    // Without entry sectors the header still takes one: 243 - 1 = 242 sectors, or 121 KB.
    EXPECT_EQ(121, data_size_kb(layout, area_f));
    EXPECT_EQ(2u, layout.area_cylinders[area_a]);
    EXPECT_EQ(1u, layout.cat_entry_sectors[area_a]);
    EXPECT_EQ(0u, layout.area_cylinders[area_i]);
    EXPECT_EQ(0, data_size_kb(layout, area_i));  // the catalogue is larger than the area
}

TEST(AreaLayout, ButtonsKeepTheirBounds) {
    AreaLayout layout = proposed_layout(geometry(16, 63, 1000));
    // Area cap: 65 cylinders of 1008 sectors is the most under 65536.
    EXPECT_FALSE(grow_area(layout, area_s));
    EXPECT_EQ(65u, layout.area_cylinders[area_s]);
    EXPECT_TRUE(grow_area(layout, area_a));
    EXPECT_EQ(60u, layout.area_cylinders[area_a]);

    layout.area_cylinders[area_i] = 0;
    // The counts are unsigned, so a step below 0 would wrap; the call refuses and leaves the area
    // as it is.
    EXPECT_FALSE(shrink_area(layout, area_i));
    EXPECT_EQ(0u, layout.area_cylinders[area_i]);

    EXPECT_FALSE(more_cat_sectors(layout, area_s));
    EXPECT_EQ(254u, layout.cat_entry_sectors[area_s]);
    EXPECT_TRUE(fewer_cat_sectors(layout, area_s));
    EXPECT_EQ(253u, layout.cat_entry_sectors[area_s]);

    layout.cat_entry_sectors[area_i] = 0;
    EXPECT_TRUE(fewer_cat_sectors(layout, area_i));  // a proposed 0 becomes 1
    EXPECT_EQ(1u, layout.cat_entry_sectors[area_i]);
    EXPECT_FALSE(fewer_cat_sectors(layout, area_i));
    EXPECT_EQ(1u, layout.cat_entry_sectors[area_i]);
}

TEST(AreaLayout, DataAtTakesTheNumberModulo256) {
    const struct {
        const char* text;
        int start;
    } cases[] = {{"0", 0}, {"", 0}, {"1", 1}, {"5", 5}, {"255", 255}, {"256", 0}, {"257", 1},
                 {"12x", 12}, {"99999999999999999999", 255}};  // 10^20 is a multiple of 256
    // Parsing stops at the first character that is no digit, and text without digits gives 0. The
    // last case is too large for 64 bits and must still come out as 255.
    for (const auto& c : cases) EXPECT_EQ(c.start, data_start_modulo(c.text)) << c.text;
}

TEST(AreaLayout, DataAtMovesThePlaceNotTheAreas) {
    AreaLayout layout = proposed_layout(geometry(16, 63, 1000));
    const auto cylinders = layout.area_cylinders;
    layout.data_start_cylinder = 3;
    EXPECT_EQ(1008 * 997, pelmor_place(layout));
    // The areas still take 998 cylinders while only 997 are left from cylinder 3 on, so free space
    // is one cylinder below zero.
    EXPECT_EQ(-504, sectors_kb(layout, free_sectors(layout)));
    EXPECT_EQ(cylinders, layout.area_cylinders);
    layout.data_start_cylinder = 255;
    layout.cylinders = 200;
    // The data start lies 55 cylinders past the end, so the place is negative; the share must then
    // read 0 instead of dividing by it.
    EXPECT_LT(pelmor_place(layout), 0);
    EXPECT_EQ(0u, place_share_permille(layout, area_a));
}

TEST(AreaLayout, BigSectorsChangeTheGeometryAndTheCap) {
    image::ProgramState state = geometry(16, 63, 1000);
    AreaLayout layout = proposed_layout(state);
    set_big_sectors(layout, state, true);
    EXPECT_EQ(8, state.heads);
    EXPECT_EQ(32, state.sectors_per_track);
    // 1008000 / 256 is 3937.5; the half cylinder is dropped here, while medium_sectors keeps the
    // full count.
    EXPECT_EQ(3937, state.cylinders);
    EXPECT_EQ(1008000u, state.medium_sectors);
    EXPECT_EQ(2, state.sector_factor);
    // The cap is 65536 units, so in sectors it grows with the factor: 2 x 65536 here, 4 x 65536 in
    // the 8-bit layout below.
    EXPECT_EQ(131072u, area_cap(layout));
    EXPECT_EQ(256u, layout.cylinder_sectors);
    // S: 90 per mille of 3936 cylinders is 354 and a carried cylinder; no cap now.
    EXPECT_EQ(355u, layout.area_cylinders[area_s]);

    set_big_sectors(layout, state, false);
    EXPECT_EQ(1, state.sector_factor);
    EXPECT_EQ(3937, state.cylinders);  // the geometry stays
    EXPECT_EQ(65536u, area_cap(layout));
    // 256 cylinders of 256 sectors are exactly 65536, so an area may reach the cap itself.
    EXPECT_EQ(256u, layout.area_cylinders[area_s]);  // cut to the cap again

    image::ProgramState eight = geometry(16, 63, 1000, image::hdf256);
    AreaLayout eight_layout = proposed_layout(eight);
    set_big_sectors(eight_layout, eight, true);
    EXPECT_EQ(4, eight.sector_factor);
    EXPECT_EQ(262144u, area_cap(eight_layout));
}

TEST(AreaLayout, BigSectorsLayOutFromTheCurrentDataStart) {
    image::ProgramState state = geometry(16, 63, 1000);
    AreaLayout layout = proposed_layout(state);
    layout.data_start_cylinder = 37;
    set_big_sectors(layout, state, true);
    // Laid out from cylinder 1 instead, A would get 236 cylinders, 60 per mille of 3936.
    EXPECT_EQ(234u, layout.area_cylinders[area_a]);  // 60 per mille of 3900, exactly
    EXPECT_GE(free_sectors(layout), 0);
}

}  // namespace
}  // namespace retrodisk::pelmor
