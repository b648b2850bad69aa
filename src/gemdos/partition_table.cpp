#include "gemdos/partition_table.h"

#include <cstring>
#include <set>

#include "gemdos/browser_medium.h"
#include "image/byte_order.h"
#include "image/byte_swap.h"

namespace retrodisk::gemdos {
namespace {

// A chain read from the medium may loop or run on through garbage; no real disk
// chains anywhere near this many extended records.
constexpr std::size_t max_chain_records = 1024;

constexpr std::size_t atari_entry(int k) { return 0x1C6 + 12 * static_cast<std::size_t>(k); }
constexpr std::size_t pc_entry(int k) { return 0x1BE + 16 * static_cast<std::size_t>(k); }

bool id_is(const std::uint8_t* id, const char* text) { return std::memcmp(id, text, 3) == 0; }
bool atari_partition_id(const std::uint8_t* id) { return id_is(id, "GEM") || id_is(id, "BGM"); }
bool atari_id(const std::uint8_t* id) { return atari_partition_id(id) || id_is(id, "XGM"); }

bool pc_bigdos(std::uint8_t type) { return type == 0x06 || type == 0x0E; }
bool pc_chain(std::uint8_t type) { return type == 0x05 || type == 0x0F; }

class Listing {
public:
    Listing(image::Medium& medium, bool swapped) : medium_(medium), swapped_(swapped) {}

    bool full() const { return rows.size() >= max_partitions; }
    void add(std::uint64_t first, std::uint32_t count, PartitionKind kind) {
        if (!full()) rows.push_back({{first, count}, kind});
    }

    void boot_sector_row(const Sector& root) {
        std::uint32_t per_logical = root[0x0C] / 2u;
        std::uint32_t total16 = le16(&root[0x13]);
        if (total16 != 0) {
            add(0, total16 * per_logical, PartitionKind::dos16_boot);
        } else {
            add(0, le32(&root[0x20]) * per_logical, PartitionKind::bigdos_boot);
        }
    }

    void atari_scan(const Sector& root) {
        for (int k = 0; k < 4 && !full(); ++k) {
            const std::uint8_t* entry = &root[atari_entry(k)];
            if (atari_partition_id(entry + 1)) {
                add(be32(entry + 4), be32(entry + 8), PartitionKind::primary);
            } else if (id_is(entry + 1, "XGM")) {
                atari_chain(be32(entry + 4));
            }
        }
    }

    // Returns false when the whole listing ends (a record whose link type is 0).
    bool pc_scan(const Sector& root) {
        for (int k = 0; k < 4 && !full(); ++k) {
            const std::uint8_t* entry = &root[pc_entry(k)];
            std::uint8_t type = entry[4];
            if (pc_bigdos(type)) {
                add(le32(entry + 8), le32(entry + 12), PartitionKind::bigdos_primary);
            } else if (type == 0x04) {
                add(le32(entry + 8), le32(entry + 12), PartitionKind::dos16_primary);
            } else if (pc_chain(type)) {
                if (!pc_chain_walk(le32(entry + 8))) return false;
            }
        }
        return true;
    }

    std::vector<ListedPartition> rows;

private:
    // Reads one extended record; a failed read ends its chain.
    bool read_record(std::uint64_t sector, std::set<std::uint64_t>& seen) {
        if (seen.size() >= max_chain_records || !seen.insert(sector).second) return false;
        return medium_.read_sectors(sector, 1, record_.data());
    }

    void atari_chain(std::uint32_t base) {
        std::set<std::uint64_t> seen;
        std::uint64_t current = base;
        while (!full() && read_record(current, seen)) {
            if (swapped_) image::swap_words_in_place(record_.data(), record_.size());
            const std::uint8_t* first = &record_[atari_entry(0)];
            if (!atari_partition_id(first + 1)) return;
            add(current + be32(first + 4), be32(first + 8), PartitionKind::extended);
            const std::uint8_t* link = &record_[atari_entry(1)];
            if (!id_is(link + 1, "XGM")) return;
            current = std::uint64_t{base} + be32(link + 4);
        }
    }

    bool pc_chain_walk(std::uint32_t base) {
        std::set<std::uint64_t> seen;
        std::uint64_t current = base;
        while (!full() && read_record(current, seen)) {
            const std::uint8_t* first = &record_[pc_entry(0)];
            if (pc_bigdos(first[4])) {
                add(current + le32(first + 8), le32(first + 12), PartitionKind::ext_bigdos);
            } else if (first[4] == 0x04) {
                add(current + le32(first + 8), le32(first + 12), PartitionKind::ext_dos16);
            }
            const std::uint8_t* link = &record_[pc_entry(1)];
            if (link[4] == 0) return false;
            if (!pc_chain(link[4])) return true;
            current = std::uint64_t{base} + le32(link + 8);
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
    return row_prefix(listed.kind) + std::to_string(listed.partition.sector_count / 2) + " KB";
}

RootClass classify_root_sector(const Sector& root) {
    RootClass result;
    if (atari_id(&root[0x1C7])) result.medium_type = 11;
    Sector swapped;
    image::swap_words(root.data(), swapped.data(), swapped.size());
    if (atari_id(&swapped[0x1C7])) {
        result.medium_type = 11;
        result.swapped = true;
    }
    if (root[0x15] == 0xF8) result.medium_type = 13;
    if (root[0x1FE] == 0x55 && root[0x1FF] == 0xAA) result.medium_type = 1;
    return result;
}

std::vector<ListedPartition> list_partitions(Sector& root, image::Medium& medium, const ListingInput& input) {
    StoredSectors stored(medium);
    Listing listing(medium, input.medium_swapped);
    if (input.atari_only) {
        listing.atari_scan(root);
        return std::move(listing.rows);
    }
    if (input.medium_type == 1) {
        listing.pc_scan(root);
        return std::move(listing.rows);
    }
    if (input.medium_type == 13) listing.boot_sector_row(root);
    if (input.medium_swapped) image::swap_words_in_place(root.data(), root.size());
    listing.atari_scan(root);
    return std::move(listing.rows);
}

}  // namespace retrodisk::gemdos
