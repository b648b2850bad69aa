/*
 * Checks how sector 0 is recognised and how the partitions it leads to are listed. Classifying
 * yields a medium type and a swapped flag, and listing takes these with the root sector and
 * follows Atari or PC chains through further sectors on the medium. The tests build disks entry by
 * entry and compare start, size and row text in order. Damaged chains, such as loops, foreign ids
 * or links beyond the disk, must end without losing the root entries that follow them.
 */
#include "gemdos/partition_table.h"

#include <gtest/gtest.h>

#include "partition_disk.h"

namespace retrodisk::gemdos {
namespace {

using test::Disk;
using test::stored_bytes;

// The defaulted comparison lets whole vectors of rows be checked at once, order included.
struct Row {
    std::uint64_t first;
    std::uint32_t count;
    std::string text;
    bool operator==(const Row&) const = default;
};

// GoogleTest uses this operator to print rows when an expectation fails; without it a mismatch
// would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << '{' << r.first << ", " << r.count << ", \"" << r.text << "\"}";
}

std::vector<Row> rows_of(const std::vector<ListedPartition>& listed) {
    std::vector<Row> rows;
    for (const auto& l : listed) rows.push_back({l.partition.first_sector, l.partition.sector_count, partition_row_text(l)});
    return rows;
}

// The root is handed over as stored, swapped or not, and list_partitions is told which. It puts
// the sector into logical order in place, which goes unseen here since root is local.
std::vector<Row> list(Disk& disk, image::MediumType type, bool swapped_store = false, bool atari_only = false) {
    auto medium = disk.medium(swapped_store);
    Sector root;
    std::memcpy(root.data(), stored_bytes(*medium).data(), 512);
    return rows_of(list_partitions(root, *medium, {type, swapped_store, atari_only}));
}

// Root: GEM, BGM, XGM (chain of two extended root sectors), GEM; the first entry's flag is 0.
Disk atari_disk() {
    Disk disk(400);
    disk.atari_entry(0, 0, "GEM", 10, 21, 0x00);
    disk.atari_entry(0, 1, "BGM", 40, 60);
    disk.atari_entry(0, 2, "XGM", 100, 200);
    disk.atari_entry(0, 3, "GEM", 350, 5);
    disk.atari_entry(100, 0, "BGM", 1, 50);    // partition at 101
    // Links count from the first extended sector, 100 + 60 = 160, whereas a partition's start
    // counts from the record that holds it, 160 + 1 = 161.
    disk.atari_entry(100, 1, "XGM", 60, 90);   // next record at base + 60 = 160
    disk.atari_entry(160, 0, "GEM", 1, 100);   // partition at 161
    return disk;
}

TEST(PartitionListTest, AtariRootWithChainListsInTableOrder) {
    Disk disk = atari_disk();
    // Sizes in the text are half the sector count, rounded down: 21 sectors give 10 KB and 5 give
    // 2 KB. The chain's rows stand where the XGM entry is, before the last primary one.
    std::vector<Row> expected{{10, 21, "Primary: 10 KB"},
                              {40, 60, "Primary: 30 KB"},
                              {101, 50, "Extended: 25 KB"},
                              {161, 100, "Extended: 50 KB"},
                              {350, 5, "Primary: 2 KB"}};
    EXPECT_EQ(expected, list(disk, image::medium_atari));
    // The same disk stored byte-swapped lists the same, and sector 0 ends in logical order.
    auto medium = disk.medium(true);
    Sector root;
    std::memcpy(root.data(), stored_bytes(*medium).data(), 512);
    EXPECT_EQ(expected, rows_of(list_partitions(root, *medium, {image::medium_atari, true, false})));
    // The caller's root is changed by the listing: it went in swapped and must come out in logical
    // order.
    EXPECT_EQ(disk.sector_copy(0), root);
}

TEST(PartitionListTest, AtariChainsEndOnForeignIdsLoopsAndUnreadableRecords) {
    Disk disk(400);
    disk.atari_entry(0, 0, "XGM", 100, 10);
    disk.atari_entry(100, 0, "RAW", 1, 50);   // not a partition: the chain ends here
    disk.atari_entry(100, 1, "XGM", 60, 90);
    // This record is valid and within reach of the link at 160, so its absence from the rows
    // proves that the foreign id stopped the chain.
    disk.atari_entry(160, 0, "GEM", 1, 8);
    disk.atari_entry(0, 1, "XGM", 200, 10);
    disk.atari_entry(200, 0, "GEM", 1, 4);
    // The link resolves to 200 + 0 = 200, the record just read; following it would list the
    // partition at 201 again.
    disk.atari_entry(200, 1, "XGM", 0, 10);   // links back to itself
    disk.atari_entry(0, 2, "XGM", 300, 10);
    disk.atari_entry(300, 0, "GEM", 1, 6);
    // 300 + 5000 lies past the 400 sectors, yet the row already taken from record 300 stays and
    // the root scan moves on to its last entry.
    disk.atari_entry(300, 1, "XGM", 5000, 10);  // beyond the medium
    disk.atari_entry(0, 3, "GEM", 390, 2);
    std::vector<Row> expected{{201, 4, "Extended: 2 KB"}, {301, 6, "Extended: 3 KB"}, {390, 2, "Primary: 1 KB"}};
    EXPECT_EQ(expected, list(disk, image::medium_atari));
}

TEST(PartitionListTest, ListingStopsAtTwentyFourRows) {
    Disk disk(200);
    disk.atari_entry(0, 0, "GEM", 1, 2);
    disk.atari_entry(0, 1, "XGM", 10, 100);
    // The chain offers 40 partitions, more than the list can take. Links grow by two because they
    // count from the base at 10, not from the current record.
    for (std::uint32_t i = 0; i < 40; ++i) {
        disk.atari_entry(10 + i * 2, 0, "GEM", 1, 2);
        disk.atari_entry(10 + i * 2, 1, "XGM", (i + 1) * 2, 2);
    }
    auto rows = list(disk, image::medium_atari);
    ASSERT_EQ(24u, rows.size());
    // One primary row and 23 chained ones make 24, so the last comes from i = 22: record 54,
    // partition 55.
    EXPECT_EQ((Row{10 + 22 * 2 + 1, 2, "Extended: 1 KB"}), rows.back());
}

TEST(PartitionListTest, PcTableWithExtendedChain) {
    Disk disk(2000);
    disk.pc_entry(0, 0, 0x06, 63, 1001);
    disk.pc_entry(0, 1, 0x05, 1000, 900);
    disk.pc_entry(0, 2, 0x04, 1900, 50);  // never reached: the chain's last link has type 0
    disk.pc_entry(1000, 0, 0x0E, 63, 300);
    // As with Atari chains, links count from the first extended sector: 1000 + 400 = 1400 and 1000
    // + 600 = 1600. Starts count from their own record, giving 1000 + 63 = 1063 and 1600 + 2 =
    // 1602.
    disk.pc_entry(1000, 1, 0x0F, 400, 300);
    disk.pc_entry(1400, 0, 0x0B, 63, 100);  // FAT32: no row, the chain goes on
    disk.pc_entry(1400, 1, 0x05, 600, 200);
    disk.pc_entry(1600, 0, 0x04, 2, 33);
    std::vector<Row> expected{{63, 1001, "BigDOS prim.: 500 KB"},
                              {1063, 300, "Ext. BigDOS: 150 KB"},
                              {1602, 33, "Ext. DOS16: 16 KB"}};
    EXPECT_EQ(expected, list(disk, image::medium_pc_mbr));
}

// The looping record never yields a row, so the limit on rows cannot end it and the chain needs a
// bound of its own. After the cut the remaining root entries are still listed, unlike after a
// chain that ends in a link of type 0.
TEST(PartitionListTest, PcChainThatNeverEndsIsCut) {
    Disk disk(200);
    disk.pc_entry(0, 0, 0x05, 100, 50);
    disk.pc_entry(100, 0, 0x83, 1, 10);
    disk.pc_entry(100, 1, 0x05, 0, 10);  // back to itself, never a FAT16 row
    disk.pc_entry(0, 1, 0x04, 150, 40);
    disk.pc_entry(0, 2, 0x0F, 9999, 1);  // unreadable record: the scan goes on
    disk.pc_entry(0, 3, 0x0E, 160, 20);
    std::vector<Row> expected{{150, 40, "DOS16 prim.: 20 KB"}, {160, 20, "BigDOS prim.: 10 KB"}};
    EXPECT_EQ(expected, list(disk, image::medium_pc_mbr));
}

TEST(PartitionListTest, BootSectorAtSectorZero) {
    struct Case {
        std::uint8_t per_logical_high;
        std::uint32_t total;
        Row row;
    };
    // Logical sectors are converted to 512-byte ones: 300 of 1024 bytes become 600. The size comes
    // from the boot sector alone, since the disk has four sectors while one row claims 100001. A
    // single sector rounds down to 0 KB.
    for (const Case& c : {Case{4, 300, {0, 600, "DOS16 part. 300 KB"}},
                          Case{2, 100001, {0, 100001, "BIGDOS part. 50000 KB"}},
                          Case{2, 1, {0, 1, "DOS16 part. 0 KB"}}}) {
        Disk disk(4);
        disk.boot_sector(0, c.total, c.per_logical_high);
        EXPECT_EQ(std::vector<Row>{c.row}, list(disk, image::medium_fat_boot)) << c.total;
    }
}

TEST(PartitionListTest, AtariOnlyRunsTheAtariScanWhateverTheType) {
    Disk disk = atari_disk();
    // The last Atari entry ends at 0x1F5, so the signature leaves the table whole and both scans
    // see the same entries.
    disk.sector(0)[0x1FE] = 0x55;
    disk.sector(0)[0x1FF] = 0xAA;
    EXPECT_EQ(5u, list(disk, image::medium_pc_mbr, false, true).size());
    EXPECT_TRUE(list(disk, image::medium_pc_mbr).empty());
}

TEST(ClassifyRootSectorTest, BootSectorNeedsAPlausibleParameterBlock) {
    struct Case {
        const char* name;
        bool gem, swapped_gem, media_f8, bpb, signature;
        RootClass expected;
    };
    using image::medium_atari, image::medium_fat_boot, image::medium_pc_mbr, image::medium_unknown;
    // The rows fix the order of precedence: a plausible boot sector beats the 55AA signature, and
    // the signature beats a GEM entry. The media byte 0xF8 alone decides nothing.
    for (const Case& c : {Case{"nothing", false, false, false, false, false, {medium_unknown, false}},
                          Case{"GEM", true, false, false, false, false, {medium_atari, false}},
                          Case{"swapped GEM", false, true, false, false, false, {medium_atari, true}},
                          Case{"GEM and a bare 0xF8", true, false, true, false, false, {medium_atari, false}},
                          Case{"GEM and a boot sector", true, false, true, true, false, {medium_fat_boot, false}},
                          Case{"GEM and 55AA", true, false, false, false, true, {medium_pc_mbr, false}},
                          Case{"0xF8 and 55AA", false, false, true, false, true, {medium_pc_mbr, false}},
                          Case{"boot sector and 55AA", false, false, true, true, true, {medium_fat_boot, false}}}) {
        test::Disk disk(4);
        if (c.bpb) disk.boot_sector(0, 3);
        // The changes below go to a copy, so the disk itself only supplies the parameter block.
        Sector s = disk.sector_copy(0);
        if (c.gem) std::memcpy(&s[0x1C7], "GEM", 3);
        // Swapping byte pairs moves the flag from 0x1C6 to 0x1C7, where it stays 0 here, and turns
        // "EM" at 0x1C8 into "ME".
        if (c.swapped_gem) {  // raw "G", flag, "M", "E"
            s[0x1C6] = 'G';
            s[0x1C8] = 'M';
            s[0x1C9] = 'E';
        }
        // This is set after the boot sector is built, so the table row has the last word on the
        // media byte.
        s[0x15] = c.media_f8 ? 0xF8 : 0;
        if (c.signature) {
            s[0x1FE] = 0x55;
            s[0x1FF] = 0xAA;
        }
        RootClass got = classify_root_sector(s);
        EXPECT_EQ(c.expected.medium_type, got.medium_type) << c.name;
        EXPECT_EQ(c.expected.swapped, got.swapped) << c.name;
    }
}

}  // namespace
}  // namespace retrodisk::gemdos
