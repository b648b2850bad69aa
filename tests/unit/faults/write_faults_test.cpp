// Every operation that writes a medium or a PC file, run against each fault: a
// read or write that fails or falls short at a chosen place, a full disk, and a
// medium that cannot store at the end what it took.
// Each must stop, say that it failed, and never write a FAT, catalogue or table
// built from data it did not read.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <optional>

#include "gemdos/add.h"
#include "gemdos/disk.h"
#include "gemdos/extract.h"
#include "gemdos/gemdos_texts.h"
#include "gemdos/partition_repair.h"
#include "gemdos/volume.h"
#include "pelmor/area_layout.h"
#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_erase.h"
#include "pelmor/pelmor_export.h"
#include "pelmor/pelmor_import.h"
#include "platform/pc_files.h"
#include "support/faulty_storage.h"
#include "support/pelmor_import_disk.h"
#include "support/temp_dir.h"
#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::test {
namespace {

// --- GemDos: Add files and New folder ----------------------------------------------

// 512-byte sectors, 2 per cluster: FAT 1 at sector 1, FAT 2 at 2, the root at
// 3..6, cluster 2 at 7. README (cluster 2) is on the volume already.
constexpr std::uint64_t fat1 = 1 * 512, fat2 = 2 * 512, root_dir = 3 * 512, cluster3 = 9 * 512;

FatImage volume_with_readme() {
    FatImage image({512, 2, 1, 64, 1, 200});
    image.put_chain({2}, pattern(100));
    FatImage::put_entry(image.root_entry(0), "README  TXT", 0, 2, 100);
    return image;
}

struct NullAddReport final : gemdos::AddReport {
    std::vector<gemdos::AddResult> refusals;
    void file_started(const std::string&) override {}
    void refused(gemdos::AddResult why, const gemdos::PcSource&) override { refusals.push_back(why); }
};

struct GemdosCase {
    FaultKind kind;
    std::uint64_t at;
    const char* where;
    bool opens;  // the volume and its root are read whole
};

const GemdosCase gemdos_cases[] = {
    {FaultKind::read_fails, fat1 + 10, "FAT", false},
    {FaultKind::read_short, fat1 + 300, "FAT", false},
    {FaultKind::read_short, root_dir + 700, "root directory", false},
    {FaultKind::write_fails, cluster3, "new cluster", true},
    {FaultKind::write_short, cluster3 + 600, "new cluster", true},
    {FaultKind::write_fails, root_dir, "root directory", true},
    {FaultKind::write_short, fat2 + 4, "second FAT", true},
    {FaultKind::disk_full, 700, "after 700 bytes", true},
    {FaultKind::flush_fails, 0, "the final store", true},
};

// The FAT as it lies on the medium, both copies.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> fats_of(const std::vector<std::uint8_t>& bytes) {
    return {{bytes.begin() + fat1, bytes.begin() + fat1 + 512}, {bytes.begin() + fat2, bytes.begin() + fat2 + 512}};
}

TEST(WriteFaults, AddFilesAndNewFolder) {
    TempDir temp;
    write_file(temp.file("data.bin"), pattern(1500, 3));  // two clusters: 3 and 4
    const FatImage image = volume_with_readme();
    const auto original_fats = fats_of(image.bytes);
    for (const bool folder : {false, true}) {
        for (const GemdosCase& c : gemdos_cases) {
            SCOPED_TRACE(std::string(folder ? "New folder, " : "Add files, ") + fault_name(c.kind) + " at " + c.where);
            auto m = make_faulty_medium(image.bytes, fault_at(c.kind, c.at));
            FaultyStorage& storage = *m.storage;
            gemdos::Disk disk;
            disk.medium = std::move(m.medium);
            disk.partitions = {{{0, 200}}};
            gemdos::VolumeOpen opened = gemdos::open_partition_volume(disk, 0);
            ASSERT_EQ(c.opens, opened.volume.has_value());
            if (!opened.volume) {
                EXPECT_TRUE(storage.writes.empty());  // nothing written from a FAT or root not read
                continue;
            }
            gemdos::Volume& volume = *opened.volume;
            bool reported_failure = false;
            if (folder) {
                reported_failure = gemdos::make_folder(volume, "NEWDIR", 946684800) != gemdos::AddResult::done;
            } else {
                NullAddReport report;
                const gemdos::AddResult result =
                    gemdos::add_pc_files(volume, {{temp.file("data.bin"), "data.bin"}},
                                         gemdos::AddOptions{false, 946684800}, report);
                reported_failure = result != gemdos::AddResult::done || !report.refusals.empty();
                for (auto r : report.refusals) EXPECT_EQ(gemdos::AddResult::write_failed, r);
            }
            EXPECT_TRUE(reported_failure);
            // What did reach the medium is stored, also after a failure.
            EXPECT_GE(storage.flushes, 1);
            // An entry that reached the root points at clusters both FATs on the
            // medium hold: the FATs go out before the entry.
            const auto fats = fats_of(storage.bytes());
            const std::uint8_t* new_entry = storage.bytes().data() + root_dir + 32;
            if (new_entry[0] != 0) {
                const std::uint16_t first = le16(new_entry + 26);
                EXPECT_NE(0, le16(fats.first.data() + 2 * first));
                EXPECT_NE(0, le16(fats.second.data() + 2 * first));
            } else if (c.kind == FaultKind::write_fails && c.at == cluster3) {
                EXPECT_EQ(original_fats.first, fats.first);  // no FAT before the data is stored
                EXPECT_EQ(original_fats.second, fats.second);
            }
            if (c.kind == FaultKind::write_fails && c.at == cluster3) {
                EXPECT_FALSE(storage.wrote_within(root_dir, root_dir + 4 * 512));
            }
        }
    }
}

