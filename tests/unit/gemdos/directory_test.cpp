/*
 * Checks how FAT folders are loaded into a Directory, listed as text rows and named for the PC.
 * Cases that need a disk build a FatImage; open() copies it into a medium and loads the root,
 * load_directory() follows a cluster chain into a buffer, and list_entries() turns that buffer
 * into rows. An image must be complete before open(), because later edits do not reach the medium.
 */
#include "gemdos/directory.h"

#include <gtest/gtest.h>

#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::gemdos {
namespace {

using test::FatImage;

// medium is declared first so that it is destroyed after the volume that points to it. Moving an
// Opened leaves the medium at the same address.
struct Opened {
    std::unique_ptr<image::Medium> medium;
    FatVolume volume;
    Directory root;
};

Opened open(const FatImage& image) {
    Opened o{image.medium(), {}, {}};
    // ASSERT cannot be used here, because it returns without a value.
    EXPECT_EQ(VolumeError::none, open_volume(*o.medium, 0, o.volume));
    EXPECT_TRUE(load_root_directory(o.volume, o.root));
    return o;
}

TEST(Directory, RootListingShowsLiveEntriesInOrderAndMapsRows) {
    FatImage image;
    FatImage::put_entry(image.root_entry(0), "DISK    VOL", 0x08, 0, 0);
    FatImage::put_entry(image.root_entry(1), "\xE5OLD    TXT", 0, 5, 10);
    FatImage::put_entry(image.root_entry(2), "README  TXT", 0x21, 6, 1234);
    FatImage::put_entry(image.root_entry(3), "GAMES      ", 0x10, 7, 0);
    FatImage::put_entry(image.root_entry(4), ".HIDDEN    ", 0, 0, 0);
    // entry 5 is unused; entry 6 is stale and must not show
    FatImage::put_entry(image.root_entry(6), "STALE   TXT", 0, 0, 1);
    auto o = open(image);
    Listing root = list_entries(o.root, o.volume.geometry, ListingRule::root);
    EXPECT_EQ((std::vector<std::string>{"DISK    .VOL  VOL", "README  .TXT  1234", "GAMES   .     DIR",
                                        ".HIDDEN .     0"}),
              root.rows);
    // Offsets count 32 bytes per stored entry, deleted ones included, so README at index 2 maps to
    // 64.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 64, 96, 128}), root.offsets);
    // A re-listing leaves out names that begin with a dot.
    EXPECT_EQ(3u, list_entries(o.root, o.volume.geometry, ListingRule::relist).rows.size());
}

TEST(Directory, NamesAndPathLine) {
    auto name = [](const char* s) {
        StoredName n;
        std::copy(s, s + 11, n.begin());
        return n;
    };
    EXPECT_EQ("README.TXT", pc_name(name("README  TXT")));
    EXPECT_EQ("GAMES", pc_name(name("GAMES      ")));
    // Each part ends at its first space, so DOC is dropped here and the C in the next name.
    EXPECT_EQ("MY.TXT", pc_name(name("MY DOC  TXT")));
    EXPECT_EQ("A.B", pc_name(name("A       B C")));
    Directory dir;
    EXPECT_EQ("ROOT", path_line(dir));
    dir.depth = 3;
    dir.names = {name("GAMES      "), name("UTIL    DIR"), name("ABCDEFGHXYZ")};
    EXPECT_EQ("/GAMES/UTIL.DIR/ABCDEFGH.XYZ/", path_line(dir));
}

TEST(Directory, FolderChainIsHeldUpToTheBufferLimit) {
    // 512-byte clusters: the chain is cut after the cluster that reaches byte 50176.
    FatImage image({512, 1, 1, 64, 2, 300});
    std::vector<std::uint16_t> chain;
    for (std::uint16_t c = 2; c < 2 + 120; ++c) chain.push_back(c);
    // Filling with 'A' makes every 32-byte slot a live entry, so the row counts depend only on how
    // much was loaded.
    image.put_chain(chain, std::vector<std::uint8_t>(120 * 512, 'A'));
    auto o = open(image);
    Directory dir;
    ASSERT_TRUE(load_directory(o.volume, 2, dir));
    EXPECT_EQ(98u, dir.sectors);
    EXPECT_TRUE(dir.cut);
    EXPECT_EQ(98u, dir.cluster_sectors.size());
    EXPECT_EQ(0, dir.buffer[98 * 512]);  // the end marker follows the data
    EXPECT_EQ(512u, list_entries(dir, o.volume.geometry, ListingRule::relist).rows.size());  // the row limit
    // 98 * 512 / 32 is 1568 rows, well past the 512 at which the relist rule stops.
    EXPECT_EQ(98u * 512 / 32, list_entries(dir, o.volume.geometry, ListingRule::every).rows.size());
}

TEST(Directory, LargeClustersLoadWhileTheyFit) {
    for (std::uint32_t spc : {64u, 128u}) {  // 32 KiB and 64 KiB clusters
        FatImage image({512, spc, 1, 64, 1, 7 + spc * 4});
        image.put_chain({2, 3}, {});
        FatImage::put_entry(image.cluster(3), "LATER      ", 0, 0, 0);
        auto o = open(image);
        Directory dir;
        ASSERT_TRUE(load_directory(o.volume, 2, dir)) << spc;
        // One cluster is held in both rounds. A second one of 32 KiB would reach byte 65536, while
        // a first one of 64 KiB is taken whole.
        EXPECT_EQ(spc, dir.sectors);
        EXPECT_TRUE(dir.cut);
        EXPECT_GE(dir.buffer.size(), spc * 512 + 512);
    }
}

TEST(Directory, BrokenChainOrFailedReadLeavesTheDirectoryAsItWas) {
    FatImage image({512, 1, 1, 64, 1, 100});
    image.make_folder(2, 0);
    image.set_fat(3, 4);
    image.set_fat(4, 3);  // a loop
    // The data area starts at sector 7, so the clusters run from 2 to 94.
    image.set_fat(5, 99); // outside the volume
    image.set_fat(6, 0xFFFF);
    auto o = open(image);
    Directory dir;
    ASSERT_TRUE(load_directory(o.volume, 2, dir));
    const auto before = dir.buffer;
    EXPECT_FALSE(load_directory(o.volume, 3, dir));
    EXPECT_FALSE(load_directory(o.volume, 5, dir));
    EXPECT_EQ(before, dir.buffer);
    EXPECT_EQ(2u, dir.first_cluster);
    // The FAT is already in memory, so the chain of cluster 6 stays valid and only the read of its
    // data fails.
    test::stored_bytes(*o.medium).resize(image.cluster(6) - image.bytes.data());
    EXPECT_FALSE(load_directory(o.volume, 6, dir));
    EXPECT_EQ(before, dir.buffer);
}

}  // namespace
}  // namespace retrodisk::gemdos
