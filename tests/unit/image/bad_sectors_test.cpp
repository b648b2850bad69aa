/*
 * Feeds runs of sectors to BadSectors in different orders and checks the list it keeps, then the
 * one-line text made from such a list. The kept ranges must come out ascending, disjoint and
 * joined where they touch, whatever the order of the calls.
 */
#include "image/bad_sectors.h"

#include <gtest/gtest.h>

namespace retrodisk::image {
namespace {

TEST(BadSectors, MergesNeighboursInAnyOrder) {
    struct Case {
        const char* name;
        std::vector<SectorRange> added;
        std::vector<SectorRange> ranges;
        std::uint64_t count;
    };
    // In "overlapping runs", 10-14 and 12-21 join to 10-21, twelve sectors, and 0-1 adds two, so
    // the count is 14 although 17 were added.
    const Case cases[] = {
        {"ascending", {{100, 1}, {101, 1}, {102, 1}, {103, 1}, {2048, 1}}, {{100, 4}, {2048, 1}}, 5},
        {"descending", {{103, 1}, {102, 1}, {101, 1}, {100, 1}}, {{100, 4}}, 4},
        {"gap filled last", {{1, 1}, {3, 1}, {2, 1}}, {{1, 3}}, 3},
        {"repeat counted once", {{5, 1}, {5, 1}, {4, 3}}, {{4, 3}}, 3},
        {"overlapping runs", {{10, 5}, {12, 10}, {0, 2}}, {{0, 2}, {10, 12}}, 14},
        {"one run covers several", {{1, 1}, {5, 1}, {9, 1}, {0, 20}}, {{0, 20}}, 20},
        {"inserted between", {{0, 1}, {100, 1}, {50, 1}, {49, 1}}, {{0, 1}, {49, 2}, {100, 1}}, 4},
        {"empty run ignored", {{7, 0}}, {}, 0},
    };
    for (const Case& c : cases) {
        BadSectors bad;
        for (const SectorRange& r : c.added) bad.add(r.first, r.count);
        EXPECT_EQ(c.ranges, bad.ranges()) << c.name;
        EXPECT_EQ(c.count, bad.sector_count()) << c.name;
    }
}

// The optional last argument limits how many ranges are listed, not the total: with a limit of 1,
// all 7 sectors still count.
TEST(BadSectors, SummaryText) {
    BadSectors bad;
    EXPECT_EQ("0 unreadable sectors", unreadable_sectors_text(bad));
    bad.add(2048);
    EXPECT_EQ("1 unreadable sector: 2048", unreadable_sectors_text(bad));
    bad.add(100, 4);
    EXPECT_EQ("5 unreadable sectors: 100-103, 2048", unreadable_sectors_text(bad));
    bad.add(9000, 2);
    EXPECT_EQ("7 unreadable sectors: 100-103 and 2 more ranges", unreadable_sectors_text(bad, 1));
    EXPECT_EQ("7 unreadable sectors: 100-103, 2048 and 1 more range", unreadable_sectors_text(bad, 2));
}

}  // namespace
}  // namespace retrodisk::image
