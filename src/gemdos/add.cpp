/*
 * Adds PC files and new folders to a FAT volume, working on two images in memory: the volume's FAT
 * and the directory buffer that the caller has loaded. add_files runs add_one for each source;
 * add_one and new_folder then take the same path: check the name and find a slot, reserve a chain
 * in the FAT image, write its clusters, and hand the entry to commit_entry. A failure before
 * commit_entry is undone by clearing the chain in memory. After that point the chain stays
 * reserved, and count_usage runs at the end of either operation.
 */
#include "gemdos/add.h"

#include <cctype>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "image/byte_order.h"
#include "platform/pc_files.h"

namespace retrodisk::gemdos {
namespace {

constexpr std::uint32_t run_bytes = 1 << 20;  // data moves in transfers of at most this
constexpr std::uint32_t new_folder_bytes = 16384;

// Builds a whole directory entry: name at 0, attributes at 11, time at 22, date at 24, first
// cluster at 26, size at 28. Clearing it first leaves bytes 12 to 21 zero instead of undefined.
void fill_entry(std::uint8_t* e, const StoredName& name, std::uint8_t attributes, DosStamp stamp,
                std::uint32_t first_cluster, std::uint32_t size) {
    std::memset(e, 0, entry_size);
    std::copy(name.begin(), name.end(), e);
    e[11] = attributes;
    put_le16(e + 22, stamp.time);
    put_le16(e + 24, stamp.date);
    put_le16(e + 26, first_cluster);
    put_le32(e + 28, size);
}

// First entry compared or taken: after "." and ".." in a folder.
std::uint32_t first_slot(const Directory& dir) { return dir.depth == 0 ? 0 : 2 * entry_size; }

// End of the scan for names and slots. Taking the smaller of the two sizes keeps the scan inside
// the buffer even if the directory claims more than is held.
std::uint32_t slot_bound(const Directory& dir, const VolumeGeometry& g) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(dir.held_bytes(g), dir.buffer.size()));
}

// A chain of `count` clusters, first-fit and ascending, linked in the FAT image;
// empty (and the FAT as it was) when there are not enough free clusters.
std::vector<std::uint32_t> allocate_chain(FatVolume& volume, std::uint32_t count) {
    // A count of 0 gives an empty chain too, which looks like a failure; the callers therefore ask
    // for at least one cluster.
    std::vector<std::uint32_t> chain;
    std::optional<std::uint32_t> c = first_free_cluster(volume);
    while (chain.size() < count && c) {
        // The previous cluster is linked to the new one, which is then marked as the end, so the
        // chain is terminated after each step. With 5, 6 and 9 free and a count of 3, the result
        // is 5 to 6 to 9 to end.
        if (!chain.empty()) set_fat_entry(volume, chain.back(), static_cast<std::uint16_t>(*c));
        mark_end_of_chain(volume, *c);
        chain.push_back(*c);
        if (chain.size() < count) c = next_free_cluster(volume, *c);
    }
    if (chain.size() < count) {
        // These clusters were free before the loop, so writing 0 restores their former state.
        for (std::uint32_t n : chain) set_fat_entry(volume, n, 0);
        chain.clear();
    }
    return chain;
}

// Changes the FAT image alone, which is enough as long as the FATs have not been written.
// free_clusters needs no correction, because add_one lowers it after the copy has succeeded.
void release_chain(FatVolume& volume, const std::vector<std::uint32_t>& chain) {
    for (std::uint32_t n : chain) set_fat_entry(volume, n, 0);
}

// Clusters of `chain` from index `from` that follow each other on the volume, at most `limit`.
std::uint32_t run_length(const std::vector<std::uint32_t>& chain, std::size_t from, std::uint32_t limit) {
    // Starts at 1 for the cluster at `from`, which must exist. For the chain 5, 6, 9 the result is
    // 2 from index 0 and 1 from index 2.
    std::uint32_t n = 1;
    while (n < limit && from + n < chain.size() && chain[from + n] == chain[from + n - 1] + 1) ++n;
    return n;
}

