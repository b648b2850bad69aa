/*
 * Plants FAT boot sectors on an in-memory disk and checks which of them a sector scan reports as
 * partitions. A candidate counts when its parameters are plausible and a FAT is found where they
 * say it starts; the scan then jumps over the partition's size. A partition id in the sector
 * before marks the find as extended. Watch callbacks receive progress and finds and can stop the
 * scan, while an unreadable sector ends it with the earlier finds kept.
 */
#include "gemdos/partition_seek.h"

#include <gtest/gtest.h>

#include "partition_disk.h"

namespace retrodisk::gemdos {
namespace {

using test::Disk;

std::vector<std::string> rows(const SeekOutcome& outcome) {
    std::vector<std::string> r;
    for (const auto& f : outcome.found) r.push_back(seek_row_text(f));
    return r;
}

// count is passed on separately from the disk's size, so a test can ask for more sectors than
// exist.
SeekOutcome seek(const Disk& disk, std::uint32_t count, const SeekWatch& watch = {}) {
    auto medium = disk.medium();
    return seek_partitions(*medium, count, watch);
}

// 0x1C7 is where the id letters of the first Atari table entry lie, one byte after its flag.
void put_id(Disk& disk, std::uint64_t s, const char* id) { std::memcpy(disk.sector(s) + 0x1C7, id, 3); }

TEST(SeekTest, FindsPartitionsSkipsTheirInsidesAndMarksExtendedOnes) {
    Disk disk(9000);
    disk.boot_sector(63, 4096);           // 2 MB; the scan goes on at 4159
    disk.boot_sector(1000, 100);          // inside the first partition: never seen
    // Turning down 5000 must not skip its claimed 100 sectors, or the real boot sector at 5001
    // would be missed.
    disk.boot_sector(5000, 100);          // a candidate whose FAT sector (5001) ...
    disk.boot_sector(5001, 100, 4, 2, 3);  // ... is the next boot sector: 1024-byte sectors, FAT at 5007
    put_id(disk, 7999, "BGM");
    disk.boot_sector(8000, 50);
    SeekOutcome outcome = seek(disk, 9000);
    EXPECT_EQ((std::vector<std::string>{"63  2 MB", "5001  0 MB", "8000  0 MB Ext"}), rows(outcome));
    ASSERT_EQ(3u, outcome.found.size());
    // Sizes are in 512-byte sectors: 100 logical sectors of 1024 bytes make 200.
    EXPECT_EQ(200u, outcome.found[1].size);
    EXPECT_TRUE(outcome.found[2].extended);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_FALSE(outcome.read_failed);
}

TEST(SeekTest, SectorsAcrossReadBlocksAreSeen) {
    // Positions are taken from the block size so that they stay on the block edges if it changes.
    const std::uint32_t b = seek_block_sectors;
    Disk disk(3 * b + 100);
    disk.boot_sector(b - 1, 1);                 // its FAT lies in the next block
    put_id(disk, 2 * b - 1, "GEM");             // the sector before lies in the previous block
    disk.boot_sector(2 * b, 1);
    // The FAT is expected at 3 * b + 38, still inside the scanned range, so the scan has to read
    // it apart from the block in hand.
    disk.boot_sector(3 * b - 2, 1, 2, 4, 40);   // FAT 40 sectors on, beyond the block
    SeekOutcome outcome = seek(disk, 3 * b + 100);
    EXPECT_EQ((std::vector<std::string>{std::to_string(b - 1) + "  0 MB", std::to_string(2 * b) + "  0 MB Ext",
                                        std::to_string(3 * b - 2) + "  0 MB"}),
              rows(outcome));
}

TEST(SeekTest, CandidateRules) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        bool found;
    };
    // Each row changes one byte of the same boot sector. The accepted first row shows that the
    // rest of it passes, so a refusal comes from that byte. Clusters of 16 * 2048 = 32768 bytes
    // are taken, 32 * 2048 = 65536 are not.
    for (const Case& c : {Case{"2048-byte sectors, 16 per cluster", 0x0D, 16, true},
                          Case{"2048-byte sectors, 32 per cluster", 0x0D, 32, false},
                          Case{"one FAT", 0x10, 1, false},
                          Case{"odd sector size", 0x0B, 1, false},
                          Case{"sector size above 64 KB", 0x0C, 0x82, false},
                          Case{"media byte", 0x15, 0xF0, false}}) {
        Disk disk(100);
        disk.boot_sector(10, 8, 8, 16, 1);  // 2048-byte logical sectors: FAT at 14
        disk.sector(10)[c.offset] = c.value;
        EXPECT_EQ(c.found ? 1u : 0u, seek(disk, 100).found.size()) << c.name;
    }
}

TEST(SeekTest, ProgressMarksAndStop) {
    Disk disk(3 * seek_block_sectors);
    disk.boot_sector(5, 1);
    std::vector<std::size_t> progress;
    int found = 0;
    SeekWatch watch;
    watch.progress = [&](std::size_t marks) { progress.push_back(marks); };
    watch.found = [&](const SeekResult&) { ++found; };
    SeekOutcome outcome = seek(disk, 3 * seek_block_sectors, watch);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(1u, progress.front());
    // With n sectors the last one gives 50 * (n - 1) / n, which rounds down to 49, so a full scan
    // does not report 50.
    EXPECT_EQ(49u, progress.back());  // 50 * last sector / count
    EXPECT_EQ(1, found);

    int polls = 0;
    // The second poll ends the scan, so the third block is never asked about and the find at
    // sector 5 from the first block is kept.
    watch.stop_requested = [&] { return ++polls == 2; };
    outcome = seek(disk, 3 * seek_block_sectors, watch);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(2, polls);  // once per block
    EXPECT_EQ(1u, outcome.found.size());
}

TEST(SeekTest, UnreadableSectorEndsTheScan) {
    Disk disk(3000);
    disk.boot_sector(10, 1);
    // The scan is told of 5000 sectors on a disk of 3000, so sector 3000 is the first that cannot
    // be read.
    SeekOutcome outcome = seek(disk, 5000);
    EXPECT_TRUE(outcome.read_failed);
    EXPECT_EQ(3000u, outcome.failed_sector);
    EXPECT_EQ(1u, outcome.found.size());
}

TEST(SeekTest, TablesKeepTheFirstTwentyFourFinds) {
    Disk disk(200);
    // Each partition covers two sectors and the next begins five further on, so no find hides
    // another; the last starts at 3 + 29 * 5 = 148.
    for (std::uint32_t i = 0; i < 30; ++i) disk.boot_sector(3 + i * 5, 2);
    SeekOutcome outcome = seek(disk, 200);
    ASSERT_EQ(30u, outcome.found.size());
    // The outcome keeps all 30 finds; the cut happens in this conversion. The last one kept is
    // index 23, at 3 + 23 * 5 = 118.
    SeekResults kept = seek_results(outcome);
    EXPECT_EQ(3u, kept[0].start);
    EXPECT_EQ(3u + 23 * 5, kept[23].start);
    EXPECT_EQ(2u, kept[23].size);
}

}  // namespace
}  // namespace retrodisk::gemdos
