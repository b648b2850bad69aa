#include "gemdos/rename.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "gemdos/add.h"
#include "gemdos/remove.h"
#include "gemdos/short_name.h"
#include "image/byte_order.h"

namespace retrodisk::gemdos {
namespace {

std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 0x20) : c; }

bool same_name(const StoredName& name, const std::uint8_t* entry) {
    for (std::size_t i = 0; i < name.size(); ++i)
        if (upper(name[i]) != upper(entry[i])) return false;
    return true;
}

std::uint32_t held_bound(const Directory& dir, const VolumeGeometry& g) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(dir.held_bytes(g), dir.buffer.size()));
}

// A live file or folder of `dir` (not the one at `skip`) named `name` in any case.
bool name_taken(const Directory& dir, const VolumeGeometry& g, const StoredName& name, std::uint32_t skip) {
    const std::uint32_t bound = held_bound(dir, g);
    for (std::uint32_t offset = 0; offset + entry_size <= bound; offset += entry_size) {
        const EntryView e = dir.entry(offset);
        if (e.first() == entry_unused) break;  // nothing follows an unused entry
        if (offset == skip || e.first() == entry_deleted || e.first() == '.' || e.is_long_name() || e.is_volume())
            continue;
        if (same_name(name, e.bytes)) return true;
    }
    return false;
}

bool is_entry(const Directory& dir, const VolumeGeometry& g, std::uint32_t offset) {
    if (offset % entry_size != 0 || offset + entry_size > held_bound(dir, g)) return false;
    const EntryView e = dir.entry(offset);
    return e.first() != entry_unused && e.first() != entry_deleted && e.first() != '.' && !e.is_long_name() &&
           !e.is_volume();
}

RenameResult rename_in_place(FatVolume& volume, Directory& dir, std::uint32_t offset, const StoredName& name) {
    if (same_name(name, dir.buffer.data() + offset)) return RenameResult::done;
    if (dir.cut) return RenameResult::directory_cut;
    if (name_taken(dir, volume.geometry, name, offset)) return RenameResult::name_exists;
    // The long-name pieces go first: should the name then fail to change, the
    // file keeps its old 8.3 name without the long one.
    std::vector<std::uint32_t> pieces = entry_slots(dir, offset);
    pieces.erase(pieces.begin());
    if (!delete_slots(volume, dir, pieces)) return RenameResult::write_failed;
    StoredName old;
    std::copy_n(dir.buffer.begin() + offset, old.size(), old.begin());
    std::copy(name.begin(), name.end(), dir.buffer.begin() + offset);
    if (write_directory_slot(volume, dir, offset)) return RenameResult::done;
    std::copy(old.begin(), old.end(), dir.buffer.begin() + offset);
    return RenameResult::write_failed;
}

// The first logical sector of a moved folder, when it holds its ".." entry there.
struct ParentLink {
    bool present = false;
    std::uint32_t sector = 0;
    std::vector<std::uint8_t> bytes;
};

bool read_parent_link(FatVolume& volume, std::uint32_t folder_cluster, ParentLink& link) {
    const auto& g = volume.geometry;
    if (!g.is_cluster(folder_cluster)) return true;  // a folder without clusters has no ".."
    link.sector = g.cluster_sector(folder_cluster);
    link.bytes.assign(g.sector_size, 0);
    if (!read_volume_sectors(volume, link.sector, 1, link.bytes.data())) return false;
    static const std::uint8_t dotdot[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const EntryView e{link.bytes.data() + entry_size};
    link.present = std::equal(dotdot, dotdot + 11, e.bytes) && e.is_folder();
    return true;
}

RenameResult move_to_folder(FatVolume& volume, Directory& from, std::uint32_t offset, Directory& to,
                            const StoredName& name) {
    const auto& g = volume.geometry;
    const EntryView entry = from.entry(offset);
    const std::uint32_t cluster = entry.first_cluster();
    if (entry.is_folder() && cluster != 0 &&
        (to.first_cluster == cluster ||
         std::find(to.level_clusters.begin(), to.level_clusters.end(), cluster) != to.level_clusters.end()))
        return RenameResult::into_itself;
    if (to.cut) return RenameResult::directory_cut;
    if (name_taken(to, g, name, UINT32_MAX)) return RenameResult::name_exists;
    const std::optional<std::uint32_t> slot = find_free_slot(to, g);
    if (!slot) return RenameResult::directory_full;
    ParentLink link;
    if (entry.is_folder() && !read_parent_link(volume, cluster, link)) return RenameResult::unreadable;

    // The new entry is stored on the medium before anything of the old one changes.
    std::uint8_t moved[entry_size];
    std::memcpy(moved, entry.bytes, entry_size);
    std::copy(name.begin(), name.end(), moved);
    if (!store_entry(volume, to, *slot, moved, false) || !volume.medium->flush()) return RenameResult::write_failed;
    if (link.present) {
        put_le16(link.bytes.data() + entry_size + 26, static_cast<std::uint16_t>(to.first_cluster));
        if (!write_volume_sectors(volume, link.sector, 1, link.bytes.data())) return RenameResult::write_failed;
    }
    // A failure from here on leaves the file under both names; the new entry
    // stays, as the old one may already be gone from the medium.
    if (!delete_slots(volume, from, entry_slots(from, offset))) return RenameResult::write_failed;
    return RenameResult::done;
}

}  // namespace

RenameResult rename_entry(FatVolume& volume, Directory& from, std::uint32_t offset, Directory& to,
                          const StoredName& name) {
    if (!is_entry(from, volume.geometry, offset)) return RenameResult::not_found;
    if (!valid_short_name(name)) return RenameResult::bad_name;
    if (&from == &to) return rename_in_place(volume, from, offset, name);
    if (from.first_cluster == to.first_cluster) {
        // The same folder held twice: both copies show the result.
        const RenameResult result = rename_in_place(volume, from, offset, name);
        to.buffer = from.buffer;
        return result;
    }
    return move_to_folder(volume, from, offset, to, name);
}

}  // namespace retrodisk::gemdos
