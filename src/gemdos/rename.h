// Renaming and moving within a FAT volume: only directory entries change, the
// data stays where it is. A move writes the new entry (and has the medium store
// it) before the old one is deleted, so an interrupted move leaves the file
// under its old name, or under both, never under none.
#pragma once

#include <cstdint>

#include "gemdos/directory.h"
#include "gemdos/fat_volume.h"

namespace retrodisk::gemdos {

enum class RenameResult {
    done,
    not_found,       // no file or folder entry at that offset
    bad_name,        // a name no FAT entry can carry
    name_exists,     // the target folder holds the name (any case) already
    into_itself,     // a folder moved into itself or one of its own folders
    directory_full,  // no free entry in the target folder
    directory_cut,   // the target folder is longer than the browser holds: its names cannot all be checked
    unreadable,      // the moved folder's first cluster could not be read
    write_failed,    // the medium refused a write or could not store it
};

// Gives the file or folder at `offset` of `from` the 8.3 name `name` in `to`.
// `to` is `from` itself (or the same folder) for a rename in place: the 11 name
// bytes are rewritten and the long-name pieces in front, whose checksum no
// longer fits, are deleted; the same name in other letters changes nothing.
// Else `to` is a folder entered by path (its level clusters say where it lies):
// a new entry with the old one's fields goes there, the medium stores it, a
// moved folder's ".." is pointed at its new parent, and then the old entry and
// its long-name pieces are deleted; no cluster is freed. A refusal writes nothing.
RenameResult rename_entry(FatVolume& volume, Directory& from, std::uint32_t offset, Directory& to,
                          const StoredName& name);

}  // namespace retrodisk::gemdos
