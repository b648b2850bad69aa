// A small disk in memory with Atari and PC partition tables written byte by byte,
// for the partition list, seek and table repair tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gemdos/partition_table.h"
#include "image/byte_order.h"
#include "image/byte_swap.h"
#include "image/medium.h"
#include "image/storage.h"
#include "fat_fixture.h"

namespace retrodisk::test {

// Starts as zeros, without any table or volume. Sector numbers count 512-byte sectors from the
// start of the disk and are not checked against its size.
struct Disk {
    explicit Disk(std::uint32_t sectors) : bytes(std::size_t{sectors} * 512, 0) {}

    std::uint8_t* sector(std::uint64_t s) { return bytes.data() + s * 512; }
    gemdos::Sector sector_copy(std::uint64_t s) {
        gemdos::Sector out;
        std::memcpy(out.data(), sector(s), 512);
        return out;
    }

    void atari_entry(std::uint64_t s, int k, const char* id, std::uint32_t first, std::uint32_t count,
                     std::uint8_t flag = 1) {
        // Four slots of 12 bytes follow 0x1C6, so k runs from 0 to 3; slot 1 is at 0x1D2. Numbers
        // are big-endian, and id must supply three bytes.
        std::uint8_t* e = sector(s) + 0x1C6 + 12 * k;
        e[0] = flag;
        std::memcpy(e + 1, id, 3);
        put_be32(e + 4, first);
        put_be32(e + 8, count);
    }
    void pc_entry(std::uint64_t s, int k, std::uint8_t type, std::uint32_t first, std::uint32_t count) {
        // Slots of 16 bytes from 0x1BE overlap the Atari ones, so writing both kinds into one
        // sector overwrites parts of the first.
        std::uint8_t* e = sector(s) + 0x1BE + 16 * k;
        e[4] = type;
        put_le32(e + 8, first);
        put_le32(e + 12, count);
        sector(s)[0x1FE] = 0x55;
        sector(s)[0x1FF] = 0xAA;
    }
    // A FAT boot sector at s whose first FAT follows after `reserved` logical sectors.
    void boot_sector(std::uint64_t s, std::uint32_t total, std::uint8_t per_logical_high = 2,
                     std::uint8_t per_cluster = 4, std::uint8_t reserved = 1) {
        std::uint8_t* b = sector(s);
        b[0] = 0xEB;
        b[0x0B] = 0;
        // This is the high byte of the sector size: 2 means 512 bytes and 4 means 1024.
        b[0x0C] = per_logical_high;
        b[0x0D] = per_cluster;
        b[0x0E] = reserved;
        b[0x10] = 2;
        if (total < 65536) put_le16(b + 0x13, total);
        else put_le32(b + 0x20, total);
        b[0x15] = 0xF8;
        // Converts logical to 512-byte sectors: with a high byte of 4 and one reserved sector, the
        // FAT starts at s + 2. Only its first byte is set, equal to the media byte.
        sector(s + std::uint64_t{reserved} * (per_logical_high / 2u))[0] = 0xF8;
    }

    std::unique_ptr<image::Medium> medium(bool swapped_store = false) const {
        std::vector<std::uint8_t> stored = bytes;
        if (swapped_store) image::swap_words_in_place(stored.data(), stored.size());
        // The layout is the same with or without swapped_store, so unlike FatImage::medium() this
        // does not tell the medium about the exchange.
        return std::make_unique<image::Medium>(std::make_unique<image::MemoryStorage>(std::move(stored)),
                                               image::SectorLayout{});
    }

    std::vector<std::uint8_t> bytes;
};

}  // namespace retrodisk::test
