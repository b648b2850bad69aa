/*
 * Checks that lost partitions found by a scan can be written back as an Atari partition table,
 * that the step can be undone, and that a sector range can be copied out. Finds go into a 512-byte
 * root held in memory; the old root is saved to a backup before sector 0 is written, and restoring
 * feeds that backup into the medium again. The root held by the caller and sector 0 on the medium
 * have to agree after success, and a failed step must leave both as they were. Results are judged
 * from the stored bytes rather than from what the calls return alone.
 */
#include "gemdos/partition_repair.h"

#include <gtest/gtest.h>

#include "gemdos/partition_extract.h"
#include "partition_disk.h"
#include "support/faulty_storage.h"

namespace retrodisk::gemdos {
namespace {

using test::Disk;
using test::stored_bytes;

// Unused places stay zero, so the table builder sees a list that ends after the given finds. The
// copy has no bound check: a list longer than SeekResults would write past it.
SeekResults results(std::initializer_list<SeekResult> finds) {
    SeekResults r{};
    std::copy(finds.begin(), finds.end(), r.begin());
    return r;
}

// A patterned sector makes untouched bytes recognisable. Offset 0x1C7 holds 455 * 7 mod 256 = 113,
// which is not 'G', so a written id cannot be mistaken for old content.
Sector old_root() {
    Sector root{};
    for (std::size_t i = 0; i < root.size(); ++i) root[i] = static_cast<std::uint8_t>(i * 7);
    return root;
}

// Entries are 12 bytes from 0x1C6: a flag, three id letters, then start and size as big-endian
// 32-bit numbers. Entry 3 therefore begins at 0x1EA.
std::vector<std::uint8_t> entry_bytes(const Sector& root, int i) {
    const std::uint8_t* e = &root[0x1C6 + 12 * static_cast<std::size_t>(i)];
    return {e, e + 12};
}

TEST(BuildAtariTableTest, GemEntriesThenOneXgmForAnExtendedFind) {
    Sector root = old_root();
    // Five finds meet four table places: the fifth is dropped and the return value counts entries
    // written, not finds.
    EXPECT_EQ(4, build_atari_table(root, results({{63, 1000}, {2000, 50}, {3000, 60}, {4000, 70}, {5000, 80}})));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 'G', 'E', 'M', 0, 0, 0, 63, 0, 0, 0x03, 0xE8}), entry_bytes(root, 0));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 'G', 'E', 'M', 0, 0, 0x0F, 0xA0, 0, 0, 0, 70}), entry_bytes(root, 3));
    EXPECT_EQ(old_root()[0x1FE], root[0x1FE]);  // no checksum

    root = old_root();
    // An extended find is entered from the sector before its boot sector, 2000 - 1 = 1999 =
    // 0x07CF, where the extended table lies. It also ends the table: the third find is ignored and
    // entry 2 keeps its old bytes.
    EXPECT_EQ(2, build_atari_table(root, results({{63, 1000}, {2000, 0x01020304, true}, {3000, 60}})));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 'X', 'G', 'M', 0, 0, 0x07, 0xCF, 1, 2, 3, 4}), entry_bytes(root, 1));
    EXPECT_EQ(entry_bytes(old_root(), 2), entry_bytes(root, 2));
    EXPECT_EQ(0, build_atari_table(root, SeekResults{}));
}

// Members are initialised in declaration order, so disk has to stand before medium, whose
// initialiser calls it.
struct WriteCase {
    Disk disk{100};
    std::unique_ptr<image::Medium> medium = disk.medium();
    Sector root = old_root();
    image::MemoryStorage backup;
};

TEST(WritePartitionTableTest, BackupFirstThenSectorZero) {
    WriteCase c;
    EXPECT_EQ(RootWrite::written, write_partition_table(*c.medium, c.root, false, results({{63, 20}}), c.backup));
    // The backup comes from the root passed in, not from the medium, whose sector 0 differs from
    // the pattern here. An empty backup would pass this comparison too, which is why the size is
    // checked next.
    EXPECT_TRUE(std::equal(c.backup.bytes().begin(), c.backup.bytes().end(), old_root().begin()));
    EXPECT_EQ(512u, c.backup.bytes().size());
    // The caller's root receives the new table as well, so it matches sector 0 after a successful
    // write.
    EXPECT_TRUE(std::equal(c.root.begin(), c.root.end(), stored_bytes(*c.medium).begin()));
    EXPECT_EQ('G', stored_bytes(*c.medium)[0x1C7]);

    WriteCase none;  // a scan that found nothing: backup only
    EXPECT_EQ(RootWrite::nothing_to_write, write_partition_table(*none.medium, none.root, false, {}, none.backup));
    EXPECT_EQ(512u, none.backup.bytes().size());
    EXPECT_EQ(0, stored_bytes(*none.medium)[0x1C7]);
}

TEST(WritePartitionTableTest, FailuresLeaveSectorZeroAndRootAlone) {
    WriteCase c;
    c.backup.fixed_size = 100;  // the backup cannot take 512 bytes
    EXPECT_EQ(RootWrite::backup_failed, write_partition_table(*c.medium, c.root, false, results({{63, 20}}), c.backup));
    EXPECT_EQ(0, stored_bytes(*c.medium)[0x1C7]);
    EXPECT_EQ(old_root(), c.root);

    // Here the backup can be stored and the write at byte 0 fails, so the result is write_failed
    // and the caller's root must still hold the old table.
    auto read_only = test::make_faulty_medium(std::vector<std::uint8_t>(512 * 10), {.write_fails_at = 0});
    Sector root = old_root();
    image::MemoryStorage backup;
    EXPECT_EQ(RootWrite::write_failed,
              write_partition_table(*read_only.medium, root, false, results({{63, 20}}), backup));
    EXPECT_EQ(old_root(), root);
}

