// Every operation that changes a FAT volume, cut off by a pulled card after each
// number of sectors it writes: the writes before the cut are stored, the later
// ones report success and store nothing. Whatever the cut, fsck.fat finds no
// more than lost clusters (and the FAT copies one write apart), every file that
// was there reads back as it was, and a later put leaves them so too. A move
// stores the new entry before it deletes the old one: cut between the two, the
// file is under both names (fsck.fat: "share clusters"), never under none.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "gemdos/volume.h"
#include "support/faulty_storage.h"
#include "support/shell.h"
#include "support/temp_dir.h"
#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::test {
namespace {

struct KnownFile {
    std::string path;  // "GAMES/BIG.PRG"
    std::vector<std::uint8_t> bytes;
};

const std::vector<KnownFile>& files_before() {
    static const std::vector<KnownFile> files = {{"README.TXT", pattern(1500, 1)}, {"GAMES/BIG.PRG", pattern(3000, 2)}};
    return files;
}

bool have_tools() { return run_command("command -v mkfs.fat && command -v mcopy && command -v fsck.fat").status == 0; }

// A FAT16 volume made by mkfs.fat with one-sector clusters (every file spans
// several), holding the known files put there by mtools.
const std::vector<std::uint8_t>& base_image() {
    static const std::vector<std::uint8_t> bytes = [] {
        TempDir temp;
        write_file(temp.file("README.TXT"), files_before()[0].bytes);
        write_file(temp.file("BIG.PRG"), files_before()[1].bytes);
        const std::string img = shell_quoted(temp.file("vol.img"));
        const CommandResult made = run_command("mkfs.fat -F 16 -s 1 -S 512 -C " + img + " 4096 >/dev/null && mmd -i " +
                                               img + " ::GAMES && mcopy -i " + img + " " +
                                               shell_quoted(temp.file("README.TXT")) + " :: && mcopy -i " + img + " " +
                                               shell_quoted(temp.file("BIG.PRG")) + " ::GAMES");
        EXPECT_EQ(0, made.status) << made.output;
        return read_file(temp.file("vol.img"));
    }();
    return bytes;
}

std::optional<gemdos::Volume> open_root(image::Medium& medium) {
    gemdos::Volume volume;
    if (gemdos::open_volume(medium, 0, volume.fat) != gemdos::VolumeError::none) return std::nullopt;
    if (!gemdos::load_root_directory(volume.fat, volume.current)) return std::nullopt;
    return volume;
}

std::unique_ptr<image::Medium> memory_medium(const std::vector<std::uint8_t>& bytes) {
    return std::make_unique<image::Medium>(std::make_unique<image::MemoryStorage>(bytes), image::SectorLayout{});
}

// The bytes of the file `path` as the volume holds it; nothing when it is not there.
std::optional<std::vector<std::uint8_t>> read_back(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    auto medium = memory_medium(bytes);
    std::optional<gemdos::Volume> volume = open_root(*medium);
    if (!volume) return std::nullopt;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && gemdos::enter_path(*volume, path.substr(0, slash)).result != gemdos::Move::done)
        return std::nullopt;
    const std::optional<gemdos::Entry> entry = gemdos::find_entry(*volume, path.substr(slash + 1));
    if (!entry) return std::nullopt;
    const auto& g = volume->fat.geometry;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> cluster(g.cluster_bytes());
    for (gemdos::ChainWalk walk(volume->fat, entry->first_cluster); data.size() < entry->size; walk.advance()) {
        if (walk.ended() || walk.broken()) return std::vector<std::uint8_t>{};  // a chain cut short
        gemdos::read_volume_sectors(volume->fat, g.cluster_sector(walk.cluster()), g.sectors_per_cluster, cluster.data());
        data.insert(data.end(), cluster.begin(), cluster.end());
    }
    data.resize(entry->size);
    return data;
}

