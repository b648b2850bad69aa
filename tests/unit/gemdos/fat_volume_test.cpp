/*
 * Checks how a FAT16 volume is opened, measured, walked and written back. A case shapes a
 * FatImage, takes a medium from it and calls open_volume(), which fills the geometry and loads the
 * FAT; ChainWalk and the free-cluster searches then work on that volume. Changes made with
 * set_fat_entry() are checked on the medium after write_fats(), by reading its stored bytes. The
 * medium has to outlive the volume, which keeps a pointer to it.
 */
#include "gemdos/fat_volume.h"

#include <gtest/gtest.h>

#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::gemdos {
namespace {

using test::FatImage;
using test::FatLayout;

TEST(FatVolume, LargeLogicalSectorsPlaceEveryArea) {
    // The partition starts 1536 bytes in, at medium sector 3, while its own sectors are 2048 bytes
    // long. The root follows two FATs of 20 sectors at 1 + 40 = 41, and its 512 entries fill 8
    // sectors, so the data begins at 49.
    FatLayout layout{2048, 2, 1, 512, 20, 2000, 3 * 512};
    FatImage image(layout);
    std::memcpy(image.cluster(2), "CLUSTER2", 8);
    auto medium = image.medium();
    FatVolume volume;
    ASSERT_EQ(VolumeError::none, open_volume(*medium, 3, volume));
    const auto& g = volume.geometry;
    EXPECT_EQ(8u, g.root_dir_sectors);
    EXPECT_EQ(41u, g.root_dir_start);
    EXPECT_EQ(49u, g.data_start);
    EXPECT_EQ((2000u - 49) / 2, g.cluster_count);
    std::vector<std::uint8_t> cluster(g.cluster_bytes());
    // Both the position and the count are in logical sectors, so 2 sectors here are one whole
    // cluster of 4096 bytes.
    ASSERT_TRUE(read_volume_sectors(volume, g.cluster_sector(2), 2, cluster.data()));
    EXPECT_EQ(0, std::memcmp(cluster.data(), "CLUSTER2", 8));
    // Confirms that the fixture put the marker where the geometry says, so that a shared mistake
    // in the offsets cannot pass.
    EXPECT_EQ(3u * 512 + 49 * 2048, static_cast<std::uint64_t>(image.cluster(2) - image.bytes.data()));
}

TEST(FatVolume, TotalFromThe32BitFieldWhenThe16BitFieldIsZero) {
    // 70000 does not fit in 16 bits. Its 17363 clusters need a FAT of more than one sector, and
    // 256 sectors have room for 65536 entries.
    FatImage image({512, 4, 1, 512, 256, 70000});
    auto medium = image.medium();
    FatVolume volume;
    ASSERT_EQ(VolumeError::none, open_volume(*medium, 0, volume));
    EXPECT_EQ(70000u, volume.geometry.total_sectors);
    EXPECT_EQ(volume.geometry.cluster_count, volume.free_clusters);
}

// Every case starts from a valid default image and changes only the fields it names. Some changes
// break more than one limit, so the order of the checks matters: a FAT of 258 sectors also leaves
// no room for data in 200 sectors, yet its size must be the reason given.
TEST(FatVolume, BootSectorsOutsideTheLimitsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        void (*change)(std::uint8_t*);
        VolumeError error;
        const char* text;
    } cases[] = {
        {"sector size 256", [](std::uint8_t* b) { put_le16(b + 11, 256); }, VolumeError::sector_size, "256"},
        {"sector size 0", [](std::uint8_t* b) { put_le16(b + 11, 0); }, VolumeError::sector_size, "multiple of 512"},
        {"no sectors per cluster", [](std::uint8_t* b) { b[13] = 0; }, VolumeError::cluster_size, "0 sectors"},
        {"128 KiB cluster", [](std::uint8_t* b) { put_le16(b + 11, 4096); b[13] = 32; }, VolumeError::cluster_size, "131072"},
        {"FAT above 132000", [](std::uint8_t* b) { put_le16(b + 22, 258); }, VolumeError::fat_too_large, "132096"},
        {"FAT too small", [](std::uint8_t* b) { put_le16(b + 19, 60000); }, VolumeError::fat_too_small, "clusters"},
        {"root above 51200", [](std::uint8_t* b) { put_le16(b + 17, 1616); }, VolumeError::root_too_large, "51712"},
        {"no data area", [](std::uint8_t* b) { put_le16(b + 19, 5); }, VolumeError::no_data_area, "ends"},
        {"12-bit FAT", [](std::uint8_t* b) { b[38] = 0x29; std::memcpy(b + 54, "FAT12   ", 8); }, VolumeError::fat12, "12-bit"},
    };
    for (const auto& c : cases) {
        FatImage image;
        c.change(image.bytes.data());
        auto medium = image.medium();
        FatVolume volume;
        EXPECT_EQ(c.error, open_volume(*medium, 0, volume)) << c.what;
        // The text quotes numbers such as 132096, which is 258 * 512, so the geometry must be
        // filled in even when the volume is refused.
        EXPECT_NE(std::string::npos, volume_error_text(c.error, volume.geometry).find(c.text)) << c.what;
        EXPECT_TRUE(volume.fat.empty()) << c.what;
    }
}