// --- Pelmor: import and erase ---------------------------------------------------

// Area A of the import disk (RAW, 512-byte medium sectors): catalogue header at
// sector 8, entries at 9, files from sector 10.
constexpr std::uint64_t cat_header = 8 * 512, cat_entries = 9 * 512, area_data = 10 * 512;

struct PelmorCase {
    FaultKind kind;
    std::uint64_t at;
    const char* where;
};

TEST(WriteFaults, PelmorImport) {
    const PelmorCase cases[] = {
        {FaultKind::read_fails, cat_header, "catalogue header"},
        {FaultKind::read_short, cat_entries + 100, "catalogue entries"},
        {FaultKind::write_fails, area_data, "file data"},
        {FaultKind::write_short, area_data + 700, "file data"},
        {FaultKind::write_fails, cat_entries, "catalogue entries"},
        {FaultKind::write_fails, cat_header, "catalogue header"},
        {FaultKind::disk_full, 1000, "after 1000 bytes"},
    };
    for (const PelmorCase& c : cases) {
        SCOPED_TRACE(fault_name(c.kind) + " at " + c.where);
        ImportDisk d;
        ASSERT_TRUE(d.open());
        const std::vector<std::uint8_t> before = read_file(d.dir.file("disk.img"));
        FaultyStorage& storage = d.arm(fault_at(c.kind, c.at));
        EXPECT_EQ(0, d.import("a.bin", pattern(1500, 4)));
        EXPECT_FALSE(d.messages.empty());
        const auto& after = storage.bytes();
        const bool on_read = c.kind == FaultKind::read_fails || c.kind == FaultKind::read_short;
        if (on_read) {
            EXPECT_TRUE(storage.writes.empty());
        }
        // The header moves its pointer only after the data is stored, the entry
        // is written only after the header.
        if (c.at != cat_entries || on_read) {
            EXPECT_TRUE(std::equal(after.begin() + cat_entries, after.begin() + cat_entries + 512,
                                   before.begin() + cat_entries));
        }
        if (c.at == area_data) {
            EXPECT_TRUE(std::equal(after.begin() + cat_header, after.begin() + cat_header + 512,
                                   before.begin() + cat_header));
        }
    }
}