// What fsck.fat -n says of the volume beyond what a cut may leave: lost
// clusters it would reclaim, and FAT copies that differ where the cut fell
// between the first copy and the second.
std::string fsck_findings(const std::vector<std::uint8_t>& bytes) {
    TempDir temp;
    write_file(temp.file("cut.img"), bytes);
    const CommandResult checked = run_command("fsck.fat -n " + shell_quoted(temp.file("cut.img")));
    std::istringstream lines(checked.output);
    std::string findings;
    for (std::string line; std::getline(lines, line);) {
        static const char* const allowed[] = {"fsck.fat ", "Leaving filesystem unchanged", "FATs differ but appear",
                                              "  Using first FAT", "Reclaimed ", "Free cluster summary"};
        const bool known = line.empty() || line.find(" files, ") != std::string::npos ||
                           std::any_of(std::begin(allowed), std::end(allowed),
                                       [&](const char* a) { return line.rfind(a, 0) == 0; });
        if (!known) findings += line + "\n";
    }
    return findings;
}

struct Operation {
    const char* name;
    std::function<void(gemdos::Volume&, const TempDir&)> run;
    std::vector<KnownFile> made;    // what the operation stores when it is not cut
    std::vector<std::string> gone;  // known files it takes away (or renames) when not cut
    // What fsck.fat says where a move was cut between storing the new entry and
    // deleting the old one: the file is there under both names (never under none).
    std::string under_both_names = {};
};

struct NullReport final : gemdos::AddReport {
    void file_started(const std::string&) override {}
    void refused(gemdos::AddResult, const gemdos::PcSource&) override {}
};

void put(gemdos::Volume& volume, const std::vector<std::string>& paths) {
    std::vector<gemdos::PcSource> sources;
    for (const auto& path : paths) sources.push_back({path, path});
    NullReport report;
    gemdos::add_pc_files(volume, sources, gemdos::AddOptions{false, 946684800}, report);
}

gemdos::Entry entry_named(gemdos::Volume& volume, const std::string& name) {
    std::optional<gemdos::Entry> entry = gemdos::find_entry(volume, name);
    EXPECT_TRUE(entry.has_value()) << name;
    return entry.value_or(gemdos::Entry{});
}

gemdos::StoredName stored(const char* eleven) {
    gemdos::StoredName name;
    std::copy_n(eleven, 11, name.begin());
    return name;
}

std::vector<Operation> operations(const TempDir& pc) {
    write_file(pc.file("a.bin"), pattern(2000, 3));
    write_file(pc.file("b.bin"), pattern(2500, 4));
    write_file(pc.file("new.txt"), pattern(700, 5));
    return {
        {"put of two files",
         [](gemdos::Volume& v, const TempDir& t) { put(v, {t.file("a.bin"), t.file("b.bin")}); },
         {{"A.BIN", pattern(2000, 3)}, {"B.BIN", pattern(2500, 4)}},
         {}},
        {"mkdir", [](gemdos::Volume& v, const TempDir&) { gemdos::make_folder(v, "NEWDIR", 946684800); }, {}, {}},
        {"create in a folder (the mount)",
         [](gemdos::Volume& v, const TempDir& t) {
             gemdos::enter_path(v, "GAMES");
             put(v, {t.file("new.txt")});
         },
         {{"GAMES/NEW.TXT", pattern(700, 5)}},
         {}},
        {"rename in place",
         [](gemdos::Volume& v, const TempDir&) {
             gemdos::rename_entry(v, entry_named(v, "README.TXT"), v.current, stored("NOTES   TXT"));
         },
         {{"NOTES.TXT", pattern(1500, 1)}},
         {"README.TXT"}},
        {"remove", [](gemdos::Volume& v, const TempDir&) { gemdos::delete_entry(v, entry_named(v, "README.TXT")); },
         {},
         {"README.TXT"}},
        {"move to another folder",
         [](gemdos::Volume& v, const TempDir&) {
             gemdos::Directory root = v.current;
             gemdos::enter_path(v, "GAMES");
             gemdos::rename_entry(v, entry_named(v, "BIG.PRG"), root, stored("BIG     PRG"));
         },
         {{"BIG.PRG", pattern(3000, 2)}},
         {"GAMES/BIG.PRG"},
         "/BIG.PRG  and\n/GAMES/BIG.PRG\n  share clusters.\n  Truncating second to 0 bytes.\n/GAMES/BIG.PRG\n"
         "  File size is 3000 bytes, cluster chain length is 0 bytes.\n  Truncating file to 0 bytes.\n"},
    };
}

