/*
 * Turns the raw bytes of a sector 0 into Atari, PC and FAT records, and can build Atari entries
 * and write them back. The readers copy fields without judging them; the plausibility tests and id
 * checks do that afterwards. classify_sector0 brings these together, and the order of its tests
 * settles the sectors that fit more than one layout.
 */
#include "image/sector0.h"

#include <cstring>

#include "image/byte_order.h"
#include "image/byte_swap.h"

namespace retrodisk::image {
namespace {

// Atari root sector (big-endian fields)
constexpr std::size_t atari_disk_size_at = 0x1C2;
constexpr std::size_t atari_entries_at = 0x1C6;
// Four entries of 12 bytes take 48 (0x30) bytes, so the table from 0x1C6 ends at 0x1F6, where the
// bad sector list fields begin.
constexpr std::size_t atari_entry_stride = 12;
constexpr std::size_t atari_bad_list_at = 0x1F6;
constexpr std::size_t atari_checksum_at = 0x1FE;

// PC boot record (little-endian fields)
constexpr std::size_t pc_entries_at = 0x1BE;
// Four entries of 16 bytes fill 0x1BE to 0x1FD, right up to the signature.
constexpr std::size_t pc_entry_stride = 16;
constexpr std::size_t signature_at = 0x1FE;

constexpr std::size_t atari_entry_at(int k) { return atari_entries_at + atari_entry_stride * static_cast<std::size_t>(k); }
constexpr std::size_t pc_entry_at(int k) { return pc_entries_at + pc_entry_stride * static_cast<std::size_t>(k); }

bool id_is(const std::array<char, 3>& id, const char* text) { return std::memcmp(id.data(), text, 3) == 0; }

// A power of two shares no bit with the number below it: 0x200 & 0x1FF is 0, while 0x600 & 0x5FF
// is 0x400. Zero would pass that test and is excluded first.
bool power_of_two(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool atari_id_at_entry0(const std::uint8_t* sector) {
    AtariEntry entry;
    // The id follows the flag byte, hence the 1 added to the entry's offset.
    std::memcpy(entry.id.data(), sector + atari_entry_at(0) + 1, 3);
    return entry.is_atari();
}

}  // namespace

bool AtariEntry::is_partition() const { return id_is(id, "GEM") || id_is(id, "BGM"); }
bool AtariEntry::is_chain() const { return id_is(id, "XGM"); }

AtariRootSector read_atari_root(const std::uint8_t* sector) {
    AtariRootSector root;
    root.disk_size = be32(sector + atari_disk_size_at);
    for (int k = 0; k < atari_entry_count; ++k) {
        const std::uint8_t* e = sector + atari_entry_at(k);
        AtariEntry& entry = root.entries[static_cast<std::size_t>(k)];
        entry.flag = e[0];
        std::memcpy(entry.id.data(), e + 1, 3);
        entry.start = be32(e + 4);
        entry.size = be32(e + 8);
    }
    root.bad_sector_list_start = be32(sector + atari_bad_list_at);
    root.bad_sector_list_count = be32(sector + atari_bad_list_at + 4);
    root.checksum = be16(sector + atari_checksum_at);
    return root;
}

bool atari_id_swapped(const std::uint8_t* sector) {
    // Entry 0's id sits in the words at 0x1C6 and 0x1C8.
    std::uint8_t words[4];
    // Both words are swapped whole because the id straddles them: 'G' 01 'M' 'E' as stored becomes
    // 01 'G' 'E' 'M', and the id is again at offset 1.
    swap_words(sector + atari_entry_at(0), words, sizeof words);
    AtariEntry entry;
    std::memcpy(entry.id.data(), words + 1, 3);
    return entry.is_atari();
}

void write_atari_entry(std::uint8_t* sector, int index, const AtariEntry& entry) {
    std::uint8_t* e = sector + atari_entry_at(index);
    e[0] = entry.flag;
    std::memcpy(e + 1, entry.id.data(), 3);
    put_be32(e + 4, entry.start);
    put_be32(e + 8, entry.size);
}

namespace {

AtariEntry entry_in_use(const char* id, std::uint32_t start, std::uint32_t size) {
    AtariEntry entry;
    entry.flag = 0x01;
    std::memcpy(entry.id.data(), id, 3);
    entry.start = start;
    entry.size = size;
    return entry;
}

}  // namespace

AtariEntry atari_partition_entry(std::uint32_t start, std::uint32_t size) { return entry_in_use("GEM", start, size); }
AtariEntry atari_chain_entry(std::uint32_t start, std::uint32_t size) { return entry_in_use("XGM", start, size); }

bool PcEntry::plausible() const {
    // The flag is checked even for an empty entry, so stray bytes there make the whole table
    // implausible. Start and count matter only when the type is not 0.
    if (boot_flag != 0x00 && boot_flag != 0x80) return false;
    return empty() || (start != 0 && count != 0);
}

bool PcBootRecord::entries_plausible() const {
    for (const PcEntry& entry : entries) {
        if (!entry.plausible()) return false;
    }
    return true;
}

PcBootRecord read_pc_boot_record(const std::uint8_t* sector) {
    PcBootRecord record;
    for (int k = 0; k < pc_entry_count; ++k) {
        const std::uint8_t* e = sector + pc_entry_at(k);
        PcEntry& entry = record.entries[static_cast<std::size_t>(k)];
        entry.boot_flag = e[0];
        entry.type = e[4];
        entry.start = le32(e + 8);
        entry.count = le32(e + 12);
    }
    record.signature = sector[signature_at] == 0x55 && sector[signature_at + 1] == 0xAA;
    return record;
}

FatBootSector read_fat_boot_sector(const std::uint8_t* s) {
    FatBootSector boot;
    std::memcpy(boot.jump.data(), s, 3);
    boot.bytes_per_sector = le16(s + 0x0B);
    boot.sectors_per_cluster = s[0x0D];
    boot.reserved_sectors = le16(s + 0x0E);
    boot.fat_count = s[0x10];
    boot.root_entries = le16(s + 0x11);
    boot.total_sectors16 = le16(s + 0x13);
    boot.media = s[0x15];
    boot.sectors_per_fat = le16(s + 0x16);
    boot.sectors_per_track = le16(s + 0x18);
    boot.heads = le16(s + 0x1A);
    boot.hidden_sectors = le32(s + 0x1C);
    boot.total_sectors32 = le32(s + 0x20);
    return boot;
}

bool FatBootSector::plausible() const {
    // 0xEB: x86 short jump (its third byte is usually, not always, a NOP);
    // 0xE9: x86 near jump; 0x60: the 68000 bra.s of Atari volumes.
    const bool jumps = jump[0] == 0xEB || jump[0] == 0xE9 || jump[0] == 0x60;
    // The power-of-two tests also reject zero. Logical sectors of 512, 1024, 2048, 4096, 8192 and
    // 16384 bytes pass.
    return jumps && power_of_two(bytes_per_sector) && bytes_per_sector >= 512 && bytes_per_sector <= 16384 &&
           power_of_two(sectors_per_cluster) && reserved_sectors >= 1 && (fat_count == 1 || fat_count == 2);
}

Sector0Class classify_sector0(const std::uint8_t* sector) {
    Sector0Class result;
    const bool atari_plain = atari_id_at_entry0(sector);
    // Reported whichever type wins below, so a caller can see swapped set together with a FAT or
    // PC verdict.
    result.swapped = atari_id_swapped(sector);
    const PcBootRecord record = read_pc_boot_record(sector);
    // The layouts overlap: the Atari id lies within the start field of PC entry 0 (0x1BE + 8 =
    // 0x1C6), and the PC signature occupies the Atari checksum word. A signature therefore beats
    // an Atari id only when the PC entries make sense too; with a bad table the id is asked first,
    // and the signature alone decides last.
    if (read_fat_boot_sector(sector).plausible()) {
        result.medium_type = medium_fat_boot;
    } else if (record.signature && record.entries_plausible()) {
        result.medium_type = medium_pc_mbr;
    } else if (atari_plain || result.swapped) {
        result.medium_type = medium_atari;
    } else if (record.signature) {
        result.medium_type = medium_pc_mbr;
    }
    return result;
}

}  // namespace retrodisk::image
