// Rebuilding sector 0: an Atari table from the partitions a scan found (after
// a backup of the old sector), and putting a saved sector 0 back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gemdos/partition_seek.h"
#include "gemdos/partition_table.h"
#include "image/medium.h"
#include "image/storage.h"

namespace retrodisk::gemdos {

// Writes entries 0.. of an Atari table into `root` from the scan's first finds:
// partition entries, or one chain entry (start - 1) for a partition that follows an
// extended root sector, after which nothing more is written. Other bytes keep
// their values. Returns the number of entries written.
int build_atari_table(Sector& root, const SeekResults& results);

enum class RootWrite {
    written,           // sector 0 holds the new table
    nothing_to_write,  // the scan found nothing; only the backup was written
    backup_failed,     // the backup could not be written or read back; sector 0 untouched
    write_failed,      // sector 0 could not be written; `root` keeps the old sector
};

// Saves `root` into `backup` (checked by reading it back), then writes the new
// table to sector 0 in the medium's byte order. `root` changes only on success.
RootWrite write_partition_table(image::Medium& medium, Sector& root, bool medium_swapped,
                                const SeekResults& results, image::Storage& backup);

struct RootRestore {
    enum class Status {
        written,       // sector 0 holds the saved bytes
        file_unread,   // the file could not be read whole; sector 0 untouched
        write_failed,  // sector 0 could not be written
    } status = Status::write_failed;
    RootClass classified;  // of sector 0 as the medium now stores it
    bool written() const { return status == Status::written; }
};

// Reads up to 512 bytes from the start of `saved` (a file shorter than a sector
// gives fewer) and puts them over `root`, then writes it to sector 0 in the
// medium's byte order; then classifies the new sector 0 and leaves `root` in
// logical order. A read that brings fewer bytes than the file holds writes
// nothing; on any failure `root` is left as it was.
RootRestore restore_partition_table(image::Medium& medium, Sector& root, bool medium_swapped,
                                    image::Storage& saved);

}  // namespace retrodisk::gemdos