// Runs the operation on the base image with the power cut after `cut` sectors;
// the bytes the medium holds then, and the sectors the operation wrote.
std::pair<std::vector<std::uint8_t>, std::uint64_t> run_cut(const Operation& op, const TempDir& pc, std::uint64_t cut) {
    FaultyMedium m = make_faulty_medium(base_image(), Faults{.power_cut_after_sectors = cut});
    std::optional<gemdos::Volume> volume = open_root(*m.medium);
    EXPECT_TRUE(volume.has_value());
    if (volume) op.run(*volume, pc);
    return {m.storage->bytes(), m.storage->sectors_written()};
}

void expect_known_files(const std::vector<std::uint8_t>& bytes, const Operation& op) {
    for (const KnownFile& file : files_before()) {
        const auto data = read_back(bytes, file.path);
        const bool may_be_gone = std::find(op.gone.begin(), op.gone.end(), file.path) != op.gone.end();
        if (data || !may_be_gone) {
            EXPECT_TRUE(data == file.bytes) << file.path << (data ? " differs" : " is missing");
        }
    }
    // A file the operation made is either whole or not there.
    for (const KnownFile& file : op.made) {
        const auto data = read_back(bytes, file.path);
        if (data) EXPECT_TRUE(*data == file.bytes) << file.path << " differs";
    }
}

TEST(PowerCut, EveryCutLeavesAtWorstLostClusters) {
    if (!have_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing";
    TempDir pc;
    write_file(pc.file("later.bin"), pattern(6000, 9));
    for (const Operation& op : operations(pc)) {
        const auto [whole, total] = run_cut(op, pc, no_fault);
        SCOPED_TRACE(std::string(op.name) + ", " + std::to_string(total) + " sectors written");
        ASSERT_GT(total, 0u);
        // Not cut: everything is there, and fsck.fat finds nothing at all.
        EXPECT_EQ("", fsck_findings(whole));
        for (const KnownFile& file : op.made) EXPECT_TRUE(read_back(whole, file.path) == file.bytes) << file.path;
        for (const std::string& path : op.gone) EXPECT_FALSE(read_back(whole, path).has_value()) << path;

        int under_both_names = 0;
        auto expect_sound = [&](const std::string& findings) {
            if (!op.under_both_names.empty() && findings == op.under_both_names) return;
            EXPECT_EQ("", findings);
        };
        for (std::uint64_t cut = 0; cut <= total; ++cut) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
            const std::vector<std::uint8_t> bytes = run_cut(op, pc, cut).first;
            const std::string findings = fsck_findings(bytes);
            expect_sound(findings);
            if (!op.under_both_names.empty() && findings == op.under_both_names) ++under_both_names;
            expect_known_files(bytes, op);
            // A later put takes free clusters only: the files stay as they were.
            auto medium = memory_medium(bytes);
            std::optional<gemdos::Volume> volume = open_root(*medium);
            ASSERT_TRUE(volume.has_value());
            put(*volume, {pc.file("later.bin")});
            const std::vector<std::uint8_t> after = stored_bytes(*medium);
            expect_sound(fsck_findings(after));
            expect_known_files(after, op);
            EXPECT_TRUE(read_back(after, "LATER.BIN") == pattern(6000, 9));
        }
        EXPECT_LE(under_both_names, 1);  // one cut only: between the two entries
    }
}

}  // namespace
}  // namespace retrodisk::test
