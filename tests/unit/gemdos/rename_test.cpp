/*
 * Renames and moves entries on a FAT volume whose storage can be made to fail, and checks the
 * bytes that reach it. A rename within one folder rewrites the name in place; a move makes a new
 * entry in the target, repoints ".." if a folder moves, and deletes the old entry last. Cluster
 * chains and file data stay where they are. That order is what the failure cases rest on: at each
 * point at least one entry still leads to the data. The directories passed in are kept up to date,
 * so later calls can go on using them.
 */
#include "gemdos/rename.h"

#include <gtest/gtest.h>

#include "gemdos/remove.h"
#include "gemdos/volume.h"
#include "support/faulty_storage.h"
#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::gemdos {
namespace {

using test::FatImage;

// 512-byte sectors, 2 per cluster: the root at sectors 3..6, cluster c at 7 + 2 (c - 2).
// Root: README.TXT (cluster 2), LONG.TXT with two long-name pieces (cluster 3),
// folder A (cluster 4) holding folder B (cluster 5) holding NOTE.TXT, folder C (cluster 6).
constexpr std::uint32_t readme = 0, long_txt = 3 * 32, folder_a = 4 * 32, folder_c = 5 * 32;
// These byte offsets are where faults are placed. Data clusters count from 2, so cluster 6 begins
// at (7 + 8) * 512 = 7680.
constexpr std::uint64_t root_byte = 3 * 512;
std::uint64_t cluster_byte(std::uint32_t c) { return (7 + 2 * (c - 2)) * 512; }

// Reads as many characters as the stored name has, so the argument must be padded with spaces to
// eleven.
StoredName stored(const std::string& name11) {
    StoredName n;
    std::copy_n(name11.begin(), n.size(), n.begin());
    return n;
}

void put_long_name_piece(std::uint8_t* e, std::uint8_t order, const std::string& name11) {
    std::memset(e, 0, 32);
    e[0] = order;
    e[1] = 'x';
    e[11] = 0x0F;
    // The checksum of the short name in byte 13 makes this piece belong to it, so it has to go
    // when that name changes.
    e[13] = long_name_checksum(stored(name11));
}

// Root entries 0 to 5 are taken, which makes 6 the first free one; the tests below expect moved
// entries there. README has nonzero attribute, time and date values so that a field lost in a move
// would show.
FatImage sample() {
    FatImage image;
    FatImage::put_entry(image.root_entry(0), "README  TXT", 0x01, 2, 100, 0x1234, 0x5678);
    image.root_entry(0)[13] = 0x42;  // creation time: moves with the entry like every other field
    image.put_chain({2}, test::pattern(100));
    put_long_name_piece(image.root_entry(1), 0x42, "LONG    TXT");
    put_long_name_piece(image.root_entry(2), 0x01, "LONG    TXT");
    FatImage::put_entry(image.root_entry(3), "LONG    TXT", 0, 3, 50);
    image.put_chain({3}, test::pattern(50, 2));
    FatImage::put_entry(image.root_entry(4), "A          ", 0x10, 4, 0);
    image.make_folder(4, 0);
    FatImage::put_entry(image.cluster(4) + 64, "B          ", 0x10, 5, 0);
    // The second argument is the parent's cluster that ".." will hold: 4 for folder A, while
    // folders in the root have 0.
    image.make_folder(5, 4);
    FatImage::put_entry(image.cluster(5) + 64, "NOTE    TXT", 0, 0, 0);
    FatImage::put_entry(image.root_entry(5), "C          ", 0x10, 6, 0);
    image.make_folder(6, 0);
    return image;
}

// The volume over a medium that may fail, and its folders entered by path.
struct Opened {
    // The storage pointer is kept beside the medium so that tests can set faults and count writes
    // and flushes after the volume is open.
    explicit Opened(const FatImage& image) {
        auto m = test::make_faulty_medium(image.bytes);
        storage = m.storage;
        medium = std::move(m.medium);
        EXPECT_EQ(VolumeError::none, open_volume(*medium, 0, fat));
        EXPECT_TRUE(load_root_directory(fat, root));
    }
    Directory folder(const std::string& path) {
        Volume volume{fat, root};
        EXPECT_EQ(Move::done, enter_path(volume, path).result) << path;
        return volume.current;
    }
    // sample() gives only the layout here; its bytes are replaced by what the storage holds now.
    FatImage after() const {
        FatImage a(sample().l);
        a.bytes = storage->bytes();
        return a;
    }
    std::unique_ptr<image::Medium> medium;
    test::FaultyStorage* storage = nullptr;
    FatVolume fat;
    Directory root;
};

std::string name_of(const std::uint8_t* entry) { return std::string(entry, entry + 11); }
// Bytes 11 to 31 are everything but the name: attributes, times, first cluster and size. Comparing
// them shows that a rename changes nothing else.
std::vector<std::uint8_t> fields_of(const std::uint8_t* entry) { return {entry + 11, entry + 32}; }

TEST(RenameEntry, InPlaceRewritesTheNameAndDeletesTheLongNamePieces) {
    const FatImage image = sample();
    Opened v(image);
    ASSERT_EQ(RenameResult::done, rename_entry(v.fat, v.root, long_txt, v.root, stored("SHORT   TXT")));
    FatImage a = v.after();
    EXPECT_EQ("SHORT   TXT", name_of(a.root_entry(3)));
    // The const_cast is needed because root_entry cannot be called on a const image; it is only
    // read through.
    EXPECT_EQ(fields_of(const_cast<FatImage&>(image).root_entry(3)), fields_of(a.root_entry(3)));
    EXPECT_EQ(0xE5, a.root_entry(1)[0]);
    EXPECT_EQ(0xE5, a.root_entry(2)[0]);
    EXPECT_EQ(0xFFFF, a.fat(3, 0));
    EXPECT_EQ(0xFFFF, a.fat(3, 1));
    EXPECT_EQ("SHORT   TXT", name_of(v.root.buffer.data() + long_txt));  // the held directory shows it too

    // The same 8.3 name in other letters is the same entry: nothing is written.
    const std::size_t writes = v.storage->writes.size();
    // Names compare without regard to case, so this succeeds with no write and the entry keeps its
    // capitals.
    EXPECT_EQ(RenameResult::done, rename_entry(v.fat, v.root, readme, v.root, stored("readme  txt")));
    EXPECT_EQ(writes, v.storage->writes.size());
    EXPECT_EQ("README  TXT", name_of(v.after().root_entry(0)));
}

TEST(RenameEntry, MoveMakesTheSameEntryInTheTargetAndDeletesTheOldOne) {
    const FatImage image = sample();
    Opened v(image);
    Directory b = v.folder("A/B");
    const std::uint32_t free_before = v.fat.free_clusters;
    ASSERT_EQ(RenameResult::done, rename_entry(v.fat, v.root, readme, b, stored("READ2   TXT")));
    ASSERT_EQ(RenameResult::done, rename_entry(v.fat, v.root, long_txt, b, stored("LONG    TXT")));
    FatImage a = v.after();
    // Folder B has ".", ".." and NOTE.TXT at 0, 32 and 64, so the first move lands at 96. The
    // second lands at 128, which needs the first to be visible in the held directory.
    const std::uint8_t* moved = a.cluster(5) + 96;  // the first free entry after NOTE.TXT
    EXPECT_EQ("READ2   TXT", name_of(moved));
    EXPECT_EQ(fields_of(const_cast<FatImage&>(image).root_entry(0)), fields_of(moved));
    EXPECT_EQ("LONG    TXT", name_of(moved + 32));
    // Entries 1 and 2 are the long-name pieces of LONG.TXT. They are deleted rather than moved,
    // since its short entry follows READ2.TXT directly in the target.
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(0xE5, a.root_entry(i)[0]) << i;
    // No data moved and no cluster was freed.
    EXPECT_EQ(image.bytes.size(), a.bytes.size());
    for (std::uint32_t c : {2u, 3u}) {
        EXPECT_EQ(0xFFFF, a.fat(c, 0));
        EXPECT_EQ(0xFFFF, a.fat(c, 1));
        EXPECT_EQ(0, std::memcmp(const_cast<FatImage&>(image).cluster(c), a.cluster(c), a.cluster_bytes()));
    }
    EXPECT_EQ(free_before, v.fat.free_clusters);
}

TEST(RenameEntry, AMovedFolderPointsItsDotDotAtItsNewParent) {
    Opened v(sample());
    Directory a = v.folder("A");
    // Up to the root: ".." holds 0.
    ASSERT_EQ(RenameResult::done, rename_entry(v.fat, a, 64, v.root, stored("B          ")));
    FatImage after = v.after();
    EXPECT_EQ(0xE5, after.cluster(4)[64]);
    EXPECT_EQ("B          ", name_of(after.root_entry(6)));
    EXPECT_EQ(5, le16(after.root_entry(6) + 26));
    // ".." is the second entry, at 32, and its first cluster is at offset 26 within it. The root
    // is written as 0 there because it has no cluster.
    EXPECT_EQ(0, le16(after.cluster(5) + 32 + 26));
    EXPECT_EQ(5, le16(after.cluster(5) + 26));  // "." stays

    // Into folder C under another name: ".." holds C's cluster.
    Directory c = v.folder("C");
    // The same held root is used again: entry 6, made by the previous move, must be found in it
    // without loading the root anew.
    ASSERT_EQ(RenameResult::done, rename_entry(v.fat, v.root, 6 * 32, c, stored("BB         ")));
    after = v.after();
    EXPECT_EQ(0xE5, after.root_entry(6)[0]);
    EXPECT_EQ("BB         ", name_of(after.cluster(6) + 64));
    EXPECT_EQ(6, le16(after.cluster(5) + 32 + 26));
    // The folder's own content stays in cluster 5; of its entries only ".." was rewritten.
    EXPECT_EQ("NOTE    TXT", name_of(after.cluster(5) + 64));
}

TEST(RenameEntry, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        const char* from;  // "" for the root
        std::uint32_t offset;
        const char* to;
        const char* name;
        RenameResult expected;
    };
    // Each row has one reason for refusal, and names are eleven characters. The deleted name is
    // written as two literals because the A after \xE5 would otherwise be read as a further hex
    // digit. Offset 32 is a long-name piece, and 7 * 32 lies past the used entries.
    const Case cases[] = {
        {"a folder's name in other letters", "", readme, "", "c          ", RenameResult::name_exists},
        {"a name taken in the target", "", readme, "A/B", "note    txt", RenameResult::name_exists},
        {"a folder into itself", "", folder_a, "A", "A          ", RenameResult::into_itself},
        {"a folder into its own folder", "", folder_a, "A/B", "A          ", RenameResult::into_itself},
        {"a name of spaces", "", readme, "", "           ", RenameResult::bad_name},
        {"a dot in the name", "", readme, "C", "A.B        ", RenameResult::bad_name},
        {"a deleted name", "", readme, "C", "\xE5" "ABC      ", RenameResult::bad_name},
        {"a long-name piece", "", 32, "C", "X          ", RenameResult::not_found},
        {"an unused entry", "", 7 * 32, "C", "X          ", RenameResult::not_found},
        {"the dot entry", "C", 0, "", "X          ", RenameResult::not_found},
    };
    const FatImage image = sample();
    // Every case opens a fresh volume, so the counts of writes and flushes belong to that case
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened v(image);
        Directory from = *c.from ? v.folder(c.from) : v.root;
        Directory to = *c.to ? v.folder(c.to) : v.root;
        EXPECT_EQ(c.expected, rename_entry(v.fat, from, c.offset, to, stored(c.name)));
        EXPECT_TRUE(v.storage->writes.empty());
        EXPECT_EQ(0, v.storage->flushes);
    }
    // A folder moved beside itself, into the folder it is in, is a rename in place.
    Opened v(image);
    // A separate Directory object for the same folder must be recognised as the same place. Taken
    // as a move it would get a new entry; instead the name changes at the same offset and the copy
    // shows it.
    Directory also_root = v.root;
    EXPECT_EQ(RenameResult::done, rename_entry(v.fat, v.root, folder_c, also_root, stored("D          ")));
    EXPECT_EQ("D          ", name_of(also_root.buffer.data() + folder_c));
    EXPECT_EQ(0, le16(v.after().cluster(6) + 32 + 26));
}

