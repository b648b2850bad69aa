/*
 * Deletes entries from a FAT volume in memory and inspects the image that results. An image is
 * filled with entries and cluster chains, opened as a volume with its root directory, and read
 * back from the medium after remove_entry. A removal has to mark the entry and its own long-name
 * pieces, free the chain in both FATs and keep the directory and free count held in memory in
 * step. Refused removals must leave the medium unchanged.
 */
#include "gemdos/remove.h"

#include <gtest/gtest.h>

#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::gemdos {
namespace {

using test::FatImage;

// EXPECT is used because GoogleTest's ASSERT macros return from the function and cannot be used in
// a constructor. The medium is declared first, so it is destroyed after the volume opened on it.
struct Opened {
    explicit Opened(const FatImage& image) : medium(image.medium()) {
        EXPECT_EQ(VolumeError::none, open_volume(*medium, 0, volume));
        EXPECT_TRUE(load_root_directory(volume, dir));
    }
    // The old image supplies only the layout; with the medium's bytes put in, the fixture's
    // accessors read the state after the removal.
    FatImage after(const FatImage& before) const {
        FatImage a(before.l);
        a.bytes = test::stored_bytes(*medium);
        return a;
    }
    std::unique_ptr<image::Medium> medium;
    FatVolume volume;
    Directory dir;
};

// A long-name piece for `name11` (its checksum in byte 13).
void put_long_name_piece(std::uint8_t* e, std::uint8_t order, const std::string& name11) {
    // The name must be exactly as long as the stored form, as the copy below has no bound. Its
    // checksum is what ties a piece to its short entry.
    StoredName n;
    std::copy(name11.begin(), name11.end(), n.begin());
    std::memset(e, 0, 32);
    e[0] = order;
    e[1] = 'x';
    e[11] = 0x0F;
    e[13] = long_name_checksum(n);
}

TEST(RemoveEntry, FileChainFreedInBothFatsAndItsLongNameGoesWithIt) {
    FatImage image;
    FatImage::put_entry(image.root_entry(0), "KEEP    TXT", 0, 2, 100);
    image.put_chain({2}, test::pattern(100));
    // Pieces stand in reverse order before the short entry: 0x42 is piece 2 with the mark for the
    // last one, and 0x01 lies next to the entry.
    put_long_name_piece(image.root_entry(1), 0x42, "BIG     BIN");
    put_long_name_piece(image.root_entry(2), 0x01, "BIG     BIN");
    FatImage::put_entry(image.root_entry(3), "BIG     BIN", 0, 3, 3000);
    image.put_chain({3, 4, 7}, test::pattern(3000));
    Opened v(image);
    const std::uint32_t free_before = v.volume.free_clusters;

    // An entry is named by its byte offset in the directory, 32 bytes each, so the fourth is at
    // 96.
    ASSERT_EQ(RemoveResult::done, remove_entry(v.volume, v.dir, 3 * 32));
    FatImage a = v.after(image);
    for (int i : {1, 2, 3}) EXPECT_EQ(0xE5, a.root_entry(i)[0]) << i;
    EXPECT_EQ('K', a.root_entry(0)[0]);
    for (int copy : {0, 1}) {
        for (std::uint32_t c : {3u, 4u, 7u}) EXPECT_EQ(0, a.fat(c, copy)) << c;
        // The neighbouring file's cluster must stay in use in both copies.
        EXPECT_EQ(0xFFFF, a.fat(2, copy));
    }
    EXPECT_EQ(free_before + 3, v.volume.free_clusters);
    // The directory held in memory is marked as well, so it can be used on without loading it
    // again.
    EXPECT_EQ(0xE5, v.dir.buffer[3 * 32]);
}

TEST(RemoveEntry, LongNamePiecesOfAnotherNameStay) {
    FatImage image;
    // The piece stands right before the entry but carries another name's checksum, so nearness
    // alone must not get it deleted.
    put_long_name_piece(image.root_entry(0), 0x41, "OTHER   TXT");
    FatImage::put_entry(image.root_entry(1), "EMPTY      ", 0, 0, 0);
    Opened v(image);
    ASSERT_EQ(RemoveResult::done, remove_entry(v.volume, v.dir, 32));
    FatImage a = v.after(image);
    EXPECT_EQ(0x41, a.root_entry(0)[0]);
    EXPECT_EQ(0xE5, a.root_entry(1)[0]);
}

TEST(RemoveEntry, OnlyEmptyFoldersGo) {
    FatImage image({512, 1, 1, 64, 1, 100});
    image.make_folder(2, 0);
    FatImage::put_entry(image.root_entry(0), "FULL       ", 0x10, 2, 0);
    // The first two 32-byte entries are "." and "..", so a folder's own content begins at 64; the
    // two links alone do not make it full.
    FatImage::put_entry(image.cluster(2) + 64, "NOTE    TXT", 0, 0, 0);
    image.make_folder(3, 0);
    FatImage::put_entry(image.root_entry(1), "EMPTIED    ", 0x10, 3, 0);
    // A first byte of 0xE5 marks a deleted entry, so this folder counts as empty.
    FatImage::put_entry(image.cluster(3) + 64, "\xE5OLD    TXT", 0, 0, 0);
    FatImage::put_entry(image.root_entry(2), "LABEL      ", 0x08, 0, 0);
    Opened v(image);
    const auto before = test::stored_bytes(*v.medium);

    EXPECT_EQ(RemoveResult::not_empty, remove_entry(v.volume, v.dir, 0));
    EXPECT_EQ(RemoveResult::not_found, remove_entry(v.volume, v.dir, 2 * 32));  // the label
    EXPECT_EQ(RemoveResult::not_found, remove_entry(v.volume, v.dir, 5 * 32));  // unused
    // An offset that is not a multiple of 32 would point into the middle of an entry and is
    // refused.
    EXPECT_EQ(RemoveResult::not_found, remove_entry(v.volume, v.dir, 33));
    EXPECT_EQ(before, test::stored_bytes(*v.medium));

    ASSERT_EQ(RemoveResult::done, remove_entry(v.volume, v.dir, 32));
    FatImage a = v.after(image);
    EXPECT_EQ(0xE5, a.root_entry(1)[0]);
    EXPECT_EQ(0, a.fat(3, 0));
    EXPECT_EQ(0, a.fat(3, 1));
    EXPECT_EQ(0xFFFF, a.fat(2, 0));
}

TEST(RemoveEntry, ABrokenChainIsFreedAsFarAsItIsSound) {
    FatImage image;
    FatImage::put_entry(image.root_entry(0), "LOOP    BIN", 0, 2, 5000);
    image.set_fat(2, 3);
    // The size asks for more clusters than the loop has, so it is the return to cluster 2 that has
    // to end the walk. Both clusters are freed, the result is still done, and cluster 9, which the
    // chain never names, stays in use.
    image.set_fat(3, 2);  // back to the start
    image.set_fat(9, 0xFFFF);
    Opened v(image);
    ASSERT_EQ(RemoveResult::done, remove_entry(v.volume, v.dir, 0));
    FatImage a = v.after(image);
    EXPECT_EQ(0, a.fat(2));
    EXPECT_EQ(0, a.fat(3));
    EXPECT_EQ(0xFFFF, a.fat(9));
}

}  // namespace
}  // namespace retrodisk::gemdos
