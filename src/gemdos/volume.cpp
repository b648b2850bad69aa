/*
 * Opens a partition as a Volume, which pairs the FAT state with the browsed directory, and runs
 * browsing and changes on that pair. Listings return entries as values whose offsets point into
 * the current directory's buffer, so an entry belongs to the directory it was listed from. Moving
 * between folders loads the new directory first and replaces the current one only on success.
 * Adding, deleting, renaming and making folders hand the work to lower functions, then flush the
 * medium and report a failed flush as write_failed.
 */
#include "gemdos/volume.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace retrodisk::gemdos {
namespace {

std::string field(const StoredName& name, std::size_t from, std::size_t length) {
    std::string text(name.begin() + static_cast<std::ptrdiff_t>(from),
                     name.begin() + static_cast<std::ptrdiff_t>(from + length));
    // For a field of spaces only, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Copies what the view reads into a value, so the entry can still be used after the current
// directory is replaced. The raw stored name is kept beside the trimmed fields because pc_name and
// enter_folder work from it.
Entry entry_at(const Directory& dir, std::uint32_t offset) {
    EntryView view = dir.entry(offset);
    Entry e;
    e.stored = view.name();
    e.name = field(e.stored, 0, 8);
    e.extension = field(e.stored, 8, 3);
    e.attributes = view.attributes();
    e.size = view.size();
    e.stamp = {view.date(), view.time()};
    e.first_cluster = view.first_cluster();
    e.offset = offset;
    return e;
}

}  // namespace

std::string Entry::pc_name() const { return gemdos::pc_name(stored); }

VolumeOpen open_partition_volume(Disk& disk, int k) {
    VolumeOpen opened;
    if (!disk.has_partition(k)) {
        opened.error = VolumeError::boot_unreadable;
        return opened;
    }
    FatVolume fat;
    opened.error = open_volume(*disk.medium, disk.partitions[static_cast<std::size_t>(k)].partition.first_sector, fat);
    Directory root;
    // The root is read only after the volume opened, so the first error is the one that is
    // reported.
    if (opened.error == VolumeError::none && !load_root_directory(fat, root)) opened.error = VolumeError::root_unreadable;
    // Copied before fat is moved from below, and also on failure.
    opened.geometry = fat.geometry;
    if (opened.error == VolumeError::none) opened.volume = Volume{std::move(fat), std::move(root)};
    return opened;
}

std::vector<Entry> directory_entries(const Volume& volume, ListingRule rule) {
    std::vector<Entry> entries;
    for (std::uint32_t offset : list_entries(volume.current, volume.fat.geometry, rule).offsets)
        entries.push_back(entry_at(volume.current, offset));
    return entries;
}

// Both sides are put in capitals before comparing, and the first match in listing order wins. Each
// call lists the directory anew.
std::optional<Entry> find_entry(const Volume& volume, const std::string& name) {
    const std::string wanted = upper_case(name);
    // Every entry held, also past the rows the directory list shows.
    for (const Entry& e : directory_entries(volume, ListingRule::every))
        if (!e.is_volume() && upper_case(e.pc_name()) == wanted) return e;
    return std::nullopt;
}

Move enter_folder(Volume& volume, const Entry& entry) {
    // An entry with both the folder and the volume bit is refused too.
    if (!entry.is_folder() || entry.is_volume()) return Move::not_folder;
    const Directory& current = volume.current;
    if (current.depth >= depth_limit) return Move::too_deep;
    Directory next;
    next.depth = current.depth + 1;
    next.names = current.names;
    next.names.push_back(entry.stored);
    next.level_clusters = current.level_clusters;
    // level_clusters holds the first cluster of each folder from below the root down to the
    // directory itself, so its length equals the depth. leave_folder depends on this to find the
    // way back.
    next.level_clusters.push_back(entry.first_cluster);
    if (!load_directory(volume.fat, entry.first_cluster, next)) return Move::unreadable;
    // The reference `current` points at the object replaced here, so it must not be read for the
    // old directory after this line.
    volume.current = std::move(next);
    return Move::done;
}

Move leave_folder(Volume& volume) {
    const Directory& current = volume.current;
    if (current.depth == 0) return Move::at_root;
    Directory parent;
    // The root has no entry in level_clusters, so it is loaded by its own function; back() below
    // would have no element to return.
    if (current.depth == 1) {
        if (!load_root_directory(volume.fat, parent)) return Move::unreadable;
    } else {
        parent.depth = current.depth - 1;
        parent.names.assign(current.names.begin(), current.names.end() - 1);
        // Dropping the last level leaves the parent's own cluster at the back: from {5, 9} at
        // depth 2 remains {5}, and cluster 5 is loaded.
        parent.level_clusters.assign(current.level_clusters.begin(), current.level_clusters.end() - 1);
        if (!load_directory(volume.fat, parent.level_clusters.back(), parent)) return Move::unreadable;
    }
    volume.current = std::move(parent);
    return Move::done;
}

// The walk starts at the current directory, also when the path begins with "/". A failure does not
// undo the folders already entered: if X is missing in "GAMES/X", the volume stays in GAMES.
PathWalk enter_path(Volume& volume, const std::string& path) {
    PathWalk walk;
    std::stringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');) {
        // Doubled, leading and trailing slashes give empty parts: "/GAMES//UTIL/" enters GAMES,
        // then UTIL.
        if (name.empty()) continue;
        std::optional<Entry> entry = find_entry(volume, name);
        // Set before the checks so that either failure below can name the part; cleared once the
        // whole path is entered.
        walk.failed_name = name;
        if (!entry) {
            walk.result = Move::not_folder;
            walk.not_found = true;
            return walk;
        }
        walk.result = enter_folder(volume, *entry);
        if (walk.result != Move::done) return walk;
    }
    walk.failed_name.clear();
    return walk;
}