// Copies the file run by run, so that neighbouring clusters go out in one write. With clusters of
// 2048 bytes, 3000 bytes in clusters 5 and 6 make one run: 3000 bytes are read, 1096 zeros added
// and 4096 bytes written. An empty chain skips the loop and returns done.
AddResult copy_file_data(FatVolume& volume, platform::PcFile& file, std::uint64_t length,
                         const std::vector<std::uint32_t>& chain) {
    const auto& g = volume.geometry;
    const std::uint32_t cluster_bytes = g.cluster_bytes();
    // At least 1, because the division gives 0 for clusters larger than run_bytes.
    const std::uint32_t run_limit = std::max<std::uint32_t>(1, run_bytes / cluster_bytes);
    // No run is longer than the chain: a small file needs no megabyte of buffer.
    const std::size_t buffer_clusters = std::min<std::size_t>(run_limit, chain.size());
    std::vector<std::uint8_t> buffer(buffer_clusters * cluster_bytes);
    std::uint64_t remaining = length;
    for (std::size_t i = 0; i < chain.size();) {
        const std::uint32_t run = run_length(chain, i, run_limit);
        const std::size_t span = static_cast<std::size_t>(run) * cluster_bytes;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, span));
        // The length was taken when the file was opened, so a file that has shrunk since then ends
        // as read_failed instead of being stored short.
        if (file.read(buffer.data(), n) != n) return AddResult::read_failed;
        // Clears the rest of the last cluster, which would otherwise carry bytes of the previous
        // run onto the medium.
        std::memset(buffer.data() + n, 0, span - n);
        if (!write_volume_sectors(volume, g.cluster_sector(chain[i]), run * g.sectors_per_cluster, buffer.data()))
            return AddResult::write_failed;
        remaining -= n;
        i += run;
    }
    return AddResult::done;
}

// The refusals down to the slot search come before any change to the FAT image, so those returns
// need no cleanup.
AddResult add_one(FatVolume& volume, Directory& dir, const PcSource& source, const AddOptions& options,
                  AddReport& report) {
    const auto& g = volume.geometry;
    const std::string name_part = std::filesystem::path(source.path).filename().string();
    report.file_started(name_part);
    const ShortName short_form = short_name(name_part);
    if (!short_form.valid) return AddResult::no_short_name;
    const StoredName& name = short_form.stored;
    report.file_started(stored_text(name));

    platform::PcFile file = platform::PcFile::open_read(source.path);
    if (!file) {
        report.open_failed(source, file.error());
        return AddResult::open_failed;
    }
    const DosStamp stamp = unix_to_dos(options.use_file_time ? file.modified_utc() : options.now);
    const std::uint64_t length = file.size();
    // Rounds up to whole clusters: with 2048-byte clusters, 3000 bytes need 2, 2048 need 1 and 0
    // need none.
    const std::uint64_t need = (length + g.cluster_bytes() - 1) / g.cluster_bytes();
    // The entry's size field has 32 bits, so a longer file is refused as no_place however much is
    // free. This also makes the later casts of length and need lossless.
    if (length > UINT32_MAX || volume.free_clusters < need) return AddResult::no_place;
    if (dir.cut) return AddResult::directory_cut;
    if (!name_is_free(dir, g, name)) return AddResult::name_exists;
    auto slot = find_free_slot(dir, g);
    if (!slot) return AddResult::directory_full;

    // An empty file records cluster 0 and takes none.
    std::vector<std::uint32_t> chain;
    if (need > 0) {
        chain = allocate_chain(volume, static_cast<std::uint32_t>(need));
        // Still possible after the check above if free_clusters and the FAT image disagree.
        if (chain.empty()) return AddResult::no_place;
    }
    AddResult copied = copy_file_data(volume, file, length, chain);
    if (copied != AddResult::done) {
        release_chain(volume, chain);  // nothing of the FAT went out yet
        return copied;
    }
    // Lowered before the commit, because the clusters remain allocated even if it fails, and the
    // next file's space check relies on this number.
    volume.free_clusters -= static_cast<std::uint32_t>(need);
    std::uint8_t entry[entry_size];
    fill_entry(entry, name, 0, stamp, chain.empty() ? 0 : chain.front(), static_cast<std::uint32_t>(length));
    if (!commit_entry(volume, dir, *slot, entry)) return AddResult::write_failed;
    report.file_stored(source, name);
    return AddResult::done;
}

}  // namespace

