// Directories of a FAT volume: the 32-byte entry, the current directory as the
// browser holds it (root or a folder's cluster chain), the listing rules of the
// directory list and the texts built from entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gemdos/fat_volume.h"

namespace retrodisk::gemdos {

constexpr std::uint32_t entry_size = 32;
constexpr std::uint8_t attribute_folder = 0x10;
constexpr std::uint8_t attribute_volume = 0x08;
constexpr std::uint8_t attribute_long_name = 0x0F;
constexpr std::uint8_t entry_unused = 0x00;
constexpr std::uint8_t entry_deleted = 0xE5;
// A folder's clusters are loaded while they start below this byte and fit the buffer.
constexpr std::uint32_t directory_fill_limit = 50176;
constexpr std::uint32_t end_marker_size = 512;
constexpr std::size_t listing_limit = 512;  // rows of the directory list
constexpr int depth_limit = 32;             // folder levels below the root

using StoredName = std::array<std::uint8_t, 11>;  // name and extension fields

// Fields of one 32-byte entry.
struct EntryView {
    const std::uint8_t* bytes;
    std::uint8_t first() const { return bytes[0]; }
    std::uint8_t attributes() const { return bytes[11]; }
    bool is_folder() const { return (attributes() & attribute_folder) != 0; }
    bool is_volume() const { return (attributes() & attribute_volume) != 0; }
    // A piece of a long name written by VFAT tools: kept as it is, never a row.
    bool is_long_name() const { return (attributes() & 0x3F) == attribute_long_name; }
    std::uint16_t time() const;
    std::uint16_t date() const;
    std::uint16_t first_cluster() const;
    std::uint32_t size() const;
    StoredName name() const;
};

struct Directory {
    int depth = 0;                  // 0 for the root
    std::uint32_t first_cluster = 0;  // 0 for the root
    std::uint32_t sectors = 0;      // logical sectors held in buffer
    std::vector<std::uint32_t> cluster_sectors;  // first sector of each loaded cluster
    std::vector<std::uint8_t> buffer;            // the entries, then the end marker
    bool cut = false;               // the chain goes on beyond what the buffer holds
    std::vector<StoredName> names;  // the folders entered at levels 1 .. depth
    std::vector<std::uint32_t> level_clusters;  // their first clusters

    std::uint32_t held_bytes(const VolumeGeometry& g) const { return sectors * g.sector_size; }
    EntryView entry(std::uint32_t offset) const { return EntryView{buffer.data() + offset}; }
};

// Reads the root directory; `dir` is changed only when the read succeeds.
bool load_root_directory(FatVolume& volume, Directory& dir);
// Reads the folder whose chain starts at `cluster` into `dir` (depth and names
// are the caller's). A broken chain or a failed read leaves `dir` as it was.
bool load_directory(FatVolume& volume, std::uint32_t cluster, Directory& dir);

enum class ListingRule {
    root,       // the root after opening: up to its size, skipping deleted entries
    directory,  // a folder after loading: below byte 50176, skipping deleted and dot entries
    relist,     // after changes: up to the held sectors, skipping deleted and dot entries
    every,      // as relist, without the directory list's row limit
};

struct Listing {
    std::vector<std::string> rows;
    std::vector<std::uint32_t> offsets;  // entry offset in the buffer for each row
};

// At most listing_limit rows (except by the `every` rule).
Listing list_entries(const Directory& dir, const VolumeGeometry& geometry, ListingRule rule);

// "README  .TXT  1234", "GAMES   .     DIR", "DISK    .     VOL"
std::string row_text(const EntryView& entry);
// README.TXT, GAMES: the stored name up to its first space, then the extension's.
std::string pc_name(const StoredName& name);
// "ROOT", or "/GAMES/UTIL.DIR/"
std::string path_line(const Directory& dir);
// The 11 bytes as text (trailing spaces kept).
std::string stored_text(const StoredName& name);

}  // namespace retrodisk::gemdos
