// Pelmor import, erase and initialisation cut off at every sector they write
// (a pulled card: the first N sectors are stored, the rest silently dropped),
// and runs of several files stopped by the user between two files.
// After any cut, no catalogue lists a file whose units the next import could
// take, every file that was there reads back the same, and an import on the
// cut disk leaves them the same too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pelmor/area_layout.h"
#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_erase.h"
#include "pelmor/pelmor_export.h"
#include "pelmor/pelmor_import.h"
#include "support/faulty_storage.h"
#include "support/pelmor_import_disk.h"

namespace retrodisk::pelmor {
namespace {

using test::FaultyStorage;
using test::ImportDisk;

constexpr int area_A = 0, area_B = 1, area_S = 18;

std::vector<std::uint8_t> filled(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 8));
    return data;
}

// "S:name" -> the file's bytes.
using Files = std::map<std::string, std::vector<std::uint8_t>>;

// Every file the catalogues list, read back. Fails the test for a listed file
// whose units reach the first free unit (the next import would write over
// it), lie in the catalogue, or overlap another file.
Files listed_files(ImportDisk& d) {
    Files files;
    for (int area = 0; area < area_count; ++area) {
        if (!read_catalogue(d.disk(), area, d.catalogue)) {
            ADD_FAILURE() << "catalogue of area " << area_letter(area) << " not read";
            continue;
        }
        const CatalogueHeader header = catalogue_header(d.catalogue.header());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
        for (std::size_t k = 0; k < d.catalogue.used_slots() &&
                                slot_offset(d.catalogue.sector_size, k) < d.catalogue.end(); ++k) {
            const CatalogueEntry e = catalogue_entry(d.catalogue.slot(k));
            const std::string key = std::string(1, area_letter(area)) + ":" + e.name();
            EXPECT_GE(e.first_unit, header.cat_units) << key;
            EXPECT_LE(e.first_unit + e.file_units, header.first_free_unit) << key << " lies in free units";
            EXPECT_LE(header.first_free_unit, header.area_units) << key;
            runs.emplace_back(e.first_unit, e.first_unit + e.file_units);
            std::vector<std::uint8_t> data(units_bytes(d.state, e.file_units));
            EXPECT_TRUE(read_units(d.disk(), area, e.first_unit, e.file_units, data)) << key;
            data.resize(std::min<std::size_t>(e.file_length, data.size()));
            files[key] = data;
        }
        std::sort(runs.begin(), runs.end());
        for (std::size_t i = 1; i < runs.size(); ++i) {
            EXPECT_LE(runs[i - 1].second, runs[i].first) << "files overlap in area " << area_letter(area);
        }
    }
    return files;
}

// Every file of before is listed in after with the same bytes.
void expect_kept(const Files& before, const Files& after, const std::string& what) {
    for (const auto& [key, data] : before) {
        auto it = after.find(key);
        if (it == after.end()) {
            ADD_FAILURE() << key << " lost " << what;
        } else {
            EXPECT_TRUE(it->second == data) << key << " changed " << what;
        }
    }
}

// Puts the disk's medium over bytes, with faults, and reads its area table as
// the browser does when it opens a disk.
FaultyStorage& reopen(ImportDisk& d, std::vector<std::uint8_t> bytes, const test::Faults& faults = {}) {
    auto m = test::make_faulty_medium(std::move(bytes), faults, d.medium->layout());
    FaultyStorage& storage = *m.storage;
    d.medium = std::move(m.medium);
    EXPECT_TRUE(read_area_table(*d.medium, d.state, d.table));
    d.state.sector_factor = sector_factor_of(d.table, d.state);
    return storage;
}

// A disk whose area S holds two files and area B one, kept as bytes so that
// each cut starts from it again.
struct CutDisk {
    explicit CutDisk(const test::DiskForm& form) : d(form) {
        d.fixture.add_file(area_S, "old one", 3, 25000, 0, filled(700, 1));
        d.fixture.add_file(area_S, "old two", 3, 25000, 0, filled(1100, 2));
        d.fixture.add_file(area_B, "bee", 3, 25000, 0, filled(300, 3));
        EXPECT_TRUE(d.open());
        before = listed_files(d);
        prepared = test::read_file(d.dir.file("disk.img"));
    }

    // Runs operation with the power cut after `cut` sectors (none: uncut) and
    // returns the storage as the cut left it.
    template <typename Operation>
    FaultyStorage& run(Operation operation, std::uint64_t cut = test::no_fault) {
        test::Faults faults;
        faults.power_cut_after_sectors = cut;
        FaultyStorage& storage = reopen(d, prepared, faults);
        operation(d);
        return storage;
    }