TEST(WriteFaults, PelmorErase) {
    const PelmorCase cases[] = {
        {FaultKind::read_fails, cat_header, "catalogue header"},
        {FaultKind::read_short, cat_entries + 10, "catalogue entries"},
        {FaultKind::write_fails, cat_entries, "catalogue entries"},
        {FaultKind::write_short, cat_header + 2, "catalogue header"},
        {FaultKind::disk_full, 100, "after 100 bytes"},
    };
    for (const PelmorCase& c : cases) {
        SCOPED_TRACE(fault_name(c.kind) + " at " + c.where);
        ImportDisk d;
        ASSERT_TRUE(d.open());
        ASSERT_EQ(1, d.import("a.bin", pattern(1500, 4)));
        d.arm({});
        const std::vector<std::uint8_t> before = dynamic_cast<FaultyStorage&>(d.medium->storage()).bytes();
        FaultyStorage& storage = d.arm(fault_at(c.kind, c.at));
        pelmor::EraseOutcome outcome = pelmor::erase_file(d.disk(), d.catalogue, 0, 0);
        const bool on_read = c.kind == FaultKind::read_fails || c.kind == FaultKind::read_short;
        EXPECT_EQ(on_read ? pelmor::EraseResult::catalogue_unread : pelmor::EraseResult::write_failed, outcome.result);
        if (on_read) {
            EXPECT_TRUE(storage.writes.empty());
        }
        // The header goes back only after the entry is gone.
        if (c.at == cat_entries) {
            EXPECT_TRUE(std::equal(storage.bytes().begin() + cat_header, storage.bytes().begin() + cat_header + 512,
                                   before.begin() + cat_header));
        }
    }
}

// A medium that takes every write but cannot store it (a card's late write error):
// the import and the erase stop at the first store, end with a write error
// naming the Pelmor file, and count nothing as done.
TEST(WriteFaults, PelmorImportAndEraseReportAFailedFlush) {
    const pelmor::MessageText write_error{"Write error on the medium!", padded("a"), ui::Icon::warning, ui::Buttons::ok};
    {
        SCOPED_TRACE("import");
        ImportDisk d;
        ASSERT_TRUE(d.open());
        FaultyStorage& storage = d.arm(fault_at(FaultKind::flush_fails, 0));
        EXPECT_EQ(0, d.import("a.bin", pattern(1500, 4)));
        EXPECT_EQ(1, storage.flushes);
        ASSERT_EQ(1u, d.messages.size());
        EXPECT_EQ(write_error, d.messages[0]);
    }
    {
        SCOPED_TRACE("erase");
        ImportDisk d;
        ASSERT_TRUE(d.open());
        ASSERT_EQ(1, d.import("a.bin", pattern(1500, 4)));
        FaultyStorage& storage = d.arm(fault_at(FaultKind::flush_fails, 0));
        std::vector<pelmor::MessageText> messages;
        const pelmor::FileReference files[] = {{0, 0}};
        EXPECT_EQ(0, pelmor::erase_files(d.disk(), d.catalogue, files,
                                         [&](const pelmor::MessageText& m) { messages.push_back(m); })
                         .erased);
        EXPECT_EQ(1, storage.flushes);
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("Write error on the medium!", messages[0].text);
        EXPECT_EQ(padded("a"), messages[0].caption);
    }
}

// --- Pelmor initialisation ----------------------------------------------------------

TEST(WriteFaults, InitialisationStopsAtTheFirstFailedWrite) {
    image::ProgramState state;
    state.sectors_per_track = 8;
    state.heads = 4;
    state.cylinders = 100;
    const pelmor::AreaLayout layout = pelmor::proposed_layout(state);
    const std::size_t disk_bytes = 8 * 4 * 100 * 512;
    // The table, its copy at sector 2, and the catalogue headers of areas A
    // (cylinder 1) and B (after A).
    const std::uint64_t area_b = (1 + layout.area_cylinders[0]) * 32;
    const std::pair<FaultKind, std::uint64_t> cases[] = {
        {FaultKind::write_fails, 0},        {FaultKind::write_short, 2 * 512 + 100},
        {FaultKind::write_fails, 32 * 512}, {FaultKind::write_short, area_b * 512 + 7},
        {FaultKind::disk_full, 512 + 100},
    };
    for (const auto& [kind, at] : cases) {
        SCOPED_TRACE(fault_name(kind) + " at byte " + std::to_string(at));
        auto m = make_faulty_medium(std::vector<std::uint8_t>(disk_bytes), fault_at(kind, at));
        pelmor::InitResult result = pelmor::write_new_disk(*m.medium, layout);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(pelmor::init_failed_text(result).empty());
        // Nothing is written after the write that failed.
        ASSERT_FALSE(m.storage->writes.empty());
        EXPECT_LT(m.storage->writes.back().written, m.storage->writes.back().requested);
        EXPECT_EQ(1, m.storage->failed_writes);
    }
    // Every write taken, but the medium cannot store them.
    auto m = make_faulty_medium(std::vector<std::uint8_t>(disk_bytes), fault_at(FaultKind::flush_fails, 0));
    pelmor::InitResult result = pelmor::write_new_disk(*m.medium, layout);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.unstored);
    EXPECT_EQ(1, m.storage->flushes);
    EXPECT_NE(std::string::npos, pelmor::init_failed_text(result).find("could not store"));
}

