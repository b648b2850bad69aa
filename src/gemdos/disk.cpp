/*
 * Carries out the whole-disk operations on a Disk and returns a status for each. open_disk
 * supplies the medium and its byte order, and read_partition_list then fills the root sector and
 * the rows that later calls pick from. A scan leaves its finds in the Disk, and write_table turns
 * them into a new table after saving a backup. Writing and restoring a table both finish by
 * updating the medium type and listing the partitions again, so the rows follow what was put on
 * the disk.
 */
#include "gemdos/disk.h"

#include "gemdos/browser_medium.h"
#include "gemdos/partition_extract.h"
#include "image/sector0.h"
#include "image/storage.h"

namespace retrodisk::gemdos {
namespace {

// Works from disk.root and the type and byte order held in the Disk, so callers bring these up to
// date first. A plain read passes false; after a table was written or restored, true is passed.
void list(Disk& disk, bool atari_only) {
    disk.partitions = list_partitions(disk.root, *disk.medium, {disk.medium_type, disk.medium_swapped, atari_only});
}

}  // namespace

// Type, byte order and sector count are taken over from `state`, not found out here. Sector 0 is
// not read yet: the root stays zeroed and the list empty until read_partition_list.
std::optional<Disk> open_disk(const image::ProgramState& state, platform::Access access) {
    Disk disk;
    disk.medium = open_browser_medium(state, access);
    if (!disk.medium) return std::nullopt;
    disk.medium_type = state.medium_type;
    disk.medium_swapped = state.medium_swapped;
    disk.medium_sectors = state.medium_sectors;
    return disk;
}

// The old root and rows are dropped before the read, so a failure cannot leave partitions of an
// earlier read to choose from.
bool read_partition_list(Disk& disk) {
    disk.root = {};
    disk.partitions.clear();
    if (!read_root_sector(*disk.medium, disk.root)) return false;
    list(disk, false);
    return true;
}

// Earlier finds are cleared before scanning, and what write_table later uses comes from this
// outcome alone.
SeekOutcome seek(Disk& disk, std::uint32_t sector_count, const SeekWatch& watch) {
    disk.seek_results = {};
    SeekOutcome outcome = seek_partitions(*disk.medium, sector_count, watch);
    disk.seek_results = seek_results(outcome);
    return outcome;
}

TableWrite write_table(Disk& disk, const std::string& backup_path) {
    // Created empty, then reopened so that what is written can be read back.
    // The first handle lets go of its lock before the second takes one.
    std::unique_ptr<image::Storage> backup = image::create_storage(backup_path);
    if (backup) {
        backup.reset();
        backup = image::open_storage(backup_path, platform::Access::read_write);
    }
    // Reached with no storage when either the creation or the reopening failed; sector 0 has not
    // been touched by then.
    if (!backup) return TableWrite::backup_unopened;
    RootWrite written = write_partition_table(*disk.medium, disk.root, disk.medium_swapped, disk.seek_results, *backup);
    backup.reset();
    if (written == RootWrite::backup_failed) return TableWrite::backup_failed;
    // After a failed write the flush is not tried; after a good one the write counts only once the
    // flush succeeds too.
    if (written == RootWrite::write_failed || !disk.medium->flush()) return TableWrite::write_failed;
    // Nothing written: the disk and its rows stay as they stand.
    if (written != RootWrite::written) return TableWrite::nothing_to_write;
    // Set before listing, because list() hands the type on to list_partitions.
    disk.medium_type = image::medium_atari;
    list(disk, true);
    return TableWrite::written;
}

SavedSectorCheck check_saved_sector(const std::string& path) {
    SavedSectorCheck check;
    image::OpenedStorage opened = image::open_storage_with_reason(path, platform::Access::read);
    if (!opened.storage) {
        check.error = opened.error;
        return check;
    }
    check.size = opened.storage->size();
    if (check.size < 0) {
        check.status = TableRestore::file_unread;
        return check;
    }
    // Set ahead of the tests, so that both a wrong size and unknown contents return it. A file of
    // 1024 bytes gives not_a_sector0 with size 1024.
    check.status = TableRestore::not_a_sector0;
    if (check.size != static_cast<std::int64_t>(image::sector0_size)) return check;
    Sector saved{};
    if (opened.storage->read_at(0, saved.data(), saved.size()) != saved.size()) {
        check.status = TableRestore::file_unread;
        return check;
    }
    if (image::classify_sector0(saved.data()).medium_type == image::medium_unknown) return check;
    // Here `written` only means that the file may go onto sector 0; nothing has been written.
    check.status = TableRestore::written;
    return check;
}

TableRestore restore_table(Disk& disk, const std::string& path) {
    const SavedSectorCheck check = check_saved_sector(path);
    if (check.status != TableRestore::written) return check.status;
    // The check closed its own handle on return, so the file is opened anew and this can still
    // fail.
    auto file = image::open_storage(path, platform::Access::read);
    if (!file) return TableRestore::file_unopened;
    RootRestore restored = restore_partition_table(*disk.medium, disk.root, disk.medium_swapped, *file);
    file.reset();
    if (restored.status == RootRestore::Status::file_unread) return TableRestore::file_unread;
    if (!restored.written() || !disk.medium->flush()) return TableRestore::write_failed;
    disk.medium_type = restored.classified.medium_type;
    disk.medium_swapped = restored.classified.swapped;
    // Only the byte order of the layout changes. The medium must have it before list() runs, or
    // later reads would still swap words by the old setting.
    image::SectorLayout layout = disk.medium->layout();
    layout.swapped = disk.medium_swapped;
    disk.medium->set_layout(layout);
    list(disk, true);
    return TableRestore::written;
}

PartitionCopy extract_partition_file(Disk& disk, int k, const std::string& path, bool swap_bytes,
                                     const std::function<bool()>& stop_requested) {
    PartitionCopy copy;
    if (!disk.has_partition(k)) {
        copy.status = PartitionCopy::Status::no_partition;
        return copy;
    }
    // has_partition has ruled out a negative or too large `k`, so the cast and the index hold.
    copy.partition = disk.partitions[static_cast<std::size_t>(k)].partition;
    auto out = image::create_storage(path);
    if (!out) {
        copy.status = PartitionCopy::Status::file_unopened;
        return copy;
    }
    ExtractOutcome outcome = extract_partition(*disk.medium, copy.partition, swap_bytes, *out, stop_requested);
    // Taken before the status is looked at, so a failed or stopped copy also tells how much the
    // file holds.
    copy.bytes_written = outcome.bytes_written;
    switch (outcome.status) {
        case ExtractOutcome::Status::done: break;
        case ExtractOutcome::Status::read_failed:
            copy.status = PartitionCopy::Status::read_failed;
            copy.failed_sector = outcome.failed_sector;
            break;
        case ExtractOutcome::Status::write_failed: copy.status = PartitionCopy::Status::write_failed; break;
        case ExtractOutcome::Status::stopped: copy.status = PartitionCopy::Status::stopped; break;
    }
    return copy;
}

}  // namespace retrodisk::gemdos