    // After a cut: with the power back the disk is sound, `kept` is there as it
    // was, and an import neither breaks what is listed nor lands on it.
    void check_after_cut(const std::vector<std::uint8_t>& cut_bytes, const Files& kept) {
        reopen(d, cut_bytes);
        const Files after = listed_files(d);
        expect_kept(kept, after, "by the cut");
        d.import("sequel.bin", filled(1200, 99));
        expect_kept(after, listed_files(d), "by the next import");
    }

    ImportDisk d;
    Files before;
    std::vector<std::uint8_t> prepared;
};

const test::DiskForm cut_forms[] = {test::disk_forms[0], test::disk_forms[3]};  // RAW; HDF 256, big sectors

TEST(PowerCut, ImportOfTwoFiles) {
    for (const test::DiskForm& form : cut_forms) {
        SCOPED_TRACE(form.name);
        const std::vector<std::uint8_t> first = filled(1500, 10), second = filled(2600, 11);
        CutDisk disk(form);
        test::write_file(disk.d.dir.file("sa.bin"), first);
        test::write_file(disk.d.dir.file("sb.bin"), second);
        const std::vector<std::string> paths = {disk.d.dir.file("sa.bin"), disk.d.dir.file("sb.bin")};
        auto import_two = [&](ImportDisk& d) { import_pc_files(d.disk(), d.catalogue, paths, d.naming, d.events); };
        const std::uint64_t total = disk.run(import_two).sectors_written();
        // The data of each file (whole units), its header and its entry sector
        const std::uint64_t unit = form.big_sectors ? 1024 : 512;
        EXPECT_EQ(((1500 + unit - 1) / unit + (2600 + unit - 1) / unit) * unit / 512 + 4, total);
        for (std::uint64_t cut = 0; cut <= total; ++cut) {
            SCOPED_TRACE("power cut after " + std::to_string(cut) + " sectors");
            disk.check_after_cut(disk.run(import_two, cut).bytes(), disk.before);
        }
        // Uncut: both files listed, after the old ones.
        disk.run(import_two);
        Files after = listed_files(disk.d);
        EXPECT_EQ(first, after["S:sa             "]);
        EXPECT_EQ(second, after["S:sb             "]);
        EXPECT_EQ(disk.before.size() + 2, after.size());
    }
}

// Uncut, the import writes exactly the disk the format describes (the fixture
// builds it byte by byte): the order of the writes changes nothing in them.
TEST(PowerCut, UncutImportWritesTheDescribedDisk) {
    CutDisk disk(test::disk_forms[0]);
    ImportDisk& d = disk.d;
    d.medium.reset();
    ASSERT_TRUE(d.open());
    EXPECT_EQ(1, d.import("sa.bin", filled(1500, 10)));
    EXPECT_EQ(1, d.import("sb.bin", filled(2600, 11)));
    d.fixture.add_file(area_S, "sa", 3, 25000, 0, filled(1500, 10));
    d.fixture.add_file(area_S, "sb", 3, 25000, 0, filled(2600, 11));
    EXPECT_TRUE(d.fixture.raw() == test::read_file(d.dir.file("disk.img")));
}

TEST(PowerCut, EraseOfTwoFiles) {
    for (const test::DiskForm& form : cut_forms) {
        SCOPED_TRACE(form.name);
        CutDisk disk(form);
        auto erase_two = [](ImportDisk& d) {
            const FileReference files[] = {{area_S, 1}, {area_S, 0}};
            erase_files(d.disk(), d.catalogue, files, [](const MessageText&) {});
        };
        const std::uint64_t total = disk.run(erase_two).sectors_written();
        EXPECT_EQ(4u, total);  // entry sector and header, twice
        for (std::uint64_t cut = 0; cut <= total; ++cut) {
            SCOPED_TRACE("power cut after " + std::to_string(cut) + " sectors");
            // The erased files may be gone or still there, as they were; the other stays.
            const std::vector<std::uint8_t> cut_bytes = disk.run(erase_two, cut).bytes();
            reopen(disk.d, cut_bytes);
            for (const auto& [key, data] : listed_files(disk.d)) {
                EXPECT_TRUE(disk.before.count(key) && disk.before.at(key) == data) << key;
            }
            disk.check_after_cut(cut_bytes, {{"B:bee            ", disk.before.at("B:bee            ")}});
        }
    }
}