// --- Write PT ---------------------------------------------------------------------

TEST(WriteFaults, WritePartitionTable) {
    gemdos::SeekResults results{};
    results[0] = {10, 1000, false};
    gemdos::Sector root{};
    root[0] = 0x60;  // boot code that a failed write must leave in place
    std::vector<std::uint8_t> disk(64 * 512);
    std::copy(root.begin(), root.end(), disk.begin());
    struct Case {
        const char* name;
        Faults medium;
        Faults backup;
        gemdos::RootWrite expected;
    };
    const Case cases[] = {
        {"backup write fails", {}, fault_at(FaultKind::write_fails, 0), gemdos::RootWrite::backup_failed},
        {"backup write short", {}, fault_at(FaultKind::write_short, 300), gemdos::RootWrite::backup_failed},
        {"backup read back fails", {}, fault_at(FaultKind::read_fails, 0), gemdos::RootWrite::backup_failed},
        {"backup disk full", {}, fault_at(FaultKind::disk_full, 511), gemdos::RootWrite::backup_failed},
        {"sector 0 write fails", fault_at(FaultKind::write_fails, 0), {}, gemdos::RootWrite::write_failed},
        {"sector 0 write short", fault_at(FaultKind::write_short, 0x1C6), {}, gemdos::RootWrite::write_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = make_faulty_medium(disk, c.medium);
        FaultyStorage backup({}, c.backup);
        backup.allow_growth();
        gemdos::Sector logical = root;
        EXPECT_EQ(c.expected, gemdos::write_partition_table(*m.medium, logical, false, results, backup));
        EXPECT_EQ(root, logical);
        if (c.expected == gemdos::RootWrite::backup_failed) {
            EXPECT_TRUE(m.storage->writes.empty());
        }
    }
}

// --- PT from file -------------------------------------------------------------------

TEST(WriteFaults, PartitionTableFromFile) {
    gemdos::Sector root{};
    root[0] = 0x60;
    std::vector<std::uint8_t> disk(64 * 512);
    std::copy(root.begin(), root.end(), disk.begin());
    using Status = gemdos::RootRestore::Status;
    struct Case {
        const char* name;
        std::size_t file_bytes;
        Faults file;
        Faults medium;
        Status expected;
    };
    const Case cases[] = {
        {"file read fails", 512, fault_at(FaultKind::read_fails, 0), {}, Status::file_unread},
        {"file read short", 512, fault_at(FaultKind::read_short, 300), {}, Status::file_unread},
        {"file shorter than a sector, read whole", 100, fault_at(FaultKind::read_short, 100), {}, Status::written},
        {"sector 0 write fails", 512, {}, fault_at(FaultKind::write_fails, 0), Status::write_failed},
        {"sector 0 write short", 512, {}, fault_at(FaultKind::write_short, 0x1C6), Status::write_failed},
        {"disk full", 512, {}, fault_at(FaultKind::disk_full, 300), Status::write_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = make_faulty_medium(disk, c.medium);
        FaultyStorage file(pattern(c.file_bytes, 7), c.file);
        gemdos::Sector logical = root;
        const gemdos::RootRestore restored = gemdos::restore_partition_table(*m.medium, logical, false, file);
        EXPECT_EQ(c.expected, restored.status);
        if (c.expected == Status::written) {
            EXPECT_TRUE(std::equal(file.bytes().begin(), file.bytes().end(), m.storage->bytes().begin()));
            continue;
        }
        EXPECT_EQ(root, logical);
        // Nothing goes to sector 0 from a file that was not read whole.
        if (c.expected == Status::file_unread) {
            EXPECT_TRUE(m.storage->writes.empty());
        }
    }
}

// --- Write PT and PT from file through the disk: a sector 0 the medium cannot store --

TEST(WriteFaults, TableWritesReportAFailedStore) {
    TempDir temp;
    std::vector<std::uint8_t> bytes(64 * 512);
    std::vector<std::uint8_t> saved(512);  // a saved sector 0 must be recognisable: an MBR here
    saved[0x1FE] = 0x55;
    saved[0x1FF] = 0xAA;
    write_file(temp.file("saved.img"), saved);
    for (const bool flush_fails : {false, true}) {
        for (const bool from_file : {false, true}) {
            SCOPED_TRACE(std::string(from_file ? "PT from file" : "Write PT") + (flush_fails ? ", flush fails" : ""));
            auto m = make_faulty_medium(bytes, Faults{.flush_fails = flush_fails});
            FaultyStorage& storage = *m.storage;
            gemdos::Disk disk;
            disk.medium = std::move(m.medium);
            disk.seek_results[0] = {10, 1000, false};
            bool written = false;
            if (from_file) {
                written = gemdos::restore_table(disk, temp.file("saved.img")) == gemdos::TableRestore::written;
            } else {
                const std::string backup = temp.file(flush_fails ? "backup1.img" : "backup2.img");
                written = gemdos::write_table(disk, backup) == gemdos::TableWrite::written;
            }
            EXPECT_EQ(!flush_fails, written);
            EXPECT_EQ(1, storage.flushes);
        }
    }
}

// --- Exports to a full PC disk ------------------------------------------------------

// Limits the size of every file this process writes, as a full disk would.
class FullPcDisk {
public:
    explicit FullPcDisk(rlim_t bytes) {
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullPcDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_signal_);
    }
    FullPcDisk(const FullPcDisk&) = delete;
    FullPcDisk& operator=(const FullPcDisk&) = delete;

private:
    rlimit old_{};
    void (*old_signal_)(int) = SIG_DFL;
};

TEST(WriteFaults, PelmorExportToAFullDiskOrFromAnUnreadableFile) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "PC disk full" : "file data unreadable");
        ImportDisk d;
        ASSERT_TRUE(d.open());
        ASSERT_EQ(1, d.import("a.bin", pattern(3000, 5)));
        d.arm(full ? Faults{} : fault_at(FaultKind::read_fails, area_data + 1000));
        TempDir out;
        std::vector<pelmor::MessageText> messages;
        const pelmor::ExportItem items[] = {{0, 0}};
        pelmor::ExportCounts counts;
        {
            std::optional<FullPcDisk> limit;
            if (full) limit.emplace(1000);
            counts = pelmor::export_files(d.disk(), items, true, out.path(),
                                          [&](const pelmor::MessageText& m) { messages.push_back(m); });
        }
        EXPECT_EQ(0, counts.other_files);
        EXPECT_EQ(0, counts.tape_files);
        EXPECT_EQ(1u, messages.size());
    }
}

