// A medium as the GemDos operations see it: the opened medium, how it stores
// words, sector 0 and the partition list read from it, and the operations on the
// whole disk (seek, write table, table from file, extract partition). Every
// operation returns what happened; nothing here shows or prints.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gemdos/partition_repair.h"
#include "gemdos/partition_seek.h"
#include "gemdos/partition_table.h"
#include "image/medium.h"
#include "image/program_state.h"

namespace retrodisk::gemdos {

struct Disk {
    // Sectors after an HDF header in logical byte order (swapped per medium_swapped).
    std::unique_ptr<image::Medium> medium;
    image::MediumType medium_type = image::medium_unknown;
    bool medium_swapped = false;
    std::uint32_t medium_sectors = 0;
    Sector root{};                             // sector 0 in logical byte order
    std::vector<ListedPartition> partitions;   // the partition list
    SeekResults seek_results{};                // the last scan

    bool has_partition(int k) const { return k >= 0 && static_cast<std::size_t>(k) < partitions.size(); }
};

// Opens the selected medium, for reading unless told otherwise (the browsers
// ask for write access as a write starts); nothing when it cannot be opened.
std::optional<Disk> open_disk(const image::ProgramState& state, platform::Access access = platform::Access::read);

// Reads sector 0 and lists its partitions; false (and an empty list) when sector 0 is unreadable.
bool read_partition_list(Disk& disk);

// Scans the first `sector_count` sectors for lost partitions; keeps the finds for write_table.
SeekOutcome seek(Disk& disk, std::uint32_t sector_count, const SeekWatch& watch);

enum class TableWrite {
    written,            // sector 0 holds a table of the last scan's finds
    nothing_to_write,   // the scan found nothing; the backup was written
    backup_unopened,    // the backup file could not be made; nothing written
    backup_failed,      // the backup could not be written or read back; sector 0 untouched
    write_failed,       // sector 0 could not be written (or stored)
};

// Saves sector 0 into a new file `backup_path`, then writes an Atari table of the
// last scan. Afterwards the disk counts as Atari and lists what the table holds.
TableWrite write_table(Disk& disk, const std::string& backup_path);

enum class TableRestore {
    written,        // sector 0 holds the file's bytes; the list is read again
    file_unopened,  // the file could not be opened
    not_a_sector0,  // not 512 bytes, or no recognisable sector 0; sector 0 untouched
    file_unread,    // the file could not be read whole; sector 0 untouched
    write_failed,   // sector 0 could not be written (or stored)
};

// What a file offered as a saved sector 0 holds: file_unopened, file_unread,
// not_a_sector0 (size tells why), or written when it may go onto sector 0 (an
// Atari root sector as stored or swapped, a boot record, a FAT boot sector).
struct SavedSectorCheck {
    TableRestore status = TableRestore::file_unopened;
    platform::OpenError error = platform::OpenError::none;  // of file_unopened
    std::int64_t size = 0;
};
SavedSectorCheck check_saved_sector(const std::string& path);

// Puts a saved sector 0 back (only a file that passes check_saved_sector); on success the disk's type and byte order follow it.
TableRestore restore_table(Disk& disk, const std::string& path);

struct PartitionCopy {
    enum class Status { done, no_partition, file_unopened, read_failed, write_failed, stopped } status = Status::done;
    Partition partition;              // the range copied (also on failure)
    std::uint64_t failed_sector = 0;  // medium sector that could not be read
    std::uint64_t bytes_written = 0;  // what the file holds
};

// Copies partition `k` as stored into a new image file, words swapped when asked;
// `stop_requested` (when set) is polled before each chunk.
PartitionCopy extract_partition_file(Disk& disk, int k, const std::string& path, bool swap_bytes,
                                     const std::function<bool()>& stop_requested = {});

}  // namespace retrodisk::gemdos