// A second initialisation of a disk that holds files: begun, the disk lists
// nothing (its area table is zero until the last write; written first, the old
// catalogues would be read through the new table); done, it is the new disk.
TEST(PowerCut, InitialisationOverAnOlderDisk) {
    CutDisk disk(test::disk_forms[0]);
    auto init = [](ImportDisk& d) {
        image::ProgramState state = d.state;
        state.cylinders = static_cast<std::int32_t>(d.medium->sector_count() / 8);
        EXPECT_TRUE(write_new_disk(*d.medium, proposed_layout(state)).ok);
    };
    FaultyStorage& uncut_storage = disk.run(init);
    const std::uint64_t total = uncut_storage.sectors_written();
    const std::vector<std::uint8_t> uncut = uncut_storage.bytes();
    EXPECT_GE(total, 3u + area_count);  // sector 0 twice, its copy, each area's header
    // The older disk: the new one with files in it
    reopen(disk.d, uncut);
    ASSERT_EQ(1, disk.d.import("sa.bin", filled(1500, 10)));
    ASSERT_EQ(1, disk.d.import("bee.bin", filled(300, 3)));
    disk.before = listed_files(disk.d);
    ASSERT_EQ(2u, disk.before.size());
    disk.prepared = dynamic_cast<FaultyStorage&>(disk.d.medium->storage()).bytes();
    const std::vector<std::uint8_t> done = disk.run(init).bytes();
    for (std::uint64_t cut = 0; cut <= total; ++cut) {
        SCOPED_TRACE("power cut after " + std::to_string(cut) + " sectors");
        const std::vector<std::uint8_t> cut_bytes = disk.run(init, cut).bytes();
        if (cut >= total) {
            EXPECT_TRUE(cut_bytes == done);
        }
        reopen(disk.d, cut_bytes);
        const Files after = listed_files(disk.d);
        if (cut == 0) {
            expect_kept(disk.before, after, "before anything was written");
        } else {
            EXPECT_TRUE(after.empty()) << after.begin()->first;
        }
        disk.check_after_cut(cut_bytes, after);
    }
}

// --- Stopped by the user between two files -------------------------------------

// stop() that answers true from its n-th question on.
std::function<bool()> stop_at(int n, int& asked) {
    return [n, &asked] { return ++asked >= n; };
}

TEST(StopBetweenFiles, ImportEraseAndExportFinishTheFileTheyAreAt) {
    CutDisk disk(test::disk_forms[0]);
    ImportDisk& d = disk.d;
    const Files& before = disk.before;
    for (const char* name : {"sa.bin", "sb.bin", "sc.bin"}) test::write_file(d.dir.file(name), filled(900, 5));
    const std::vector<std::string> paths = {d.dir.file("sa.bin"), d.dir.file("sb.bin"), d.dir.file("sc.bin")};
    int asked = 0;
    const ImportRun run = import_pc_files(d.disk(), d.catalogue, paths, d.naming, d.events, stop_at(3, asked));
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(2u, run.files_done);
    EXPECT_EQ(2, run.stored);
    EXPECT_EQ(3, asked);
    EXPECT_EQ(4u, d.used_slots(area_S));

    asked = 0;
    const FileReference files[] = {{area_S, 3}, {area_S, 2}, {area_S, 1}};
    const EraseSummary erased = erase_files(d.disk(), d.catalogue, files, [](const MessageText&) {}, stop_at(2, asked));
    EXPECT_TRUE(erased.stopped);
    EXPECT_EQ(1, erased.erased);
    EXPECT_EQ(1u, erased.files_done);
    EXPECT_EQ(3u, d.used_slots(area_S));

    test::TempDir out;
    asked = 0;
    const ExportItem items[] = {{area_S, 0}, {area_S, 1}, {area_B, 0}};
    const ExportCounts saved = export_files(d.disk(), items, true, out.path(), [](const MessageText&) {}, {},
                                            stop_at(3, asked));
    EXPECT_TRUE(saved.stopped);
    EXPECT_EQ(2u, saved.files_done);
    EXPECT_EQ(2, saved.other_files);
    EXPECT_TRUE(test::read_file(out.file("old one.bin")) == before.at("S:old one        "));
    EXPECT_FALSE(std::filesystem::exists(out.file("bee.bin")));

    // Never asked: everything runs
    const ImportRun all = import_pc_files(d.disk(), d.catalogue, {}, d.naming, d.events);
    EXPECT_FALSE(all.stopped);
    EXPECT_EQ(0u, all.files_done);
}

}  // namespace
}  // namespace retrodisk::pelmor
