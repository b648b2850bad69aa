/*
 * Turns sector 0 into the rows of the partition list. list_partitions picks the scan from the
 * medium type and flags; the scan walks the four-entry style tables in `root` and follows each
 * chain entry through extended records read from the medium. Rows collect in a Listing in table
 * order, with a chain's rows standing where its entry stood. Atari data is parsed in logical
 * order, so swapped sectors are turned first, while PC records are parsed as read.
 */
#include "gemdos/partition_table.h"

#include <set>

#include "gemdos/browser_medium.h"
#include "image/byte_swap.h"
#include "image/sector0.h"

namespace retrodisk::gemdos {
namespace {

// A chain read from the medium may loop or run on through garbage; no real disk
// chains anywhere near this many extended records.
constexpr std::size_t max_chain_records = 1024;

// Collects the rows of one listing. The chain walks share the single buffer `record_`, so each
// record must be parsed before the next is read.
class Listing {
public:
    Listing(image::Medium& medium, bool swapped) : medium_(medium), swapped_(swapped) {}

    bool full() const { return rows.size() >= max_partitions; }
    // Rows beyond max_partitions are dropped silently; the scans test full() as well, so that they
    // stop reading the medium.
    void add(std::uint64_t first, std::uint32_t count, PartitionKind kind) {
        if (!full()) rows.push_back({{first, count}, kind});
    }

    // The 16-bit total counts unless it is 0, and then the 32-bit one does. Totals are in logical
    // sectors: 16384 of 1024 bytes become 32768 sectors of 512.
    void boot_sector_row(const Sector& root) {
        const image::FatBootSector boot = image::read_fat_boot_sector(root.data());
        const std::uint32_t per_logical = boot.sectors_of_512();
        if (boot.total_sectors16 != 0) {
            add(0, boot.total_sectors16 * per_logical, PartitionKind::dos16_boot);
        } else {
            add(0, boot.total_sectors32 * per_logical, PartitionKind::bigdos_boot);
        }
    }

    void atari_scan(const Sector& root) {
        for (const image::AtariEntry& entry : image::read_atari_root(root.data()).entries) {
            if (full()) break;
            if (entry.is_partition()) {
                add(entry.start, entry.size, PartitionKind::primary);
            } else if (entry.is_chain()) {
                atari_chain(entry.start);
            }
        }
    }

    // Returns false when the whole listing ends (a record whose link type is 0).
    bool pc_scan(const Sector& root) {
        for (const image::PcEntry& entry : image::read_pc_boot_record(root.data()).entries) {
            if (full()) break;
            if (entry.is_bigdos()) {
                add(entry.start, entry.count, PartitionKind::bigdos_primary);
            } else if (entry.is_fat16()) {
                add(entry.start, entry.count, PartitionKind::dos16_primary);
            } else if (entry.is_chain()) {
                // A false answer also skips the boot record entries after this one.
                if (!pc_chain_walk(entry.start)) return false;
            }
        }
        return true;
    }

    std::vector<ListedPartition> rows;

private:
    // Reads one extended record; a failed read ends its chain.
    bool read_record(std::uint64_t sector, std::set<std::uint64_t>& seen) {
        // `seen` belongs to one chain: a sector met a second time means a loop and ends the walk,
        // as does the record limit. Rows already added stay.
        if (seen.size() >= max_chain_records || !seen.insert(sector).second) return false;
        return medium_.read_sectors(sector, 1, record_.data());
    }

    // A partition's start counts from its own record, but a link's start counts from `base`, the
    // first record. With base 1000, a partition start of 1 and a link start of 500, the row begins
    // at 1001 and the next record is read from 1500. The sums are 64-bit, so large starts do not
    // wrap.
    void atari_chain(std::uint32_t base) {
        std::set<std::uint64_t> seen;
        std::uint64_t current = base;
        while (!full() && read_record(current, seen)) {
            if (swapped_) image::swap_words_in_place(record_.data(), record_.size());
            const image::AtariRootSector record = image::read_atari_root(record_.data());
            const image::AtariEntry& first = record.entries[0];
            if (!first.is_partition()) return;
            add(current + first.start, first.size, PartitionKind::extended);
            const image::AtariEntry& link = record.entries[1];
            if (!link.is_chain()) return;
            current = std::uint64_t{base} + link.start;
        }
    }

    // Starts add up as in atari_chain, but a first entry of another type only gives no row and the
    // link is still followed. An empty link answers false, which ends the listing; a link of
    // another type, a failed read, a loop or a full list answers true.
    bool pc_chain_walk(std::uint32_t base) {
        std::set<std::uint64_t> seen;
        std::uint64_t current = base;
        while (!full() && read_record(current, seen)) {
            const image::PcBootRecord record = image::read_pc_boot_record(record_.data());
            const image::PcEntry& first = record.entries[0];
            if (first.is_bigdos()) {
                add(current + first.start, first.count, PartitionKind::ext_bigdos);
            } else if (first.is_fat16()) {
                add(current + first.start, first.count, PartitionKind::ext_dos16);
            }
            const image::PcEntry& link = record.entries[1];
            if (link.empty()) return false;
            if (!link.is_chain()) return true;
            current = std::uint64_t{base} + link.start;
        }
        return true;
    }

    image::Medium& medium_;
    bool swapped_;
    Sector record_{};
};

const char* row_prefix(PartitionKind kind) {
    switch (kind) {
        case PartitionKind::primary: return "Primary: ";
        case PartitionKind::extended: return "Extended: ";
        case PartitionKind::bigdos_primary: return "BigDOS prim.: ";
        case PartitionKind::dos16_primary: return "DOS16 prim.: ";
        case PartitionKind::ext_bigdos: return "Ext. BigDOS: ";
        case PartitionKind::ext_dos16: return "Ext. DOS16: ";
        case PartitionKind::dos16_boot: return "DOS16 part. ";
        case PartitionKind::bigdos_boot: return "BIGDOS part. ";
    }
    return "";
}

}  // namespace

std::string partition_row_text(const ListedPartition& listed) {
    // Two 512-byte sectors make one KB, and an odd last sector is dropped: 32769 sectors show as
    // 16384 KB.
    return row_prefix(listed.kind) + std::to_string(listed.partition.sector_count / 2) + " KB";
}

RootClass classify_root_sector(const Sector& root) { return image::classify_sector0(root.data()); }

// With atari_only, `root` must already be in logical order, since only chain records are swapped
// then. Otherwise a swapped root must come in stored order: a second call on the same sector would
// swap it back.
std::vector<ListedPartition> list_partitions(Sector& root, image::Medium& medium, const ListingInput& input) {
    StoredSectors stored(medium);
    Listing listing(medium, input.medium_swapped);
    if (input.atari_only) {
        listing.atari_scan(root);
        // `rows` is a member, so a plain return would copy it.
        return std::move(listing.rows);
    }
    if (input.medium_type == image::medium_pc_mbr) {
        listing.pc_scan(root);
        return std::move(listing.rows);
    }
    // The boot sector fields are read before the swap below reorders the bytes of `root`.
    if (input.medium_type == image::medium_fat_boot) listing.boot_sector_row(root);
    if (input.medium_swapped) image::swap_words_in_place(root.data(), root.size());
    listing.atari_scan(root);
    return std::move(listing.rows);
}

}  // namespace retrodisk::gemdos