struct NullExtractReport final : gemdos::ExtractReport {
    int failed = 0;
    void entry_started(const std::string&) override {}
    void open_failed(const std::string&) override { ++failed; }
    std::string reason;
    void entry_failed(const std::string& why) override {
        ++failed;
        reason = why;
    }
    void folder_refused(const std::string&, gemdos::FolderRefusal) override {}
    void folder_shown(const std::string&, bool) override {}
    void folder_row(const std::string&) override {}
    void walk_finished() override {}
};

TEST(WriteFaults, ExtractToAFullDiskOrFromAnUnreadableCluster) {
    FatImage image({512, 2, 1, 64, 1, 200});
    image.put_chain({2, 3, 4}, pattern(3000, 6));
    FatImage::put_entry(image.root_entry(0), "DATA    BIN", 0, 2, 3000);
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "PC disk full" : "cluster unreadable");
        auto m = make_faulty_medium(image.bytes, full ? Faults{} : fault_at(FaultKind::read_fails, 11 * 512 + 5));
        gemdos::FatVolume volume;
        ASSERT_EQ(gemdos::VolumeError::none, gemdos::open_volume(*m.medium, 0, volume));
        gemdos::Directory dir;
        ASSERT_TRUE(gemdos::load_root_directory(volume, dir));
        TempDir out;
        platform::PcFolder folder = platform::PcFolder::open(out.path().string());
        NullExtractReport report;
        {
            std::optional<FullPcDisk> limit;
            if (full) limit.emplace(1000);
            EXPECT_EQ(gemdos::ExtractEnd::finished,
                      gemdos::extract_entries(volume, dir, {0}, folder, gemdos::ExtractOptions{}, report));
        }
        EXPECT_EQ(1, report.failed);
        // The reason reaches the info line: the system's for the PC file, the medium's otherwise.
        EXPECT_EQ(full ? "File too large" : gemdos::medium_unread_reason, report.reason);
    }
}

}  // namespace
}  // namespace retrodisk::test
