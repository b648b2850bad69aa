// Deleting from a FAT volume: the entry (with the long-name pieces in front of
// it) is marked deleted and stored first, then its cluster chain is freed in
// both FATs, so an interrupted delete leaves at most lost clusters, never a
// chain in use twice.
#pragma once

#include <cstdint>
#include <vector>

#include "gemdos/directory.h"
#include "gemdos/fat_volume.h"

namespace retrodisk::gemdos {

enum class RemoveResult {
    done,
    not_found,     // no file or folder entry at that offset
    not_empty,     // a folder that holds more than "." and ".." (or more than can be read)
    unreadable,    // the folder to check could not be read
    write_failed,  // the directory or a FAT could not be written
};

// Deletes the file or empty folder whose entry lies at `offset` of the held
// directory. Nothing is written for a refusal.
RemoveResult remove_entry(FatVolume& volume, Directory& dir, std::uint32_t offset);

// The entry at `offset` and the long-name pieces in front of it that carry its
// checksum, the entry first, then the pieces nearest first.
std::vector<std::uint32_t> entry_slots(const Directory& dir, std::uint32_t offset);
// Marks the slots deleted and writes them in order; on a failed write the held
// directory shows the old bytes again and the answer is false.
bool delete_slots(FatVolume& volume, Directory& dir, const std::vector<std::uint32_t>& slots);

// The checksum of an 8.3 name that its long-name pieces carry.
std::uint8_t long_name_checksum(const StoredName& name);

}  // namespace retrodisk::gemdos
