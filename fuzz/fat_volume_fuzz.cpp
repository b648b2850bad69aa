// Opening a FAT volume of an arbitrary image, listing its root, walking its
// folders and following every file's cluster chain. Input: a flags byte (bit 0: the
// medium stores words swapped; bits 1-2: the partition's first sector), then the image.
#include "fat_input.h"
#include "gemdos/directory.h"

using namespace retrodisk;

namespace {

// Lists a folder's entries and enters its folders, as a user clicking through would.
void walk(gemdos::FatVolume& volume, const gemdos::Directory& dir, int depth, int& budget) {
    const auto& g = volume.geometry;
    gemdos::Listing listing = gemdos::list_entries(dir, g, depth == 0 ? gemdos::ListingRule::root
                                                                      : gemdos::ListingRule::directory);
    fuzz::check(listing.rows.size() == listing.offsets.size() && listing.rows.size() <= gemdos::listing_limit);
    (void)gemdos::list_entries(dir, g, gemdos::ListingRule::relist);
    for (std::uint32_t offset : listing.offsets) {
        fuzz::check(offset + gemdos::entry_size <= dir.buffer.size());
        gemdos::EntryView e = dir.entry(offset);
        (void)gemdos::pc_name(e.name());
        if (!e.is_folder()) {
            // A chain read from the medium ends, breaks or stops at a repeated cluster.
            std::uint32_t steps = 0;
            for (gemdos::ChainWalk chain(volume, e.first_cluster()); !chain.ended() && !chain.broken(); chain.advance()) {
                fuzz::check(g.is_cluster(chain.cluster()) && ++steps <= g.cluster_count);
            }
            continue;
        }
        if (e.first_cluster() == 0 || depth >= 4 || --budget <= 0) continue;
        gemdos::Directory sub;
        sub.depth = depth + 1;
        if (gemdos::load_directory(volume, e.first_cluster(), sub)) {
            fuzz::check(sub.held_bytes(g) + gemdos::end_marker_size <= sub.buffer.size());
            (void)gemdos::path_line(sub);
            walk(volume, sub, depth + 1, budget);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FatImageInput input = fuzz::read_fat_image_input(data, size);
    gemdos::FatVolume volume;
    if (!fuzz::open_checked_volume(*input.medium, input.first_sector, volume)) return 0;

    gemdos::Directory root;
    if (!gemdos::load_root_directory(volume, root)) return 0;
    int budget = 64;
    walk(volume, root, 0, budget);

    return 0;
}
