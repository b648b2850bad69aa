/*
 * Deletes a file or an empty folder from a FAT volume. remove_entry makes its refusals first, then
 * notes the cluster chain, marks the directory slots deleted and has them stored, and only then
 * clears the chain in the held FAT and writes the FATs. entry_slots and delete_slots do the
 * directory part, and renaming uses them too.
 */
#include "gemdos/remove.h"

#include <algorithm>
#include <vector>

#include "gemdos/add.h"

namespace retrodisk::gemdos {
namespace {

// Entries that count in a folder: anything but unused, deleted, "." and "..".
bool holds_entries(const Directory& folder, const VolumeGeometry& g) {
    // The part that is held cannot prove a cut folder empty, so it counts as filled.
    if (folder.cut) return true;
    const std::size_t end = std::min<std::size_t>(folder.held_bytes(g), folder.buffer.size());
    for (std::size_t offset = 0; offset + entry_size <= end; offset += entry_size) {
        const EntryView e = folder.entry(static_cast<std::uint32_t>(offset));
        if (e.first() == entry_unused) return false;  // nothing follows an unused entry
        if (e.first() == entry_deleted || e.first() == '.') continue;
        return true;
    }
    return false;
}

}  // namespace

// Rotates the 8-bit sum right by one, then adds the next byte, dropping any carry. After 0x41 the
// sum is 0x41; a following 0x42 makes it 0xA0 + 0x42 = 0xE2.
std::uint8_t long_name_checksum(const StoredName& name) {
    std::uint8_t sum = 0;
    for (std::uint8_t c : name) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + c);
    return sum;
}

// Walks backwards from the entry until a slot is no live long-name piece or carries another
// checksum, so pieces of other names stay out. An entry at 96 with matching pieces at 64 and 32,
// the latter with bit 0x40 set, gives 96, 64, 32. Callers rely on the entry coming first: a rename
// in place drops slot 0 to keep it.
std::vector<std::uint32_t> entry_slots(const Directory& dir, std::uint32_t offset) {
    std::vector<std::uint32_t> slots = {offset};
    const std::uint8_t checksum = long_name_checksum(dir.entry(offset).name());
    for (std::uint32_t p = offset; p >= entry_size;) {
        p -= entry_size;
        const EntryView piece = dir.entry(p);
        if (!piece.is_long_name() || piece.first() == entry_deleted ||
            piece.first() == entry_unused || piece.bytes[13] != checksum)
            break;
        slots.push_back(p);
        if (piece.first() & 0x40) break;  // the first piece of the name
    }
    return slots;
}

// `first_bytes` runs parallel to `slots` for the way back. An empty list succeeds without a write,
// as when a renamed file has no long name.
bool delete_slots(FatVolume& volume, Directory& dir, const std::vector<std::uint32_t>& slots) {
    std::vector<std::uint8_t> first_bytes;
    for (std::uint32_t slot : slots) {
        first_bytes.push_back(dir.buffer[slot]);
        dir.buffer[slot] = entry_deleted;
    }
    for (std::uint32_t slot : slots) {
        if (write_directory_slot(volume, dir, slot)) continue;
        // The held directory goes on showing what the medium should still hold.
        for (std::size_t i = 0; i < slots.size(); ++i) dir.buffer[slots[i]] = first_bytes[i];
        return false;
    }
    return true;
}

RemoveResult remove_entry(FatVolume& volume, Directory& dir, std::uint32_t offset) {
    const auto& g = volume.geometry;
    const std::size_t held = std::min<std::size_t>(dir.held_bytes(g), dir.buffer.size());
    if (offset % entry_size != 0 || offset + entry_size > held) return RemoveResult::not_found;
    const EntryView entry = dir.entry(offset);
    if (entry.first() == entry_unused || entry.first() == entry_deleted || entry.first() == '.' ||
        entry.is_volume())
        return RemoveResult::not_found;

    if (entry.is_folder() && entry.first_cluster() != 0) {
        Directory folder;
        folder.depth = dir.depth + 1;
        if (!load_directory(volume, entry.first_cluster(), folder)) return RemoveResult::unreadable;
        if (holds_entries(folder, g)) return RemoveResult::not_empty;
    }

    // The chain as far as it is sound: a broken link ends it.
    std::vector<std::uint32_t> chain;
    // The chain is collected before any FAT entry is cleared, because clearing one loses the link
    // to the next cluster.
    for (ChainWalk walk(volume, entry.first_cluster()); !walk.ended() && !walk.broken(); walk.advance()) {
        chain.push_back(walk.cluster());
    }

    // The entry is gone from the medium before its clusters are free to take.
    if (!delete_slots(volume, dir, entry_slots(dir, offset)) || !store_barrier(volume))
        return RemoveResult::write_failed;

    for (std::uint32_t c : chain) set_fat_entry(volume, c, 0);
    // From here write_failed no longer means that nothing changed: the entry is already deleted
    // and stored.
    if (!write_fats(volume)) return RemoveResult::write_failed;
    count_usage(volume);
    return RemoveResult::done;
}

}  // namespace retrodisk::gemdos
