/*
 * Loads the root or a folder of a FAT volume into a Directory and turns its 32-byte entries into
 * text. Both loaders read into local buffers and assign to the Directory after the last read has
 * succeeded, so a failed load leaves the previous contents in place. list_entries then walks that
 * buffer and builds rows with row_text, while pc_name and path_line format stored names for use
 * outside the volume.
 */
#include "gemdos/directory.h"

#include <algorithm>

#include "image/byte_order.h"

namespace retrodisk::gemdos {

std::uint16_t EntryView::time() const { return le16(bytes + 22); }
std::uint16_t EntryView::date() const { return le16(bytes + 24); }
std::uint16_t EntryView::first_cluster() const { return le16(bytes + 26); }
std::uint32_t EntryView::size() const { return le32(bytes + 28); }
StoredName EntryView::name() const {
    StoredName n{};
    std::copy(bytes, bytes + 11, n.begin());
    return n;
}

bool load_root_directory(FatVolume& volume, Directory& dir) {
    const auto& g = volume.geometry;
    std::vector<std::uint8_t> buffer(root_directory_limit + end_marker_size, 0);
    if (!read_volume_sectors(volume, g.root_dir_start, g.root_dir_sectors, buffer.data())) return false;
    dir.buffer = std::move(buffer);
    dir.depth = 0;
    // The root has no cluster of its own; new_folder copies this 0 into the ".." entry of a folder
    // made here.
    dir.first_cluster = 0;
    dir.sectors = g.root_dir_sectors;
    dir.cluster_sectors.clear();
    dir.cut = false;
    dir.names.clear();
    dir.level_clusters.clear();
    return true;
}

// Does not touch depth, names or level_clusters, so the caller has to keep them in step with the
// folder it loads.
bool load_directory(FatVolume& volume, std::uint32_t cluster, Directory& dir) {
    const auto& g = volume.geometry;
    const std::uint32_t cluster_bytes = g.cluster_bytes();
    // Room for the folder's first cluster and the end marker even with 64 KiB clusters.
    const std::size_t capacity = std::max<std::size_t>(root_directory_limit, cluster_bytes + end_marker_size);
    std::vector<std::uint8_t> buffer(capacity, 0);
    std::vector<std::uint32_t> sectors;
    std::uint32_t used = 0;
    bool cut = false;
    ChainWalk walk(volume, cluster);
    for (;;) {
        // Tested before the cluster number is used, so a broken chain fails the load instead of
        // leading to a read from a wrong sector.
        if (walk.broken()) return false;
        const std::uint32_t first = g.cluster_sector(walk.cluster());
        if (!read_volume_sectors(volume, first, g.sectors_per_cluster, buffer.data() + used)) return false;
        sectors.push_back(first);
        used += cluster_bytes;
        walk.advance();
        if (walk.ended()) break;
        // Tested after the end of the chain, so a folder that ends exactly at the limit is not
        // marked as cut. The second condition keeps room for another whole cluster and the end
        // marker.
        if (used >= directory_fill_limit || used + cluster_bytes + end_marker_size > capacity) {
            cut = true;
            break;
        }
    }
    // The end marker: zero bytes after the data (the buffer is zero-filled).
    dir.buffer = std::move(buffer);
    dir.first_cluster = cluster;
    dir.sectors = static_cast<std::uint32_t>(sectors.size()) * g.sectors_per_cluster;
    dir.cluster_sectors = std::move(sectors);
    dir.cut = cut;
    return true;
}

Listing list_entries(const Directory& dir, const VolumeGeometry& g, ListingRule rule) {
    std::size_t bound = 0;
    switch (rule) {
        case ListingRule::root: bound = g.root_bytes(); break;
        case ListingRule::directory: bound = directory_fill_limit; break;
        case ListingRule::relist:
        case ListingRule::every: bound = dir.held_bytes(g); break;
    }
    // Rounded down to whole entries: a buffer of 100 bytes would give 96.
    bound = std::min(bound, dir.buffer.size() - dir.buffer.size() % entry_size);
    Listing listing;
    for (std::uint32_t offset = 0; offset + entry_size <= bound; offset += entry_size) {
        EntryView e = dir.entry(offset);
        // An unused entry ends the list, whereas a deleted one is merely skipped.
        if (e.first() == entry_unused) break;
        if (e.first() == entry_deleted) continue;
        if (e.first() == '.' && rule != ListingRule::root) continue;
        if (e.is_long_name()) continue;
        // Tested after the filters, so skipped entries do not count towards the limit.
        if (listing.rows.size() == listing_limit && rule != ListingRule::every) break;
        listing.rows.push_back(row_text(e));
        // Rows and offsets grow together: offsets[i] locates the entry shown in rows[i].
        listing.offsets.push_back(offset);
    }
    return listing;
}

// Keeps the padding, so the columns line up: "README  .TXT  1234". A folder or volume label shows
// a word in place of its size.
std::string row_text(const EntryView& e) {
    std::string row(reinterpret_cast<const char*>(e.bytes), 8);
    row += '.';
    row.append(reinterpret_cast<const char*>(e.bytes + 8), 3);
    row += "  ";
    if (e.is_folder())
        row += "DIR";
    else if (e.is_volume())
        row += "VOL";
    else
        row += std::to_string(e.size());
    return row;
}

// Each part ends at its first space, and the dot appears when there is an extension: "README  TXT"
// becomes "README.TXT", and "GAMES" with a blank extension stays "GAMES".
std::string pc_name(const StoredName& name) {
    std::string text;
    for (std::size_t i = 0; i < 8 && name[i] != ' '; ++i) text += static_cast<char>(name[i]);
    if (name[8] != ' ') {
        text += '.';
        for (std::size_t i = 8; i < 11 && name[i] != ' '; ++i) text += static_cast<char>(name[i]);
    }
    return text;
}

std::string stored_text(const StoredName& name) { return std::string(name.begin(), name.end()); }

// Unlike pc_name, this leaves out spaces wherever they stand, so a level stored as "A B" shows as
// "AB". Each level ends with a slash, as in "/GAMES/DISK.1/".
std::string path_line(const Directory& dir) {
    if (dir.depth == 0) return "ROOT";
    std::string path = "/";
    for (const StoredName& level : dir.names) {
        for (std::size_t i = 0; i < 8; ++i)
            if (level[i] != ' ') path += static_cast<char>(level[i]);
        std::string extension;
        for (std::size_t i = 8; i < 11; ++i)
            if (level[i] != ' ') extension += static_cast<char>(level[i]);
        if (!extension.empty()) path += "." + extension;
        path += '/';
    }
    return path;
}

}  // namespace retrodisk::gemdos