// A write or store that fails midway leaves the file under its old name, or
// under both names; never under none.
TEST(RenameEntry, AFailedWriteNeverLosesTheFile) {
    struct Case {
        const char* what;
        test::Faults faults;
        bool folder;    // B from A to the root, else README.TXT from the root into C
        bool new_kept;  // the new entry is on the medium after all
    };
    // The rows follow the steps in order. If the target's write fails there is no new entry; from
    // the store of the new entry onwards it is on the medium and both names exist. For a folder
    // the ".." in cluster 5 is written before the old entry in cluster 4 is deleted.
    const Case cases[] = {
        {"target folder's write fails", test::fault_at(test::FaultKind::write_fails, cluster_byte(6)), false, false},
        {"the store of the new entry fails", test::fault_at(test::FaultKind::flush_fails, 0), false, true},
        {"old folder's write fails", test::fault_at(test::FaultKind::write_fails, root_byte), false, true},
        {"a full disk after the new entry", test::fault_at(test::FaultKind::disk_full, 1024), false, true},
        {"the moved folder's .. fails", test::fault_at(test::FaultKind::write_fails, cluster_byte(5)), true, true},
        {"the old folder fails after ..", test::fault_at(test::FaultKind::write_fails, cluster_byte(4)), true, true},
    };
    const FatImage image = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened v(image);
        Directory from = c.folder ? v.folder("A") : v.root;
        Directory to = c.folder ? v.root : v.folder("C");
        // The faults are set after the folders have been entered, so it is the rename that runs
        // into them.
        v.storage->faults = c.faults;
        EXPECT_EQ(RenameResult::write_failed,
                  rename_entry(v.fat, from, c.folder ? 64 : readme, to, stored("MOVED      ")));
        FatImage a = v.after();
        const std::uint8_t* old_entry = c.folder ? a.cluster(4) + 64 : a.root_entry(0);
        // This is the first free place in the target: root entry 6, or offset 64 in folder C after
        // its two dot entries.
        const std::uint8_t* new_entry = c.folder ? a.root_entry(6) : a.cluster(6) + 64;
        EXPECT_EQ(c.folder ? "B          " : "README  TXT", name_of(old_entry));
        // When no new entry was stored the place is still unused, eleven zero bytes. The explicit
        // length is needed because a literal would end at the first zero.
        EXPECT_EQ(c.new_kept ? "MOVED      " : std::string(11, '\0'), name_of(new_entry));
        // The old entry must still lead to the data: cluster 5 for the folder, 2 for the file,
        // with the chain still marked in use.
        EXPECT_EQ(c.folder ? 5 : 2, le16(old_entry + 26));
        EXPECT_EQ(0xFFFF, a.fat(c.folder ? 5 : 2, 0));
    }
}

}  // namespace
}  // namespace retrodisk::gemdos
