// A small FAT16 volume built byte by byte in memory, for the volume, directory,
// extraction and adding tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/byte_order.h"
#include "image/byte_swap.h"
#include "image/medium.h"

namespace retrodisk::test {

// Tests fill this by position, as in {512, 1, 1, 64, 1, 100}, so the order of the fields must not
// change. The defaults put the root at sector 3 and the data at sector 7.
struct FatLayout {
    std::uint32_t sector_size = 512;
    std::uint32_t sectors_per_cluster = 2;
    std::uint32_t reserved = 1;
    std::uint32_t root_entries = 64;
    std::uint32_t fat_sectors = 1;
    std::uint32_t total = 200;  // logical sectors
    std::uint64_t lead = 0;     // bytes of the medium before the partition
};

class FatImage {
public:
    // What is not written here stays zero, so a new image has an empty root and only free
    // clusters.
    explicit FatImage(FatLayout layout = {}) : l(layout), bytes(layout.lead + std::uint64_t{layout.total} * layout.sector_size, 0) {
        std::uint8_t* b = bytes.data() + l.lead;
        b[0] = 0xEB;
        put_le16(b + 11, l.sector_size);
        b[13] = static_cast<std::uint8_t>(l.sectors_per_cluster);
        put_le16(b + 14, l.reserved);
        b[16] = 2;
        put_le16(b + 17, l.root_entries);
        // From 65536 sectors on, the 16-bit field stays zero, which sends a reader to the 32-bit
        // one.
        if (l.total < 65536) put_le16(b + 19, l.total);
        else put_le32(b + 32, l.total);
        b[21] = 0xF8;
        put_le16(b + 22, l.fat_sectors);
        // Entries 0 and 1 belong to no cluster. The low byte of entry 0 repeats the media byte
        // 0xF8.
        set_fat(0, 0xFFF8);
        set_fat(1, 0xFFFF);
    }

    std::uint32_t root_start() const { return l.reserved + 2 * l.fat_sectors; }
    // Rounds up to whole sectors: 64 entries take 2048 bytes, or 4 sectors of 512.
    std::uint32_t root_sectors() const { return (l.root_entries * 32 + l.sector_size - 1) / l.sector_size; }
    std::uint32_t data_start() const { return root_start() + root_sectors(); }
    std::uint32_t cluster_bytes() const { return l.sector_size * l.sectors_per_cluster; }
    // Sectors left over at the end do not count: (200 - 7) / 2 gives 96.
    std::uint32_t cluster_count() const { return (l.total - data_start()) / l.sectors_per_cluster; }
    // The pointer goes stale when bytes is resized.
    std::uint8_t* sector(std::uint32_t s) { return bytes.data() + l.lead + std::uint64_t{s} * l.sector_size; }
    // Cluster numbers start at 2, so c must not be smaller. By default cluster 3 begins at sector
    // 9.
    std::uint8_t* cluster(std::uint32_t c) { return sector(data_start() + (c - 2) * l.sectors_per_cluster); }
    std::uint8_t* root_entry(std::uint32_t i) { return sector(root_start()) + i * 32; }

    void set_fat(std::uint32_t c, std::uint16_t v) {
        put_le16(sector(l.reserved) + 2 * c, v);
        put_le16(sector(l.reserved + l.fat_sectors) + 2 * c, v);
    }
    std::uint16_t fat(std::uint32_t c, int copy = 0) { return le16(sector(l.reserved + copy * l.fat_sectors) + 2 * c); }

    // name11 is the 11 stored bytes ("README  TXT").
    static void put_entry(std::uint8_t* e, const std::string& name11, std::uint8_t attributes, std::uint16_t first,
                          std::uint32_t size, std::uint16_t date = 0, std::uint16_t time = 0) {
        // Clearing the slot removes an earlier entry. A name shorter than 11 bytes would end in
        // zeros instead of spaces.
        std::memset(e, 0, 32);
        std::memcpy(e, name11.data(), std::min<std::size_t>(11, name11.size()));
        e[11] = attributes;
        put_le16(e + 22, time);
        put_le16(e + 24, date);
        put_le16(e + 26, first);
        put_le32(e + 28, size);
    }

    // Links the clusters into a chain ended by 0xFFFF and fills them with `data`.
    void put_chain(const std::vector<std::uint16_t>& chain, const std::vector<std::uint8_t>& data) {
        for (std::size_t i = 0; i < chain.size(); ++i) {
            set_fat(chain[i], i + 1 < chain.size() ? chain[i + 1] : 0xFFFF);
            std::size_t from = i * cluster_bytes();
            // Data may be shorter than the chain; empty data links the clusters and leaves their
            // contents alone.
            if (from < data.size())
                std::memcpy(cluster(chain[i]), data.data() + from, std::min<std::size_t>(cluster_bytes(), data.size() - from));
        }
    }

    // A folder of one cluster with "." and "..".
    void make_folder(std::uint16_t c, std::uint16_t parent) {
        set_fat(c, 0xFFFF);
        // The zeros after ".." end the listing until more entries are added. A parent of 0 stands
        // for the root.
        std::memset(cluster(c), 0, cluster_bytes());
        put_entry(cluster(c), ".          ", 0x10, c, 0);
        put_entry(cluster(c) + 32, "..         ", 0x10, parent, 0);
    }

    std::unique_ptr<image::Medium> medium(bool swapped = false) const {
        // The medium owns a copy, so later changes to the image do not reach it, nor do writes
        // come back.
        std::vector<std::uint8_t> stored = bytes;
        if (swapped) image::swap_words_in_place(stored.data(), stored.size());
        return std::make_unique<image::Medium>(std::make_unique<image::MemoryStorage>(std::move(stored)),
                                               image::SectorLayout{0, 512, false, swapped});
    }

    FatLayout l;
    std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed = 1) {
    std::vector<std::uint8_t> v(n);
    // i * 31 alone repeats every 256 bytes, so all sectors would look alike. The i / 251 term
    // makes neighbouring sectors differ and exposes a wrong cluster order.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return v;
}

// The bytes a memory medium holds now.
inline std::vector<std::uint8_t>& stored_bytes(image::Medium& m) {
    // The cast is unchecked, so the medium must rest on a MemoryStorage. The reference is live:
    // shortening it makes later reads past the new end fail.
    return static_cast<image::MemoryStorage&>(m.storage()).bytes();
}

}  // namespace retrodisk::test