ExtractEnd extract_to_folder(Volume& volume, const std::vector<Entry>& entries,
                             const platform::PcFolder& destination, const ExtractOptions& options,
                             ExtractReport& report) {
    std::vector<std::uint32_t> offsets;
    // Only the offset is passed on, so the entries must come from the directory that is current
    // now.
    for (const Entry& e : entries) offsets.push_back(e.offset);
    return extract_entries(volume.fat, volume.current, offsets, destination, options, report);
}

AddResult add_pc_files(Volume& volume, const std::vector<PcSource>& sources, const AddOptions& options,
                       AddReport& report) {
    const AddResult end = add_files(volume.fat, volume.current, sources, options, report);
    // Flushed whatever add_files returned, since files added before a stop must be stored as well.
    // A failed flush takes the place of that result.
    const bool stored = volume.fat.medium->flush();
    return stored ? end : AddResult::write_failed;
}

std::vector<PcSource> pc_sources(const std::vector<std::string>& paths) {
    std::vector<PcSource> sources;
    // One path "/pc/A.TXT" fills both fields with itself; with two paths chosen, the second field
    // becomes "/pc".
    for (const std::string& path : paths)
        sources.push_back({path, paths.size() == 1 ? path : std::filesystem::path(path).parent_path().string()});
    return sources;
}

bool refused_name(AddResult result) {
    switch (result) {
        case AddResult::empty_name:
        case AddResult::all_spaces:
        case AddResult::no_dot:
        case AddResult::forbidden_character:
        case AddResult::no_short_name: return true;
        // A result added to the enumeration counts as no refused name until it is listed above.
        default: return false;
    }
}

AddResult make_folder(Volume& volume, const std::string& text, std::int64_t now) {
    const AddResult result = new_folder(volume.fat, volume.current, text, now);
    switch (result) {
        case AddResult::done:
        // A failed write may have changed part of the medium, so it goes on to the flush as well.
        case AddResult::write_failed: break;
        default: return result;  // refused before anything was written
    }
    const bool stored = volume.fat.medium->flush();
    // A flush that works does not turn write_failed into done.
    return stored ? result : AddResult::write_failed;
}

RemoveResult delete_entry(Volume& volume, const Entry& entry) {
    const RemoveResult result = remove_entry(volume.fat, volume.current, entry.offset);
    if (result != RemoveResult::done && result != RemoveResult::write_failed) return result;
    // Flushed in a statement of its own: inside the && below it would be skipped after a failed
    // write.
    const bool stored = volume.fat.medium->flush();
    return result == RemoveResult::done && stored ? result : RemoveResult::write_failed;
}

RenameResult rename_entry(Volume& volume, const Entry& entry, Directory& target, const StoredName& name) {
    // Calls the overload that takes the FAT volume and an offset, not this function. `target` may
    // be volume.current itself, so both references can name one object.
    const RenameResult result = rename_entry(volume.fat, volume.current, entry.offset, target, name);
    if (result != RenameResult::done && result != RenameResult::write_failed) return result;  // nothing written
    const bool stored = volume.fat.medium->flush();
    return result == RenameResult::done && stored ? result : RenameResult::write_failed;
}

}  // namespace retrodisk::gemdos