TEST(FatVolume, AFatThatCannotBeReadWholeRefusesTheVolume) {
    FatImage image({512, 2, 1, 64, 4, 200});
    auto& bytes = image.bytes;
    // The first FAT covers sectors 1 to 4, but the medium now ends after sector 3.
    bytes.resize(512 + 3 * 512);  // the medium ends inside the first FAT
    auto medium = image.medium();
    FatVolume volume;
    EXPECT_EQ(VolumeError::fat_unreadable, open_volume(*medium, 0, volume));
    EXPECT_EQ(nullptr, volume.medium);
    // Sector 100 lies past the end of the shortened medium, so not even the boot sector can be
    // read.
    EXPECT_EQ(VolumeError::boot_unreadable, open_volume(*medium, 100, volume));
}

TEST(FatVolume, UsageLineHalvesBeforeScaling) {
    FatImage a({512, 2, 1, 64, 1, 200});
    a.set_fat(2, 0xFFFF);
    a.set_fat(3, 0xFFFF);
    auto ma = a.medium();
    FatVolume va;
    ASSERT_EQ(VolumeError::none, open_volume(*ma, 0, va));
    // Clusters are 1 KB here and both counts are even, so halving loses nothing.
    EXPECT_EQ("Used: 2 KB  Free: " + std::to_string(va.geometry.cluster_count - 2) + " KB", usage_line(va));

    FatImage b({1024, 1, 1, 64, 1, 100});
    for (int c : {2, 3, 4}) b.set_fat(static_cast<std::uint32_t>(c), 0xFFFF);
    auto mb = b.medium();
    FatVolume vb;
    ASSERT_EQ(VolumeError::none, open_volume(*mb, 0, vb));
    EXPECT_EQ(3u, vb.used_clusters);
    // Three used clusters of 1 KB are shown as 2 KB: half of 3 is rounded down to 1 and then
    // doubled. Only the start of the line is compared.
    EXPECT_EQ(0u, usage_line(vb).find("Used: 2 KB  Free: "));
}

TEST(FatVolume, ChainWalkEndsOnMarksAndStopsOnDamage) {
    FatImage image;
    image.set_fat(2, 3);
    image.set_fat(3, 0xFFF1);  // any value above 0xFFF0 ends a chain
    image.set_fat(5, 6);
    image.set_fat(6, 5);       // a loop
    image.set_fat(7, 0xFFF0);  // a link to a cluster the volume does not have
    image.set_fat(8, 0);       // a link to a free entry
    image.set_fat(9, 8);
    auto medium = image.medium();
    FatVolume volume;
    ASSERT_EQ(VolumeError::none, open_volume(*medium, 0, volume));

    // The walk begins on cluster 2 itself. The first advance() reaches 3, and the second meets the
    // end mark.
    ChainWalk ends(volume, 2);
    ends.advance();
    EXPECT_EQ(3u, ends.cluster());
    ends.advance();
    EXPECT_TRUE(ends.ended());
    EXPECT_FALSE(ends.broken());

    for (std::uint32_t start : {5u, 7u, 9u}) {
        ChainWalk walk(volume, start);
        // Four steps are enough to expose each kind of damage, and the limit keeps the test from
        // hanging if a loop goes unnoticed.
        for (int i = 0; i < 4 && !walk.ended() && !walk.broken(); ++i) walk.advance();
        EXPECT_TRUE(walk.broken()) << start;
    }
    // A bad start is reported at once, without a call to advance(). Cluster 0 and the number just
    // above the highest are both out of range.
    EXPECT_TRUE(ChainWalk(volume, 0).broken());
    EXPECT_TRUE(ChainWalk(volume, volume.geometry.highest_cluster() + 1).broken());
}

