// A partition's FAT volume opened for browsing: the current directory with its
// entries as values, moving through folders by entry, name or path, and the
// operations on the directory (extract to a PC folder, add PC files, new folder,
// delete, rename and move).
// Every operation that writes the medium ends by storing what it wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gemdos/add.h"
#include "gemdos/directory.h"
#include "gemdos/disk.h"
#include "gemdos/dos_time.h"
#include "gemdos/extract.h"
#include "gemdos/fat_volume.h"
#include "gemdos/remove.h"
#include "gemdos/rename.h"
#include "platform/pc_files.h"

namespace retrodisk::gemdos {

struct Volume {
    FatVolume fat;
    Directory current;  // the browsed directory
};

// Opens the volume of partition `k` and reads its root directory.
struct VolumeOpen {
    std::optional<Volume> volume;
    VolumeError error = VolumeError::none;  // why it was refused
    VolumeGeometry geometry;                // as far as it was read (for the refusal's text)
};
VolumeOpen open_partition_volume(Disk& disk, int k);

struct Entry {
    std::string name;       // name field without trailing spaces
    std::string extension;  // extension field without trailing spaces
    StoredName stored;
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    DosStamp stamp;
    std::uint32_t first_cluster = 0;
    std::uint32_t offset = 0;  // in the directory's buffer

    bool is_folder() const { return (attributes & attribute_folder) != 0; }
    // The volume label (long-name pieces, which carry its bit too, are no entries).
    bool is_volume() const { return (attributes & attribute_volume) != 0; }
    std::string pc_name() const;  // "README.TXT", "GAMES"
};

// The entries of the current directory as the directory list shows them (never
// the long-name pieces that VFAT tools write in front of an entry).
std::vector<Entry> directory_entries(const Volume& volume, ListingRule rule);

// The file or folder whose stored name reads `pc_name` (any case); never the
// volume label nor a long-name entry.
std::optional<Entry> find_entry(const Volume& volume, const std::string& pc_name);

enum class Move { done, not_folder, too_deep, unreadable, at_root };

// Enters the folder `entry`; the current directory stays on any failure.
Move enter_folder(Volume& volume, const Entry& entry);
// Back to the folder above.
Move leave_folder(Volume& volume);

struct PathWalk {
    Move result = Move::done;
    bool not_found = false;  // `failed_name` names nothing in the folder
    std::string failed_name;
};
// Enters the folders of `path` ("GAMES/UTIL.DIR", "/" or empty for the current one) in turn.
PathWalk enter_path(Volume& volume, const std::string& path);

// Copies `entries` of the current directory (folders recursively) into `destination`.
ExtractEnd extract_to_folder(Volume& volume, const std::vector<Entry>& entries,
                             const platform::PcFolder& destination, const ExtractOptions& options,
                             ExtractReport& report);

// Adds PC files to the current directory; write_failed when the final store of
// the medium failed, stopped when the report asked to stop between two files,
// else done (refused files, a failed write among them, go to `report`).
AddResult add_pc_files(Volume& volume, const std::vector<PcSource>& sources, const AddOptions& options,
                       AddReport& report);

// The chosen PC files as Add files takes them: messages name the one file
// chosen, or the folder of several.
std::vector<PcSource> pc_sources(const std::vector<std::string>& paths);

// True for the refusals of a typed folder name (nothing was looked up on the medium).
bool refused_name(AddResult result);

// Characters of a typed folder name that count.
constexpr std::size_t folder_name_limit = 63;

// Makes the folder `text` (as typed) in the current directory, stamped `now`.
AddResult make_folder(Volume& volume, const std::string& text, std::int64_t now);

// Deletes the file or empty folder `entry` of the current directory;
// write_failed also when the medium could not store what was written.
RemoveResult delete_entry(Volume& volume, const Entry& entry);

// Renames the file or folder `entry` of the current directory to `name`, in the
// current directory itself when `target` is it, else moving it into the folder
// `target` (entered by path from the same volume); write_failed also when the
// medium could not store what was written.
RenameResult rename_entry(Volume& volume, const Entry& entry, Directory& target, const StoredName& name);

}  // namespace retrodisk::gemdos
