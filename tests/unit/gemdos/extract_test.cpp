/*
 * Copies entries from FAT images into a temporary PC folder and checks the resulting files, time
 * stamps and report events. Fixture opens the volume, turns row numbers into entry offsets and
 * calls extract_entries(), while Recorder turns the callbacks into strings that the cases count or
 * compare in order. An image must be finished before its Fixture is made, because the medium holds
 * a copy; damage to the medium itself is done afterwards through stored_bytes(). Files and events
 * stay in a Fixture between calls, so a second extract() meets the results of the first.
 */
#include "gemdos/extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "gemdos/dos_time.h"
#include "support/temp_dir.h"
#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::gemdos {
namespace {

namespace fs = std::filesystem;
using test::FatImage;

// Keeps the callbacks in one list in order of arrival, so that a case can compare a whole run and
// not just its outcome.
struct Recorder final : ExtractReport {
    std::vector<std::string> events;
    void entry_started(const std::string& name) override { events.push_back("start " + name); }
    void open_failed(const std::string& name) override { events.push_back("open failed " + name); }
    void entry_failed(const std::string& reason) override {
        // The fixed text lets count() total the failures whatever their cause; the reasons are
        // kept in a list of their own.
        events.push_back("Error!");
        reasons.push_back(reason);
    }
    void folder_refused(const std::string& name, FolderRefusal) override { events.push_back("refused " + name); }
    void folder_shown(const std::string& path, bool entered) override {
        events.push_back((entered ? "enter " : "back ") + path);
    }
    void folder_row(const std::string& row) override { events.push_back("row " + row); }
    void walk_finished() override { events.push_back("finished"); }
    void file_kept(const std::string& name) override { events.push_back("kept " + name); }
    void stopped_before(const std::string& name) override { events.push_back("stopped " + name); }
    std::vector<std::string> reasons;
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

// medium is declared before the volume that points to it, and temp before the dest opened inside
// it, so both are destroyed after their users.
struct Fixture {
    explicit Fixture(FatImage& image) : medium(image.medium()) {
        EXPECT_EQ(VolumeError::none, open_volume(*medium, 0, volume));
        EXPECT_TRUE(load_root_directory(volume, root));
        dest = platform::PcFolder::open(temp.path().string());
    }
    // Rows are entry numbers in the root, with labels and unlisted entries counted too: row 3
    // becomes offset 96. Without replace, the callback stays empty and a file that already exists
    // is kept.
    ExtractEnd extract(const std::vector<std::uint32_t>& rows, bool entry_time = true, bool replace = false) {
        std::vector<std::uint32_t> offsets;
        for (auto r : rows) offsets.push_back(r * 32);
        ExtractOptions options{entry_time, {}, stop};
        if (replace) options.replace_existing = [](const std::string&) { return true; };
        return extract_entries(volume, root, offsets, dest, options, report);
    }
    std::vector<std::uint8_t> file(const std::string& name) { return test::read_file(temp.file(name)); }
    std::unique_ptr<image::Medium> medium;
    FatVolume volume;
    Directory root;
    test::TempDir temp;
    platform::PcFolder dest;
    Recorder report;
    // Left empty, it never stops a copy. A case must set it before it calls extract(), which
    // passes it on in the options.
    std::function<bool()> stop;
};

TEST(Extract, FilesOfEverySizeComeOutWholeAcrossFragmentedChains) {
    FatImage image({512, 2, 1, 64, 2, 600});  // 1024-byte clusters
    const auto exact = test::pattern(3 * 1024, 1);
    const auto odd = test::pattern(2500, 2);
    // The size ends exactly on a cluster boundary, so the copy must finish without asking for a
    // fourth cluster.
    image.put_chain({2, 3, 4}, exact);
    // 2500 bytes fill two clusters and 452 bytes of a third. Clusters 10 and 11 form one run, and
    // 5 has to start another.
    image.put_chain({10, 11, 5}, odd);  // contiguous, then back down
    image.put_chain({6}, {0x41});
    const auto longer = test::pattern(3500, 3);
    // Cluster 20 supplies 1024 bytes and the run from 12 to 14 the other 2476, with only 428 taken
    // from the last cluster.
    image.put_chain({20, 12, 13, 14}, longer);  // one cluster, then a longer run
    FatImage::put_entry(image.root_entry(0), "EXACT   BIN", 0, 2, 3 * 1024);
    FatImage::put_entry(image.root_entry(1), "ODD     BIN", 0, 10, 2500);
    FatImage::put_entry(image.root_entry(2), "ONE        ", 0, 6, 1);
    // An empty file owns no cluster, so a first cluster of 0 is valid here. It is an error only
    // when the size is above zero, as for NOCLUST below.
    FatImage::put_entry(image.root_entry(3), "EMPTY   TXT", 0, 0, 0);
    FatImage::put_entry(image.root_entry(4), "LONGER  BIN", 0, 20, 3500);
    Fixture f(image);
    ASSERT_EQ(ExtractEnd::finished, f.extract({0, 1, 2, 3, 4}));
    EXPECT_EQ(exact, f.file("EXACT.BIN"));
    EXPECT_EQ(odd, f.file("ODD.BIN"));
    EXPECT_EQ(longer, f.file("LONGER.BIN"));
    EXPECT_EQ(std::vector<std::uint8_t>{0x41}, f.file("ONE"));
    EXPECT_TRUE(fs::exists(f.temp.file("EMPTY.TXT")));
    EXPECT_EQ(0u, fs::file_size(f.temp.file("EMPTY.TXT")));
    EXPECT_EQ(0, f.report.count("Error!"));
}

TEST(Extract, EntryTimeIsSetAsUtcUnlessCurrentTimeIsChosen) {
    FatImage image;
    // The date packs years since 1980, month and day as 15, 6 and 15. The time counts seconds in
    // steps of two, so the stored 10 means 20.
    const DosStamp stamp{static_cast<std::uint16_t>((15 << 9) | (6 << 5) | 15),
                         static_cast<std::uint16_t>((10 << 11) | (30 << 5) | 10)};
    image.put_chain({2}, {1, 2, 3});
    FatImage::put_entry(image.root_entry(0), "DATED   TXT", 0, 2, 3, stamp.date, stamp.time);
    Fixture f(image);
    f.extract({0}, true);
    struct stat st {};
    ASSERT_EQ(0, ::stat(f.temp.file("DATED.TXT").c_str(), &st));
    EXPECT_EQ(803212220, st.st_mtime);  // 1995-06-15 10:30:20 UTC
    f.extract({0}, false);  // an existing file stays unless its replacement is agreed
    EXPECT_EQ(1, f.report.count("kept DATED.TXT"));
    ASSERT_EQ(0, ::stat(f.temp.file("DATED.TXT").c_str(), &st));
    EXPECT_EQ(803212220, st.st_mtime);
    f.extract({0}, false, true);
    ASSERT_EQ(0, ::stat(f.temp.file("DATED.TXT").c_str(), &st));
    // The bound lies far above the entry's 803212220, so a file that still had the old stamp would
    // fail here.
    EXPECT_GT(st.st_mtime, 1700000000);
    f.extract({0}, true, true);  // the stamp survives the rename into place
    ASSERT_EQ(0, ::stat(f.temp.file("DATED.TXT").c_str(), &st));
    EXPECT_EQ(803212220, st.st_mtime);
}

TEST(Extract, DamagedChainsEndTheFileWithError) {
    FatImage image({512, 1, 1, 64, 1, 100});
    image.put_chain({2, 3}, test::pattern(1024));
    image.set_fat(4, 5);
    image.set_fat(5, 4);                        // a loop
    image.set_fat(6, 90);                       // outside the volume
    // 5000 bytes need ten clusters of 512, but this chain ends after two.
    FatImage::put_entry(image.root_entry(0), "SHORT      ", 0, 2, 5000);
    // With a size close to 4 GiB, the loop has to be noticed from the chain, long before the byte
    // count could end the copy.
    FatImage::put_entry(image.root_entry(1), "LOOP       ", 0, 4, 0xFFFFFFF0);
    FatImage::put_entry(image.root_entry(2), "OUTSIDE    ", 0, 6, 3000);
    FatImage::put_entry(image.root_entry(3), "NOCLUST    ", 0, 0, 10);
    Fixture f(image);
    // Damage to one file does not end the run: all four entries are tried and the result is still
    // finished.
    ASSERT_EQ(ExtractEnd::finished, f.extract({0, 1, 2, 3}));
    EXPECT_EQ(4, f.report.count("Error!"));
    // A damaged file leaves nothing behind, not even its temporary copy.
    EXPECT_TRUE(fs::is_empty(f.temp.path()));
}

TEST(Extract, NamesThatWouldLeaveTheDestinationAreRefused) {
    FatImage image;
    image.put_chain({2}, {'x'});
    // As PC names these two become ".." and "A/B.TXT". Joined to the destination unchecked, the
    // first would name its parent and the second a path inside another folder.
    FatImage::put_entry(image.root_entry(0), "..         ", 0, 2, 1);
    FatImage::put_entry(image.root_entry(1), "A/B     TXT", 0, 2, 1);
    FatImage::put_entry(image.root_entry(2), "LINK       ", 0, 2, 1);
    FatImage::put_entry(image.root_entry(3), "UP         ", 0x10, 2, 0);
    Fixture f(image);
    fs::create_directory(f.temp.file("outside"));
    // A copy that accepted this link as the folder UP would put its files into outside.
    fs::create_directory_symlink(f.temp.file("outside"), f.temp.file("UP"));
    // The target does not exist, so a write through the link would create it and outside would no
    // longer be empty. The dangling link still counts as an existing file, which is why it is
    // reported as kept.
    fs::create_symlink(f.temp.file("outside/target"), f.temp.file("LINK"));
    f.extract({0, 1, 2, 3});
    EXPECT_EQ(1, f.report.count("open failed .."));
    EXPECT_EQ(1, f.report.count("open failed A/B.TXT"));
    EXPECT_EQ(1, f.report.count("kept LINK"));
    EXPECT_EQ(1, f.report.count("open failed UP"));
    EXPECT_TRUE(fs::is_empty(f.temp.file("outside")));
    // Replacing the link puts a file in its place and never writes through it.
    f.extract({2}, true, true);
    EXPECT_TRUE(fs::is_empty(f.temp.file("outside")));
    EXPECT_FALSE(fs::is_symlink(f.temp.file("LINK")));
    EXPECT_EQ(std::vector<std::uint8_t>{'x'}, f.file("LINK"));
    EXPECT_FALSE(fs::exists(f.temp.path().parent_path() / "B.TXT"));
}

TEST(Extract, FoldersAreCopiedRecursivelyAndTheListReturns) {
    FatImage image({512, 1, 1, 64, 1, 100});
    // A volume label has no contents to copy, so selecting it yields neither an event nor a file.
    FatImage::put_entry(image.root_entry(0), "DISK       ", 0x08, 0, 0);
    FatImage::put_entry(image.root_entry(1), "A          ", 0x10, 2, 0);
    FatImage::put_entry(image.root_entry(2), "TOP     TXT", 0, 6, 3);
    image.make_folder(2, 0);
    // Offset 64 is the first slot after the "." and ".." entries that make_folder() writes.
    FatImage::put_entry(image.cluster(2) + 64, "B          ", 0x10, 3, 0);
    // Attribute 0x0F marks a long-name entry, which is not a file of its own and must get no row.
    FatImage::put_entry(image.cluster(2) + 96, "LFN        ", 0x0F, 0, 0);
    FatImage::put_entry(image.cluster(2) + 128, "G       TXT", 0, 5, 2);
    image.make_folder(3, 2);
    FatImage::put_entry(image.cluster(3) + 64, "F          ", 0, 4, 4);
    image.put_chain({4}, {'f', 'f', 'f', 'f'});
    image.put_chain({5}, {'g', 'g'});
    image.put_chain({6}, {'t', 't', 't'});
    Fixture f(image);
    ASSERT_EQ(ExtractEnd::finished, f.extract({0, 1, 2}));
    EXPECT_EQ((std::vector<std::uint8_t>{'f', 'f', 'f', 'f'}), f.file("A/B/F"));
    EXPECT_EQ((std::vector<std::uint8_t>{'g', 'g'}), f.file("A/G.TXT"));
    EXPECT_EQ(3u, f.file("TOP.TXT").size());
    EXPECT_FALSE(fs::exists(f.temp.file("A/LFN")));
    EXPECT_FALSE(fs::exists(f.temp.file("DISK")));
    // The walk goes depth first and reports a row just before it handles that entry, so the row
    // for G.TXT comes after the return from B. Folder names keep their padding to 11 characters.
    // "finished" closes the walk of A before the next selected entry starts.
    EXPECT_EQ((std::vector<std::string>{"start A", "enter A          ", "row B       .     DIR", "start B",
                                        "enter B          ", "row F       .     4", "start F", "back A          ",
                                        "row G       .TXT  2", "start G.TXT", "back ROOT", "finished", "start TOP.TXT"}),
              f.report.events);
}

TEST(Extract, FolderLinksBackAndUnreadableFoldersStopSafely) {
    FatImage image({512, 1, 1, 64, 1, 100});
    FatImage::put_entry(image.root_entry(0), "A          ", 0x10, 2, 0);
    FatImage::put_entry(image.root_entry(1), "BAD        ", 0x10, 50, 0);
    image.make_folder(2, 0);
    // SELF points to cluster 2, the folder that holds it. Following it would nest A/SELF/SELF
    // without end.
    FatImage::put_entry(image.cluster(2) + 64, "SELF       ", 0x10, 2, 0);
    Fixture f(image);
    // Cluster 2 lies before the cut and stays readable, so A is still copied and only BAD fails.
    test::stored_bytes(*f.medium).resize(image.cluster(50) - image.bytes.data());
    EXPECT_EQ(ExtractEnd::folder_unreadable, f.extract({0, 1}));
    EXPECT_EQ(1, f.report.count("refused SELF"));
    EXPECT_TRUE(fs::is_directory(f.temp.file("A")));
    EXPECT_FALSE(fs::exists(f.temp.file("A/SELF")));
    // The folder must be read before its PC counterpart is made, or a failed read would leave an
    // empty BAD behind.
    EXPECT_FALSE(fs::exists(f.temp.file("BAD")));
}

TEST(Extract, AStopEndsTheCopyBetweenFilesOrDropsTheFileItCut) {
    FatImage image({512, 1, 1, 64, 1, 100});
    image.put_chain({2}, test::pattern(300, 1));
    image.put_chain({3, 7, 5}, test::pattern(1500, 2));  // three runs, a poll before each
    FatImage::put_entry(image.root_entry(0), "ONE     BIN", 0, 2, 300);
    FatImage::put_entry(image.root_entry(1), "TWO     BIN", 0, 3, 1500);
    // Polls: before ONE, its run; before TWO, its three runs.
    for (const int stop_at : {3, 5}) {
        SCOPED_TRACE(stop_at == 3 ? "stop between the files" : "stop inside the second file");
        // A new Fixture gives each round an empty folder, so ONE.BIN from the first round cannot
        // be met as an existing file.
        Fixture f(image);
        int polls = 0;
        // Polls 1 and 2 belong to ONE, 3 comes before TWO, and 4 to 6 before its runs. Stopping at
        // 3 means TWO is not begun; stopping at 5 cuts it after one run of 512 bytes.
        f.stop = [&polls, stop_at] { return ++polls >= stop_at; };
        EXPECT_EQ(ExtractEnd::stopped, f.extract({0, 1}));
        EXPECT_EQ(test::pattern(300, 1), f.file("ONE.BIN"));
        EXPECT_EQ(1, f.report.count("stopped TWO.BIN"));
        // Nothing of the second file stays, under its name or a temporary one.
        EXPECT_EQ(1, std::distance(fs::directory_iterator(f.temp.path()), fs::directory_iterator()));
    }
}

}  // namespace
}  // namespace retrodisk::gemdos