TEST(FatVolume, RunsFollowContiguousClustersOnly) {
    FatImage image;
    image.put_chain({2, 3, 4, 7, 8}, {});
    auto medium = image.medium();
    FatVolume volume;
    ASSERT_EQ(VolumeError::none, open_volume(*medium, 0, volume));
    ChainWalk walk(volume, 2);
    // The limit of 2 cuts the run although cluster 4 follows directly; the walk then stands on 4.
    auto run = walk.take_run(2);
    EXPECT_EQ(2u, run.first);
    EXPECT_EQ(2u, run.count);
    // Cluster 4 is followed by 7, so the run has one cluster even though ten were allowed.
    run = walk.take_run(10);
    EXPECT_EQ(4u, run.first);
    EXPECT_EQ(1u, run.count);
    run = walk.take_run(10);
    EXPECT_EQ(7u, run.first);
    EXPECT_EQ(2u, run.count);
    EXPECT_TRUE(walk.ended());
}

TEST(FatVolume, FreeClusterSearchNeverWraps) {
    FatImage image;
    auto medium = image.medium();
    FatVolume volume;
    ASSERT_EQ(VolumeError::none, open_volume(*medium, 0, volume));
    set_fat_entry(volume, 2, end_of_chain);
    EXPECT_EQ(3u, first_free_cluster(volume).value());
    // The search begins after the given cluster, so 4 itself is not returned although it is free.
    EXPECT_EQ(5u, next_free_cluster(volume, 4).value());
    // Cluster 3 is still free, but it lies before the starting point and is not found.
    EXPECT_FALSE(next_free_cluster(volume, volume.geometry.highest_cluster()).has_value());
}

TEST(FatVolume, BothFatCopiesAreWrittenEvenWhenTheBootSectorNamesOne) {
    FatImage image;
    // Byte 16 holds the number of FATs. The image still has room for two, and the second must not
    // go stale.
    image.bytes[16] = 1;
    auto medium = image.medium();
    FatVolume volume;
    ASSERT_EQ(VolumeError::none, open_volume(*medium, 0, volume));
    set_fat_entry(volume, 2, 3);
    mark_end_of_chain(volume, 3);
    ASSERT_TRUE(write_fats(volume));
    FatImage after;
    // The image kept its old bytes, so the medium's are placed in a second image with the same
    // layout, whose fat() can decode either copy.
    after.bytes = test::stored_bytes(*medium);
    for (int copy : {0, 1}) {
        EXPECT_EQ(3, after.fat(2, copy));
        EXPECT_EQ(0xFFFF, after.fat(3, copy));
    }
}

TEST(FatVolume, SwappedMediumHoldsEveryWordExchanged) {
    FatImage image;
    image.set_fat(2, 0x1234);
    auto plain = image.medium(false);
    auto swapped = image.medium(true);
    FatVolume a, b;
    ASSERT_EQ(VolumeError::none, open_volume(*plain, 0, a));
    ASSERT_EQ(VolumeError::none, open_volume(*swapped, 0, b));
    EXPECT_EQ(a.fat, b.fat);
    EXPECT_EQ(0x1234, fat_entry(b, 2));
    set_fat_entry(b, 5, 0xABCD);
    ASSERT_TRUE(write_fats(b));
    const auto& stored = test::stored_bytes(*swapped);
    // Entry 5 starts at byte 10 of the FAT. 0xABCD would normally be stored as CD AB, and the
    // exchange within the word makes it AB CD.
    EXPECT_EQ(0xCD, stored[512 + 11]);  // the low byte of entry 5 at the odd offset
    EXPECT_EQ(0xAB, stored[512 + 10]);
}

}  // namespace
}  // namespace retrodisk::gemdos
