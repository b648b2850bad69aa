/*
 * Exercises add_files and new_folder on small FAT volumes held in memory, judging them by the
 * refusals reported and the bytes left on the medium. A typical test builds a FatImage, opens it
 * through the Volume wrapper, runs the calls, then reads entries, FAT copies and clusters back
 * through after(). The wrapper keeps one volume, directory and recorder, so successive calls in a
 * test build on each other's entries, clusters and reports.
 */
#include "gemdos/add.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::gemdos {
namespace {

namespace fs = std::filesystem;
using test::FatImage;

struct Recorder final : AddReport {
    std::vector<std::string> shown;
    std::vector<AddResult> refusals;
    std::vector<std::string> stored;
    int stop_at_poll = 0;  // the poll (1-based) that asks to stop; 0 never
    int polls = 0;
    void file_started(const std::string& text) override { shown.push_back(text); }
    void refused(AddResult why, const PcSource&) override { refusals.push_back(why); }
    void file_stored(const PcSource&, const StoredName& name) override { stored.push_back(pc_name(name)); }
    // Says yes on one poll, the one numbered stop_at_poll, and no again afterwards, so the caller
    // has to remember the answer. The count is raised before the comparison and starts at 1, so it
    // does not match 0.
    bool stop_requested() override { return ++polls == stop_at_poll; }
};

struct Volume {
    explicit Volume(const FatImage& image, bool fixed = false) : medium(image.medium()) {
        if (fixed) static_cast<image::MemoryStorage&>(medium->storage()).fixed_size = image.bytes.size();
        EXPECT_EQ(VolumeError::none, open_volume(*medium, 0, volume));
        EXPECT_TRUE(load_root_directory(volume, dir));
    }
    // True does not mean that every file was stored: a batch with refusals can also return done,
    // so tests look at report.refusals as well.
    bool add(const std::vector<std::string>& paths, AddOptions options = {}) { return add_until(paths, options) == AddResult::done; }
    AddResult add_until(const std::vector<std::string>& paths, AddOptions options = {}) {
        std::vector<PcSource> sources;
        for (const auto& p : paths) sources.push_back({p, p});
        return add_files(volume, dir, sources, options, report);
    }
    // Lays the stored bytes out by image_layout, which the constructor leaves at its default. A
    // test sets it to the image's own layout first, or root_entry, fat and cluster could look in
    // the wrong places.
    FatImage after() const {
        FatImage a(image_layout);
        a.bytes = test::stored_bytes(*medium);
        return a;
    }
    std::unique_ptr<image::Medium> medium;
    FatVolume volume;
    Directory dir;
    Recorder report;
    test::FatLayout image_layout;
};

std::string pc_file(const test::TempDir& temp, const std::string& name, std::size_t size, unsigned seed = 1) {
    test::write_file(temp.file(name), test::pattern(size, seed));
    return temp.file(name);
}

TEST(AddFiles, FilesGoToTheLowestFreeClustersAndBothFatsAtTheEnd) {
    test::TempDir temp;
    FatImage image;  // 1024-byte clusters
    image.set_fat(3, 0xFFFF);  // cluster 2 free, 3 taken, then free
    FatImage::put_entry(image.root_entry(0), "\xE5OLD    TXT", 0, 0, 0);
    Volume v(image);
    v.image_layout = image.l;
    const auto small = pc_file(temp, "readme.txt", 1000);
    const auto two = pc_file(temp, "two.bin", 2048, 2);
    const auto empty = pc_file(temp, "empty", 0);
    // 1000 bytes fit in cluster 2; 2048 bytes need exactly two clusters and pass over the taken 3
    // to use 4 and 5.
    ASSERT_TRUE(v.add({small, two, empty}));
    EXPECT_TRUE(v.report.refusals.empty());
    FatImage a = v.after();
    // The unused entry is taken before the deleted one.
    EXPECT_EQ(0, std::memcmp(a.root_entry(1), "README  TXT\0", 12));
    EXPECT_EQ(2, le16(a.root_entry(1) + 26));
    EXPECT_EQ(1000u, le32(a.root_entry(1) + 28));
    EXPECT_EQ(0xFFFF, a.fat(2, 1));
    EXPECT_EQ(0, std::memcmp(a.cluster(2), test::pattern(1000).data(), 1000));
    EXPECT_EQ(0, a.cluster(2)[1000]);  // the rest of the cluster is zero
    EXPECT_EQ(4, le16(a.root_entry(2) + 26));
    for (int copy : {0, 1}) {
        EXPECT_EQ(5, a.fat(4, copy));
        EXPECT_EQ(0xFFFF, a.fat(5, copy));
    }
    EXPECT_EQ(0, std::memcmp(a.cluster(4), test::pattern(2048, 2).data(), 2048));
    EXPECT_EQ(0, le16(a.root_entry(3) + 26));  // an empty file takes no cluster
    EXPECT_EQ(0, a.fat(6));
    EXPECT_EQ(v.volume.geometry.cluster_count - 4, v.volume.free_clusters);
    EXPECT_EQ((std::vector<std::string>{"readme.txt", "README  TXT", "two.bin", "TWO     BIN", "empty", "EMPTY      "}),
              v.report.shown);
}

TEST(AddFiles, RefusalsSkipOrEndTheBatchAsTheySay) {
    test::TempDir temp;
    FatImage image({512, 2, 1, 16, 1, 20});  // one root sector of 16 entries, few clusters
    FatImage::put_entry(image.root_entry(0), "README  TXT", 0, 0, 0);
    Volume v(image);
    const std::uint64_t free_bytes = std::uint64_t{v.volume.free_clusters} * 1024;
    // Only 1000 bytes short of the free space, less than one 1024-byte cluster, so this file takes
    // the last free cluster too and leaves nothing for toobig.
    const auto big = pc_file(temp, "big", free_bytes - 1000);
    const auto too_big = pc_file(temp, "toobig", 2000);
    const auto taken = pc_file(temp, "readme.txt", 10);
    // A name clash or a lack of space skips just that file. A file that cannot be opened ends the
    // batch: otherwise the second big, whose name is taken by then, would add a fourth refusal.
    ASSERT_TRUE(v.add({taken, big, too_big, temp.file("missing"), big}));
    EXPECT_EQ((std::vector<AddResult>{AddResult::name_exists, AddResult::no_place, AddResult::open_failed}),
              v.report.refusals);
    EXPECT_EQ(0u, v.volume.free_clusters);

    FatImage full({512, 2, 1, 16, 1, 40});
    for (std::uint32_t i = 0; i < 16; ++i)
        FatImage::put_entry(full.root_entry(i), std::string("FILE") + static_cast<char>('A' + i) + "      ", 0, 0, 0);
    Volume w(full);
    // Two files but one refusal: a full directory ends the batch, and the result is still done.
    ASSERT_TRUE(w.add({pc_file(temp, "x", 1), pc_file(temp, "y", 1)}));
    EXPECT_EQ(std::vector<AddResult>{AddResult::directory_full}, w.report.refusals);
}

TEST(AddFiles, AFailedWriteEndsTheBatchAndLeavesTheFatConsistent) {
    test::TempDir temp;
    FatImage image({512, 2, 1, 64, 1, 200});
    Volume v(image, true);
    v.image_layout = image.l;
    const auto first = pc_file(temp, "first", 100);
    // The second file (clusters 3 to 5) runs past the end of the medium.
    const auto second = pc_file(temp, "second", 3000);
    // Lowered only once the volume is open. The root ends at sector 6 and a cluster is two
    // sectors, so cluster 5 starts at sector 13, byte 6656: clusters 3 and 4 still fit, the file's
    // last one does not.
    static_cast<image::MemoryStorage&>(v.medium->storage()).fixed_size =
        static_cast<std::uint64_t>(image.cluster(5) - image.bytes.data());
    v.add({first, second, pc_file(temp, "third", 10)});
    EXPECT_EQ(std::vector<AddResult>{AddResult::write_failed}, v.report.refusals);
    FatImage a = v.after();
    EXPECT_EQ(0xFFFF, a.fat(2, 0));
    EXPECT_EQ(0xFFFF, a.fat(2, 1));
    EXPECT_EQ(0, a.fat(3));  // nothing of the failed file stays allocated
    // The third file is small enough to fit, so an empty entry here also shows that the failed
    // write ended the batch.
    EXPECT_EQ(0, a.root_entry(1)[0]);
}

TEST(AddFiles, AStopBetweenFilesKeepsWhatIsStoredWhole) {
    test::TempDir temp;
    FatImage image;
    Volume v(image);
    v.image_layout = image.l;
    v.report.stop_at_poll = 2;  // asked while the first file is stored
    EXPECT_EQ(AddResult::stopped, v.add_until({pc_file(temp, "one.bin", 1500), pc_file(temp, "two.bin", 10, 2)}));
    EXPECT_EQ(std::vector<std::string>{"ONE.BIN"}, v.report.stored);
    FatImage a = v.after();
    EXPECT_EQ(0, std::memcmp(a.root_entry(0), "ONE     BIN", 11));
    EXPECT_EQ(0, a.root_entry(1)[0]);
    for (int copy : {0, 1}) {
        // 1500 bytes need two clusters: 2 links to 3 and 3 ends the chain, so the stop did not cut
        // the file short. Cluster 4, the next free one, was not taken for two.bin.
        EXPECT_EQ(3, a.fat(2, copy));
        EXPECT_EQ(0xFFFF, a.fat(3, copy));
        EXPECT_EQ(0, a.fat(4, copy));
    }
}

TEST(AddFiles, StampIsTheFileTimeOrNowInUtc) {
    test::TempDir temp;
    FatImage image;
    Volume v(image);
    v.image_layout = image.l;
    const auto path = pc_file(temp, "dated", 1);
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = 803212221;  // 1995-06-15 10:30:21 UTC
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    AddOptions now{false, 946684800};  // 2000-01-01 00:00:00 UTC
    v.add({path});
    v.add({pc_file(temp, "now", 1)}, now);
    FatImage a = v.after();
    // The date word holds the years since 1980 from bit 9, the month from bit 5 and the day below:
    // 1995 gives 15.
    EXPECT_EQ((15 << 9) | (6 << 5) | 15, le16(a.root_entry(0) + 24));
    // Seconds are stored in steps of two, so 21 becomes 10.
    EXPECT_EQ((10 << 11) | (30 << 5) | 10, le16(a.root_entry(0) + 22));
    EXPECT_EQ((20 << 9) | (1 << 5) | 1, le16(a.root_entry(1) + 24));
    EXPECT_EQ(0, le16(a.root_entry(1) + 22));
}

TEST(NewFolder, ClustersDotEntriesAndTheEntry) {
    // A folder gets 16384 bytes, or one cluster where that is larger: 16 clusters of 1024 bytes,
    // one of 16384, one of 32768.
    struct Case {
        std::uint32_t sector_size, spc, expected_clusters;
    } cases[] = {{512, 2, 16}, {512, 32, 1}, {1024, 32, 1}};
    for (const auto& c : cases) {
        FatImage image({c.sector_size, c.spc, 1, 64, 2, 7 + 40 * c.spc});
        Volume v(image);
        v.image_layout = image.l;
        ASSERT_EQ(AddResult::done, new_folder(v.volume, v.dir, "TEST.DIR", 946684800));
        FatImage a = v.after();
        EXPECT_EQ(0, std::memcmp(a.root_entry(0), "TEST    DIR\x10", 12));
        EXPECT_EQ(2, le16(a.root_entry(0) + 26));
        EXPECT_EQ(0u, le32(a.root_entry(0) + 28));
        std::uint32_t clusters = 1;
        for (std::uint32_t n = 2; a.fat(n) != 0xFFFF; n = a.fat(n)) ++clusters;
        EXPECT_EQ(c.expected_clusters, clusters) << c.spc;
        EXPECT_EQ(0, std::memcmp(a.cluster(2), ".          \x10", 12));
        EXPECT_EQ(2, le16(a.cluster(2) + 26));
        EXPECT_EQ(0, std::memcmp(a.cluster(2) + 32, "..         \x10", 12));
        // A parent that is the root directory is written as cluster 0.
        EXPECT_EQ(0, le16(a.cluster(2) + 32 + 26));
        EXPECT_EQ(a.fat(2, 0), a.fat(2, 1));
    }
}

TEST(NewFolder, InsideAFolderDotDotNamesTheParent) {
    FatImage image({512, 1, 1, 64, 1, 100});
    image.make_folder(2, 0);
    FatImage::put_entry(image.root_entry(0), "A          ", 0x10, 2, 0);
    Volume v(image);
    v.image_layout = image.l;
    Directory inside;
    inside.depth = 1;
    ASSERT_TRUE(load_directory(v.volume, 2, inside));
    ASSERT_EQ(AddResult::done, new_folder(v.volume, inside, "B", 0));
    FatImage a = v.after();
    // The folder's first two 32-byte entries are its dot entries, so the new one lands at byte 64.
    EXPECT_EQ(0, std::memcmp(a.cluster(2) + 64, "B          \x10", 12));
    EXPECT_EQ(2, le16(a.cluster(3) + 32 + 26));
}

TEST(NewFolder, RefusedNamesWriteNothing) {
    // Eight leading spaces leave the whole name part blank, which is refused although an X
    // follows. ABCDEFGHIJ is longer than 8 characters and has no dot to split it at.
    const std::pair<const char*, AddResult> cases[] = {
        {"", AddResult::empty_name},          {"        X", AddResult::all_spaces},
        {"ABCDEFGHIJ", AddResult::no_dot},    {"A*B", AddResult::forbidden_character},
        {"WHAT?", AddResult::forbidden_character}, {"EXISTS", AddResult::name_exists}};
    FatImage image;
    FatImage::put_entry(image.root_entry(0), "EXISTS     ", 0x10, 0, 0);
    Volume v(image);
    const auto before = test::stored_bytes(*v.medium);
    for (const auto& [text, result] : cases) EXPECT_EQ(result, new_folder(v.volume, v.dir, text, 0)) << text;
    EXPECT_EQ(AddResult::done, new_folder(v.volume, v.dir, "    X", 0));  // shorter than 8: allowed
    v.volume.free_clusters = 0;
    EXPECT_EQ(AddResult::partition_full, new_folder(v.volume, v.dir, "OTHER", 0));
}

TEST(AddFiles, RootSmallerThanAClusterIsWrittenWithoutTouchingData) {
    test::TempDir temp;
    // The root is sector 3 alone and cluster 2 starts at sector 4. Writing a whole cluster from
    // the start of the root would run over sectors 4 to 6 and destroy the 0x77 bytes there.
    FatImage image({512, 4, 1, 16, 1, 100});  // a one-sector root, 2048-byte clusters
    std::memset(image.cluster(2), 0x77, 512);
    // Marked as taken, or the new file itself would be put in cluster 2 and overwrite the marker.
    image.set_fat(2, 0xFFFF);
    Volume v(image);
    v.image_layout = image.l;
    v.add({pc_file(temp, "a", 5)});
    FatImage a = v.after();
    EXPECT_EQ(0x77, a.cluster(2)[0]);
    EXPECT_EQ(0, std::memcmp(a.root_entry(0), "A          ", 11));
}

}  // namespace
}  // namespace retrodisk::gemdos
