// Adding PC files and a new folder to the FAT volume of an arbitrary image,
// with a medium that may fail a read at a byte the input chooses. Everything
// written must lie inside the partition, nothing may be written after the boot
// sector, the FAT or the root directory failed to read, and when every transfer
// succeeded both FAT copies on the medium hold the browser's FAT image.
// Input: flags byte (bit 0 swapped, bit 1 inject a read fault, bits 2-3 the
// partition's first sector, bit 4 add into the root's first folder), 4 bytes of
// fault position, then the image. An empty, a small and a large file are added.
#include <filesystem>
#include <fstream>

#include "fat_input.h"
#include "gemdos/add.h"
#include "gemdos/directory.h"
#include "support/faulty_storage.h"

using namespace retrodisk;
namespace fs = std::filesystem;

namespace {

class QuietReport final : public gemdos::AddReport {
public:
    void file_started(const std::string&) override {}
    void refused(gemdos::AddResult, const gemdos::PcSource&) override {}
};

// PC files to add, made once: empty, small, and larger than one run of clusters.
const std::vector<gemdos::PcSource>& pc_sources() {
    static const std::vector<gemdos::PcSource> sources = [] {
        std::vector<gemdos::PcSource> list;
        const fs::path folder = fuzz::scratch_folder() / "pc";
        fs::create_directories(folder);
        for (auto [name, length] : {std::pair<const char*, std::size_t>{"empty.txt", 0}, {"small file.txt", 1000},
                                    {"large.bin", 70000}}) {
            std::ofstream f(folder / name, std::ios::binary);
            for (std::size_t i = 0; i < length; ++i) f.put(static_cast<char>(i * 7));
            list.push_back({(folder / name).string(), name});
        }
        return list;
    }();
    return sources;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const std::uint32_t fault = in.u32();
    const bool swapped = (flags & 1) != 0;
    const std::uint64_t first_sector = (flags >> 2) & 3;
    std::vector<std::uint8_t> image = in.rest();
    const std::uint64_t image_size = image.size();
    test::Faults faults;
    if ((flags & 2) != 0) faults.read_fails_at = image_size == 0 ? 0 : fault % image_size;
    auto made = test::make_faulty_medium(std::move(image), faults, image::SectorLayout{0, 512, false, swapped});
    test::FaultyStorage& storage = *made.storage;

    gemdos::FatVolume volume;
    const bool opened = fuzz::open_checked_volume(*made.medium, first_sector, volume);
    gemdos::Directory dir;
    if (opened && gemdos::load_root_directory(volume, dir)) {
        if ((flags & 16) != 0) {
            // Into the first folder of the root, as after a double click.
            gemdos::Listing listing = gemdos::list_entries(dir, volume.geometry, gemdos::ListingRule::root);
            for (std::uint32_t offset : listing.offsets) {
                gemdos::EntryView e = dir.entry(offset);
                if (!e.is_folder() || e.first_cluster() == 0) continue;
                gemdos::Directory sub;
                sub.depth = 1;
                if (gemdos::load_directory(volume, e.first_cluster(), sub)) dir = std::move(sub);
                break;
            }
        }
        (void)gemdos::new_folder(volume, dir, "NEWDIR", 1700000000);
        QuietReport report;
        (void)gemdos::add_files(volume, dir, pc_sources(), gemdos::AddOptions{false, 1700000000}, report);
    }

    if (storage.writes.empty()) return 0;
    fuzz::check(opened);
    const auto& g = volume.geometry;
    const std::uint64_t start = volume.partition_offset;
    const std::uint64_t end = start + std::uint64_t{g.total_sectors} * g.sector_size;
    for (const auto& w : storage.writes) fuzz::check(w.offset >= start && w.offset + w.requested <= end);
    // No write after a failed read of what the FAT and the directories rest on.
    const std::uint64_t meta_end = start + std::uint64_t{g.data_start} * g.sector_size;
    for (const auto& r : storage.failed_read_log) {
        if (r.offset < meta_end) fuzz::check(r.writes_before == storage.writes.size());
    }
    if (storage.failed_writes == 0 && storage.failed_reads == 0) {
        // The fault may lie where the program never read (the second FAT copy):
        // the check reads back what was written without it.
        storage.faults = test::Faults{};
        for (std::uint32_t copy = 0; copy < 2; ++copy) {
            std::vector<std::uint8_t> on_medium(g.fat_bytes());
            fuzz::check(gemdos::read_volume_sectors(volume, g.reserved_sectors + copy * g.fat_sectors, g.fat_sectors,
                                                    on_medium.data()));
            fuzz::check(on_medium == volume.fat);
        }
    }
    return 0;
}