TEST(WritePartitionTableTest, SwappedMediumGetsTheTableSwappedAndRestoresByteForByte) {
    Disk disk(100);
    disk.atari_entry(0, 0, "GEM", 5, 10);
    auto medium = disk.medium(true);
    medium->set_layout({0, 512, false, true});  // the browser's logical view
    // Two views of sector 0 are kept: this one in stored, swapped order for comparing the medium,
    // and root below in logical order as the functions expect it.
    const std::vector<std::uint8_t> original(stored_bytes(*medium).begin(), stored_bytes(*medium).begin() + 512);
    Sector root = disk.sector_copy(0);  // logical order
    image::MemoryStorage backup;
    ASSERT_EQ(RootWrite::written, write_partition_table(*medium, root, true, results({{63, 20}}), backup));
    Sector stored;
    std::memcpy(stored.data(), stored_bytes(*medium).data(), 512);
    // The raw bytes are classified without undoing the swap; being recognised as swapped proves
    // that the table went out in the medium's own byte order.
    EXPECT_EQ(11, classify_root_sector(stored).medium_type);
    EXPECT_TRUE(classify_root_sector(stored).swapped);
    EXPECT_TRUE(medium->layout().swapped);  // the browser's view is put back

    RootRestore restored = restore_partition_table(*medium, root, true, backup);
    ASSERT_TRUE(restored.written());
    EXPECT_EQ(11, restored.classified.medium_type);
    EXPECT_TRUE(restored.classified.swapped);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), stored_bytes(*medium).begin()));
    // Restoring also brings the caller's root back, in logical order although the medium holds
    // swapped bytes.
    EXPECT_EQ(disk.sector_copy(0), root);
}

TEST(RestorePartitionTableTest, ShortFileReplacesOnlyItsBytes) {
    Disk disk(10);
    auto medium = disk.medium();
    Sector root = old_root();
    image::MemoryStorage short_file(std::vector<std::uint8_t>(100, 0xAB));
    RootRestore restored = restore_partition_table(*medium, root, false, short_file);
    ASSERT_TRUE(restored.written());
    EXPECT_EQ(0xAB, stored_bytes(*medium)[99]);
    // Past the end of the file the bytes come from root: offset 100 holds 700 mod 256 = 188.
    EXPECT_EQ(old_root()[100], stored_bytes(*medium)[100]);
    EXPECT_EQ(old_root()[0x1FF], stored_bytes(*medium)[0x1FF]);

    auto read_only = test::make_faulty_medium(std::vector<std::uint8_t>(512 * 10), {.write_fails_at = 0});
    Sector kept = old_root();
    image::MemoryStorage saved(std::vector<std::uint8_t>(512, 1));
    EXPECT_EQ(RootRestore::Status::write_failed, restore_partition_table(*read_only.medium, kept, false, saved).status);
    EXPECT_EQ(old_root(), kept);
}

TEST(ExtractPartitionTest, CopiesTheRangeAsStoredOrSwapped) {
    Disk disk(1000);
    // i * 13 alone repeats every 256 bytes and would make all sectors alike; adding the sector
    // number lets a copy from the wrong start be noticed.
    for (std::size_t i = 0; i < disk.bytes.size(); ++i) disk.bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 512);
    auto medium = disk.medium();
    medium->set_layout({0, 512, false, true});  // a swapped medium's view: the extract still copies as stored
    for (bool swap : {false, true}) {
        image::MemoryStorage out;
        auto outcome = extract_partition(*medium, {100, 600}, swap, out);
        ASSERT_EQ(ExtractOutcome::Status::done, outcome.status);
        // The range is a start and a count, so {100, 600} covers sectors 100 to 699.
        std::vector<std::uint8_t> expected(disk.bytes.begin() + 100 * 512, disk.bytes.begin() + 700 * 512);
        if (swap) image::swap_words_in_place(expected.data(), expected.size());
        EXPECT_EQ(expected, out.bytes()) << swap;
        EXPECT_EQ(600u * 512, outcome.bytes_written);
    }
    image::MemoryStorage empty;
    EXPECT_EQ(0u, extract_partition(*medium, {10, 0}, false, empty).bytes_written);
    EXPECT_TRUE(empty.bytes().empty());
}

TEST(ExtractPartitionTest, ReportsTheFirstUnreadableSectorAndKeepsWhatWasRead) {
    Disk disk(1000);
    auto medium = disk.medium();
    image::MemoryStorage out;
    // Sectors 900 to 999 exist and 1000 is the first one past the end, so 100 of the 300 sectors
    // reach the output before the read fails.
    auto outcome = extract_partition(*medium, {900, 300}, false, out);
    EXPECT_EQ(ExtractOutcome::Status::read_failed, outcome.status);
    EXPECT_EQ(1000u, outcome.failed_sector);
    EXPECT_EQ(100u * 512, out.bytes().size());

    image::MemoryStorage full;
    // Room for two sectors out of ten makes the output, not the medium, the cause of the failure.
    full.fixed_size = 1024;
    EXPECT_EQ(ExtractOutcome::Status::write_failed, extract_partition(*medium, {0, 10}, false, full).status);
}

}  // namespace
}  // namespace retrodisk::gemdos
