/*
 * Checks drive listing, head estimation and the size found from an Atari partition table. The
 * partition tests build sectors in memory and hand them to atari_fallback_size, which answers with
 * the end of the chosen partition in sectors, or 0. The last test runs list_drives and
 * select_drive on real files with one shared ProgramState, so the listing's results must be
 * checked before a selection overwrites them.
 */
#include "image/drive_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/byte_order.h"
#include "support/temp_dir.h"

namespace retrodisk::image {
namespace {

using test::TempDir;

// Fills one 12-byte entry from offset 0x1C6: flag, three-letter id, then start and count in
// big-endian order. Slots 0 to 3 fit, since 0x1C6 + 4 * 12 = 502; the caller must size the disk to
// hold the sector.
void atari_entry(std::vector<std::uint8_t>& disk, std::size_t sector, int slot, const char* id,
                 std::uint32_t first, std::uint32_t count) {
    std::uint8_t* e = disk.data() + sector * 512 + 0x1C6 + 12 * static_cast<std::size_t>(slot);
    e[0] = 1;
    std::memcpy(e + 1, id, 3);
    put_be32(e + 4, first);
    put_be32(e + 8, count);
}

TEST(DriveRow, TextsOfKnownAndAbsentDrives) {
    // MB is sectors / 2048 rounded down: 3963904 / 2048 = 1935.5 gives 1935, and 2047 sectors give
    // 0.
    EXPECT_EQ("2: Removable, 3963904 sectors = 1935 MB", drive_row(2, {true, true, 3963904, ""}));
    EXPECT_EQ("5:  - - - -", drive_row(5, {}));
    EXPECT_EQ("0: 2047 sectors = 0 MB", drive_row(0, {true, false, 2047, ""}));
    EXPECT_EQ("1: 4000001 sectors = 1953 MB", drive_row(1, {true, false, 4000001, ""}));
}

TEST(EstimateHeads, SizeTable) {
    struct Case { std::uint32_t sectors; std::int32_t heads; };
    // The class limits are counted from 1000. Counts below that belong to the top class, just as
    // an unsigned 999 - 1000 would wrap to a huge value.
    for (Case c : {Case{1000 + 33279, 2}, {1000 + 33280, 4}, {1000 + 66047, 4}, {1000 + 66048, 8},
                   {1000 + 262655, 8}, {1000 + 262656, 16}, {1000 + 524799, 16}, {1000 + 524800, 32},
                   {999, 32}, {0, 32}, {1000, 2}}) {
        EXPECT_EQ(c.heads, estimate_heads(c.sectors)) << c.sectors;
    }
}

TEST(AtariFallback, EndOfPartitionThatStartsLast) {
    std::vector<std::uint8_t> disk(512 * 8);
    atari_entry(disk, 0, 0, "GEM", 2, 100);
    // Chosen for its start, not its size: 5000 + 20000 = 25000.
    atari_entry(disk, 0, 1, "GEM", 5000, 20000);
    atari_entry(disk, 0, 2, "BGM", 0, 99999);  // starting at 0 is never chosen
    MemoryStorage s(disk);
    EXPECT_EQ(25000u, atari_fallback_size(s));
}

TEST(AtariFallback, FirstOfEqualStartsWins) {
    std::vector<std::uint8_t> disk(512);
    atari_entry(disk, 0, 0, "GEM", 700, 10);
    atari_entry(disk, 0, 1, "BGM", 700, 50);
    MemoryStorage s(disk);
    EXPECT_EQ(710u, atari_fallback_size(s));
}

// An XGM chain of `links` records at sectors 10, 20, 30, ...: record i holds a
// partition at its own sector + 1 of size 5 and links to the next.
std::vector<std::uint8_t> xgm_chain(int links, bool loop_back) {
    std::vector<std::uint8_t> disk(512 * (10 * static_cast<std::size_t>(links) + 20));
    atari_entry(disk, 0, 0, "XGM", 10, 0);
    for (int i = 0; i < links; ++i) {
        std::size_t at = 10 + 10 * static_cast<std::size_t>(i);
        atari_entry(disk, at, 0, "GEM", 1, 5);
        bool last = i == links - 1;
        // Links count from the first record at sector 10, partitions from their own record: record
        // 0 links with 10 to sector 20. A link of 0 leads back to sector 10 and closes the loop.
        if (!last || loop_back) atari_entry(disk, at, 1, "XGM", last ? 0 : 10 * static_cast<std::uint32_t>(i + 1), 0);
    }
    return disk;
}

TEST(AtariFallback, ChainStopsAfterTwentyFifthCandidate) {
    MemoryStorage s(xgm_chain(30, false));
    // Candidates start at 11, 21, ..., the 25th at 251.
    EXPECT_EQ(251u + 5u, atari_fallback_size(s));
}

TEST(AtariFallback, LoopingChainEnds) {
    MemoryStorage s(xgm_chain(3, true));
    EXPECT_EQ(31u + 5u, atari_fallback_size(s));
}

TEST(AtariFallback, UnreadableOrEmptyFindsNothing) {
    MemoryStorage empty;
    EXPECT_EQ(0u, atari_fallback_size(empty));
}

TEST(DriveList, EnvironmentNamesTheDrives) {
    TempDir dir;
    test::write_file(dir.file("card.img"), std::vector<std::uint8_t>(512 * 4096));
    std::vector<std::uint8_t> atari(512 * 4);  // shown with its files size, not the table
    test::write_file(dir.file("small.img"), atari);
    // The position in the colon-separated list is the drive number, so the missing file keeps
    // number 1.
    test::ScopedEnv env("RETRODISK_DRIVES", dir.file("card.img") + ":" + dir.file("missing") + ":" + dir.file("small.img"));
    ProgramState state;
    auto rows = list_drives(state);
    EXPECT_EQ("0: 4096 sectors = 2 MB", rows[0]);
    EXPECT_EQ("1:  - - - -", rows[1]);
    EXPECT_EQ("2: 4 sectors = 0 MB", rows[2]);
    EXPECT_EQ("9:  - - - -", rows[9]);
    EXPECT_EQ(4096u, state.drive_sectors[0]);
    EXPECT_EQ(0u, state.drive_sectors[1]);
    EXPECT_EQ(4u, state.medium_sectors);  // the last drive with a size

    std::array<std::uint8_t, 512> sector0{};
    select_drive(state, 0, sector0);
    EXPECT_EQ(0, state.drive_number);
    EXPECT_EQ(4096u, state.medium_sectors);
    EXPECT_EQ(2, state.heads);
    EXPECT_EQ(64, state.cylinders);

    select_drive(state, 1, sector0);  // absent: size 0, 32 heads, 0 cylinders, zero sector
    EXPECT_EQ(0u, state.medium_sectors);
    EXPECT_EQ(32, state.heads);
    EXPECT_EQ(0, state.cylinders);
}

}  // namespace
}  // namespace retrodisk::image
