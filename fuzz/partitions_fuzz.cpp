// The partition scans over an arbitrary image: the root sector's class, the
// Atari and PC tables with their chains, the search for lost partitions, and
// rebuilding sector 0 from what the search found (a backup first; sector 0
// changes only when the table was written). Input: flags byte (bits 0-1 choose
// the medium type 0, 1, 11 or 13; bit 2 swapped; bit 3 Atari scan only; bit 4
// rebuild sector 0), then the image.
#include <algorithm>

#include "fuzz_input.h"
#include "gemdos/partition_repair.h"
#include "gemdos/partition_seek.h"
#include "gemdos/partition_table.h"

using namespace retrodisk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    static constexpr image::MediumType types[] = {image::medium_unknown, image::medium_pc_mbr, image::medium_atari,
                                                 image::medium_fat_boot};
    gemdos::ListingInput input;
    input.medium_type = types[flags & 3];
    input.medium_swapped = (flags & 4) != 0;
    input.atari_only = (flags & 8) != 0;
    std::vector<std::uint8_t> image = in.rest();
    const std::uint32_t sectors = static_cast<std::uint32_t>(image.size() / 512);
    image::Medium medium(std::make_unique<image::MemoryStorage>(image), image::SectorLayout{});

    gemdos::Sector root{};
    std::copy_n(image.begin(), std::min<std::size_t>(image.size(), root.size()), root.begin());
    const gemdos::RootClass root_class = gemdos::classify_root_sector(root);
    const std::int32_t t = root_class.medium_type;
    fuzz::check(t == 0 || t == 1 || t == 11 || t == 13);
    std::vector<gemdos::ListedPartition> listed = gemdos::list_partitions(root, medium, input);
    fuzz::check(listed.size() <= gemdos::max_partitions);
    for (const auto& p : listed) (void)gemdos::partition_row_text(p);

    gemdos::SeekOutcome outcome = gemdos::seek_partitions(medium, sectors, gemdos::SeekWatch{});
    for (const auto& found : outcome.found) {
        fuzz::check(found.start < sectors);
        (void)gemdos::seek_row_text(found);
    }
    if ((flags & 16) == 0) return 0;

    // Rebuild sector 0 from the finds, with the old one saved first.
    const gemdos::SeekResults results = gemdos::seek_results(outcome);
    image::MemoryStorage backup;
    gemdos::Sector logical = root;
    const std::vector<std::uint8_t> before = static_cast<image::MemoryStorage&>(medium.storage()).bytes();
    gemdos::RootWrite written = gemdos::write_partition_table(medium, logical, input.medium_swapped, results, backup);
    const std::vector<std::uint8_t>& after = static_cast<image::MemoryStorage&>(medium.storage()).bytes();
    fuzz::check(after.size() == before.size() || written == gemdos::RootWrite::written);
    // Nothing beyond sector 0 ever changes.
    if (after.size() > 512) fuzz::check(std::equal(after.begin() + 512, after.end(), before.begin() + 512));
    if (written != gemdos::RootWrite::written) fuzz::check(after == before && logical == root);
    if (written != gemdos::RootWrite::backup_failed) {
        fuzz::check(backup.bytes().size() == 512 && std::equal(root.begin(), root.end(), backup.bytes().begin()));
    }
    return 0;
}
