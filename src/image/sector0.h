// Sector 0 of a disk, and the records shaped like it: the Atari root sector (also
// the extended root sectors of an Atari chain), the PC boot record (also its
// extended records) and the FAT boot sector. Each is read here into named values,
// and one function decides which of them sector 0 is.
#pragma once

#include <array>
#include <cstdint>

#include "image/medium_type.h"

namespace retrodisk::image {

constexpr std::size_t sector0_size = 512;

// --- Atari root sector ----------------------------------------------------

struct AtariEntry {
    std::uint8_t flag = 0;              // bit 0: the entry is in use
    std::array<char, 3> id{};           // "GEM", "BGM", "XGM", or anything else
    std::uint32_t start = 0;            // first sector (XGM: of the next extended root sector)
    std::uint32_t size = 0;             // sectors

    bool is_partition() const;  // GEM or BGM: a volume
    bool is_chain() const;      // XGM: a link to an extended root sector
    bool is_atari() const { return is_partition() || is_chain(); }
};

constexpr int atari_entry_count = 4;

struct AtariRootSector {
    std::uint32_t disk_size = 0;  // sectors of the whole disk
    std::array<AtariEntry, atari_entry_count> entries{};
    std::uint32_t bad_sector_list_start = 0;
    std::uint32_t bad_sector_list_count = 0;
    std::uint16_t checksum = 0;  // the word that makes a bootable root sector sum to 0x1234
};

AtariRootSector read_atari_root(const std::uint8_t* sector);

// The id of entry 0 read with every 16-bit word swapped, as a root sector of a
// byte-swapped medium reads when taken as stored.
bool atari_id_swapped(const std::uint8_t* sector);

// Writes entry `index` (0..3) of an Atari table into `sector`; the other bytes keep
// their values.
void write_atari_entry(std::uint8_t* sector, int index, const AtariEntry& entry);

// Entries in use, as a table repair writes them: a partition (GEM), and a link to
// an extended root sector at `start` (XGM).
AtariEntry atari_partition_entry(std::uint32_t start, std::uint32_t size);
AtariEntry atari_chain_entry(std::uint32_t start, std::uint32_t size);

// --- PC boot record --------------------------------------------------------

struct PcEntry {
    std::uint8_t boot_flag = 0;  // 0x80 active, 0x00 not
    std::uint8_t type = 0;       // 0: empty
    std::uint32_t start = 0;     // LBA of the first sector (extended records: relative)
    std::uint32_t count = 0;     // sectors

    bool empty() const { return type == 0; }
    bool plausible() const;
    bool is_fat16() const { return type == 0x04; }               // FAT16 under 32 MB
    bool is_bigdos() const { return type == 0x06 || type == 0x0E; }
    bool is_chain() const { return type == 0x05 || type == 0x0F; }  // extended partition
};

constexpr int pc_entry_count = 4;

struct PcBootRecord {
    std::array<PcEntry, pc_entry_count> entries{};
    bool signature = false;  // 0x55 0xAA at the end

    // Every entry is either empty or well formed (all empty counts as plausible).
    bool entries_plausible() const;
};

PcBootRecord read_pc_boot_record(const std::uint8_t* sector);

// --- FAT boot sector -------------------------------------------------------

struct FatBootSector {
    std::array<std::uint8_t, 3> jump{};
    std::uint16_t bytes_per_sector = 0;  // of a logical sector
    std::uint8_t sectors_per_cluster = 0;
    std::uint16_t reserved_sectors = 0;  // logical sectors before the first FAT
    std::uint8_t fat_count = 0;
    std::uint16_t root_entries = 0;
    std::uint16_t total_sectors16 = 0;
    std::uint8_t media = 0;
    std::uint16_t sectors_per_fat = 0;
    std::uint16_t sectors_per_track = 0;
    std::uint16_t heads = 0;
    std::uint32_t hidden_sectors = 0;
    std::uint32_t total_sectors32 = 0;

    // Logical sectors of the volume: the 16-bit count, or the 32-bit one when it is 0.
    std::uint32_t total_sectors() const { return total_sectors16 != 0 ? total_sectors16 : total_sectors32; }
    // 512-byte sectors per logical sector, from the high byte of bytes_per_sector.
    std::uint32_t sectors_of_512() const { return (bytes_per_sector >> 8) / 2u; }
    // A jump (x86 short or near jump, or the 68000 bra of Atari volumes) and a
    // parameter block whose sizes are possible.
    bool plausible() const;
};

FatBootSector read_fat_boot_sector(const std::uint8_t* sector);

// --- Classification --------------------------------------------------------

struct Sector0Class {
    MediumType medium_type = medium_unknown;  // unknown, pc_mbr, atari or fat_boot
    bool swapped = false;  // the Atari id reads with the words swapped
};

// What sector 0 (as stored) holds. A plausible FAT boot sector wins; then a
// boot-record signature with plausible entries; then an Atari id, as stored or
// swapped; then a signature alone.
Sector0Class classify_sector0(const std::uint8_t* sector);

}  // namespace retrodisk::image
