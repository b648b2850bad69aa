/*
 * Puts a new sector 0 on a medium, either with an Atari table built from scan finds or with bytes
 * from a saved file. Both paths fill a copy, pass it to write_root_sector with the medium's swap
 * flag, and change the caller's `root` only after that write succeeds. Backup and restore both
 * handle the sector in logical order, so a backup made here can be restored as it is.
 */
#include "gemdos/partition_repair.h"

#include <algorithm>

#include "gemdos/browser_medium.h"
#include "image/byte_swap.h"
#include "image/sector0.h"

namespace retrodisk::gemdos {
namespace {

bool backup_saved(image::Storage& backup, const Sector& root) {
    if (backup.write_at(0, root.data(), root.size()) != root.size()) return false;
    Sector check{};
    return backup.read_at(0, check.data(), check.size()) == check.size() && check == root;
}

}  // namespace

int build_atari_table(Sector& root, const SeekResults& results) {
    int written = 0;
    // A start of 0 ends the finds. With starts 63 and 20000, the second marked extended, entry 0
    // gets the partition at 63, entry 1 a chain to 19999, and the result is 2.
    for (int i = 0; i < 4 && results[static_cast<std::size_t>(i)].start != 0; ++i) {
        const SeekResult& found = results[static_cast<std::size_t>(i)];
        ++written;
        if (found.extended) {
            image::write_atari_entry(root.data(), i, image::atari_chain_entry(found.start - 1, found.size));
            break;
        }
        image::write_atari_entry(root.data(), i, image::atari_partition_entry(found.start, found.size));
    }
    return written;
}

RootWrite write_partition_table(image::Medium& medium, Sector& root, bool medium_swapped,
                                const SeekResults& results, image::Storage& backup) {
    if (!backup_saved(backup, root)) return RootWrite::backup_failed;
    Sector table = root;
    if (build_atari_table(table, results) == 0) return RootWrite::nothing_to_write;
    if (!write_root_sector(medium, table, medium_swapped)) return RootWrite::write_failed;
    root = table;
    return RootWrite::written;
}

RootRestore restore_partition_table(image::Medium& medium, Sector& root, bool medium_swapped,
                                    image::Storage& saved) {
    RootRestore result;
    const std::int64_t file_size = saved.size();
    if (file_size < 0) {
        result.status = RootRestore::Status::file_unread;
        return result;
    }
    // Starting from `root` keeps its bytes beyond a short file: 100 saved bytes leave bytes 100 to
    // 511 unchanged.
    Sector logical = root;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(file_size, static_cast<std::int64_t>(logical.size())));
    if (saved.read_at(0, logical.data(), wanted) != wanted) {
        result.status = RootRestore::Status::file_unread;
        return result;
    }
    if (!write_root_sector(medium, logical, medium_swapped)) return result;
    result.status = RootRestore::Status::written;
    // The classification has to see the bytes in the medium's order, not the logical copy.
    Sector stored = logical;
    if (medium_swapped) image::swap_words_in_place(stored.data(), stored.size());
    result.classified = classify_root_sector(stored);
    root = stored;
    if (result.classified.swapped) image::swap_words_in_place(root.data(), root.size());
    return result;
}

}  // namespace retrodisk::gemdos