std::string upper_case(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool name_is_free(const Directory& dir, const VolumeGeometry& g, const StoredName& name) {
    const std::uint32_t bound = slot_bound(dir, g);
    for (std::uint32_t offset = first_slot(dir); offset + entry_size <= bound; offset += entry_size)
        if (std::equal(name.begin(), name.end(), dir.buffer.begin() + offset)) return false;
    return true;
}

// An unused entry is returned at once; a deleted one is remembered as a fallback while the search
// goes on. In a root with the slots used, deleted, used, unused, the result is offset 96, not 32.
// Empty when neither kind is found.
std::optional<std::uint32_t> find_free_slot(const Directory& dir, const VolumeGeometry& g) {
    const std::uint32_t bound = slot_bound(dir, g);
    std::optional<std::uint32_t> deleted;
    for (std::uint32_t offset = first_slot(dir); offset + entry_size <= bound; offset += entry_size) {
        const std::uint8_t first = dir.buffer[offset];
        if (first == entry_unused) return offset;
        if (first == entry_deleted && !deleted) deleted = offset;
    }
    return deleted;
}

// Writes from the directory buffer, so a change has to be made there first. The root is written in
// cluster-sized pieces too: with 2 sectors of 512 bytes per cluster, slot 2080 lies in piece 2,
// which is root sectors 4 and 5.
bool write_directory_slot(FatVolume& volume, const Directory& dir, std::uint32_t slot, bool whole_root) {
    const auto& g = volume.geometry;
    if (dir.depth == 0) {
        if (whole_root) return write_volume_sectors(volume, g.root_dir_start, g.root_dir_sectors, dir.buffer.data());
        const std::uint32_t i = slot / g.cluster_bytes();
        const std::uint32_t first = i * g.sectors_per_cluster;
        if (first >= g.root_dir_sectors) return false;
        // The root need not be a multiple of the cluster size: with 7 root sectors and 2 per
        // cluster, the last piece is one sector.
        const std::uint32_t count = std::min(g.sectors_per_cluster, g.root_dir_sectors - first);
        return write_volume_sectors(volume, g.root_dir_start + first, count,
                                    dir.buffer.data() + static_cast<std::size_t>(first) * g.sector_size);
    }
    // The buffer holds the folder's clusters in chain order, so the same index finds both the
    // bytes and the sector they came from. A slot beyond the loaded clusters is refused.
    const std::uint32_t i = slot / g.cluster_bytes();
    if (i >= dir.cluster_sectors.size()) return false;
    return write_volume_sectors(volume, dir.cluster_sectors[i], g.sectors_per_cluster,
                                dir.buffer.data() + static_cast<std::size_t>(i) * g.cluster_bytes());
}

bool store_entry(FatVolume& volume, Directory& dir, std::uint32_t slot, const std::uint8_t* entry, bool whole_root) {
    std::uint8_t old[entry_size];
    std::memcpy(old, dir.buffer.data() + slot, entry_size);
    std::memcpy(dir.buffer.data() + slot, entry, entry_size);
    if (write_directory_slot(volume, dir, slot, whole_root)) return true;
    std::memcpy(dir.buffer.data() + slot, old, entry_size);
    // The result is ignored, since the caller is told of the failure either way.
    write_directory_slot(volume, dir, slot, whole_root);
    return false;
}

// The && chain stops at the first stage that fails, so the entry is not written unless the FATs
// and both barriers succeeded.
bool commit_entry(FatVolume& volume, Directory& dir, std::uint32_t slot, const std::uint8_t* entry) {
    // No barrier after the entry: what follows (the next file's data, in free
    // clusters) may reach the medium in any order with it, and the next barrier
    // or the operation's final store takes it along.
    return store_barrier(volume) && write_fats(volume) && store_barrier(volume) &&
           store_entry(volume, dir, slot, entry, false);
}

AddResult folder_name(const std::string& text, StoredName& name) {
    if (text.empty()) return AddResult::empty_name;
    // find_first_not_of returns npos for a text of nothing but spaces, which also passes the
    // comparison with 8.
    if (text.size() >= 8 && text.find_first_not_of(' ') >= 8) return AddResult::all_spaces;
    if (std::any_of(text.begin(), text.end(), forbidden_name_character)) return AddResult::forbidden_character;
    // Without a dot, min turns npos into the length, so "ABCDEFGHI" is refused. "ABCDEFGH.X" has
    // its dot at index 8 and passes; "ABCDEFGHI.X" has it at 9 and does not.
    if (text.size() > 8 && std::min(text.rfind('.'), text.size()) > 8) return AddResult::no_dot;
    const ShortName made = short_name(text);
    if (!made.valid) return AddResult::no_short_name;
    name = made.stored;
    return AddResult::done;
}

AddResult new_folder(FatVolume& volume, Directory& dir, const std::string& text, std::int64_t now) {
    const auto& g = volume.geometry;
    StoredName name;
    if (AddResult refused = folder_name(text, name); refused != AddResult::done) return refused;
    if (volume.free_clusters == 0) return AddResult::partition_full;
    if (dir.cut) return AddResult::directory_cut;
    if (!name_is_free(dir, g, name)) return AddResult::name_exists;
    auto slot = find_free_slot(dir, g);
    if (!slot) return AddResult::directory_full;

    // A folder gets 16384 bytes where possible: 16 clusters of 1024 bytes, or a single cluster
    // when one is larger than that.
    const std::uint32_t wanted = std::max<std::uint32_t>(1, new_folder_bytes / g.cluster_bytes());
    std::vector<std::uint32_t> chain;
    // Asks for one cluster less after each failure, so a nearly full volume still gets a shorter
    // folder. A failed attempt leaves the FAT image unchanged for the next one.
    for (std::uint32_t n = wanted; n >= 1 && chain.empty(); --n) chain = allocate_chain(volume, n);
    if (chain.empty()) return AddResult::partition_full;

    // The folder's clusters first ("." and ".." in the first, the rest zero),
    // then the FATs, then its entry.
    const DosStamp stamp = unix_to_dos(now);
    std::vector<std::uint8_t> cluster(g.cluster_bytes(), 0);
    StoredName dot, dotdot;
    dot.fill(' ');
    dotdot.fill(' ');
    dot[0] = '.';
    dotdot[0] = dotdot[1] = '.';
    fill_entry(cluster.data(), dot, attribute_folder, stamp, chain.front(), 0);
    // The parent's first cluster is 0 when the parent is the root, as load_root_directory sets it.
    fill_entry(cluster.data() + entry_size, dotdot, attribute_folder, DosStamp{}, dir.first_cluster, 0);
    bool written = write_volume_sectors(volume, g.cluster_sector(chain.front()), g.sectors_per_cluster, cluster.data());
    // The remaining clusters are written as zeros, since old data in them would be read as
    // directory entries.
    std::fill(cluster.begin(), cluster.end(), 0);
    for (std::size_t i = 1; i < chain.size() && written; ++i)
        written = write_volume_sectors(volume, g.cluster_sector(chain[i]), g.sectors_per_cluster, cluster.data());
    if (!written) {
        release_chain(volume, chain);
        return AddResult::write_failed;
    }
    std::uint8_t entry[entry_size];
    fill_entry(entry, name, attribute_folder, stamp, chain.front(), 0);
    const bool committed = commit_entry(volume, dir, *slot, entry);
    // Runs after a failed commit too, because the chain is still marked as used then.
    count_usage(volume);
    return committed ? AddResult::done : AddResult::write_failed;
}

// Refusals that concern one file, such as its name or size, let the batch go on: after no_place a
// smaller file may still fit. A full or cut directory would refuse the following files as well.
bool ends_batch(AddResult why) {
    switch (why) {
        case AddResult::open_failed:
        case AddResult::read_failed:
        case AddResult::directory_full:
        case AddResult::directory_cut:
        case AddResult::write_failed: return true;
        default: return false;
    }
}

AddResult add_files(FatVolume& volume, Directory& dir, const std::vector<PcSource>& sources,
                    const AddOptions& options, AddReport& report) {
    AddResult end = AddResult::done;
    for (const PcSource& source : sources) {
        if (report.stop_requested()) {
            end = AddResult::stopped;
            break;
        }
        AddResult result = add_one(volume, dir, source, options, report);
        if (result == AddResult::done) continue;
        report.refused(result, source);
        if (ends_batch(result)) break;
    }
    // Reached after a stop or an ended batch too, so the files stored until then are counted.
    count_usage(volume);
    return end;
}

}  // namespace retrodisk::gemdos
