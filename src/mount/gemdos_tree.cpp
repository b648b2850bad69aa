/*
 * Presents the FAT partitions of a disk as one folder tree and answers path requests with 0 or a
 * negative errno. The first name of a path picks the partition, and the names after it are walked
 * from that partition's root. The walk leaves the folder loaded as the volume's current directory,
 * and the lookups and changes that follow work on that directory, so the walk has to come first.
 * Each partition remembers which path it has loaded, which saves the walk when the next request is
 * for the same folder; a failed change forgets it. Changes are not flushed here until flush is
 * called.
 */
#include "mount/gemdos_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "gemdos/add.h"
#include "gemdos/dos_time.h"

namespace retrodisk::mount {
namespace {


bool same_text(const std::string& a, const std::string& b) { return gemdos::upper_case(a) == gemdos::upper_case(b); }

// The volume label: the first live entry with the label bit that is no long-name piece.
std::string volume_label(const gemdos::Volume& volume) {
    for (const gemdos::Entry& e : gemdos::directory_entries(volume, gemdos::ListingRule::root)) {
        // A long-name piece has attributes 0x0F, which include the label bit 0x08, so is_volume
        // alone would let it through.
        if (!e.is_volume() || e.attributes == 0x0F) continue;
        std::string label = gemdos::stored_text(e.stored);
        // Cuts the padding: "GAMES   " becomes "GAMES". For a label of spaces only,
        // find_last_not_of gives npos, which wraps to 0 when 1 is added, and the whole label goes.
        label.erase(label.find_last_not_of(' ') + 1);
        for (char& c : label) {
            // The label becomes part of a folder name in the mount, where a slash would split the
            // path.
            if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
        }
        return label;
    }
    return {};
}

// Reads a file's clusters as the kernel asks for its bytes.
class GemdosFile final : public OpenFile {
public:
    // Holds a reference to the volume, which must outlive the open file. The cluster list is fixed
    // here and is not read from the FAT again.
    GemdosFile(gemdos::FatVolume& volume, std::vector<std::uint32_t> clusters, std::uint32_t size)
        : volume_(volume), clusters_(std::move(clusters)), size_(size) {}

    std::uint64_t size() const override { return size_; }

    long read(std::uint64_t offset, std::size_t length, char* out) override {
        if (offset >= size_) return 0;
        // Cuts the request at the end of the file, so the slack after it in the last cluster is
        // never handed out: 500 bytes asked at 900 of a 1000-byte file become 100.
        length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
        const auto& g = volume_.geometry;
        const std::uint64_t cluster_bytes = g.cluster_bytes();
        std::size_t done = 0;
        while (done < length) {
            const std::uint64_t at = offset + done;
            // Example: clusters of 1024 bytes, chain 10, 11, 12, 20, 21, and 3000 bytes asked at
            // 1500. The first pass starts at index 1 and joins 11 and 12, skips 476 bytes and
            // copies 1572. The second starts at index 3, joins 20 and 21, skips nothing and copies
            // the remaining 1428.
            std::size_t i = static_cast<std::size_t>(at / cluster_bytes);
            if (i >= clusters_.size()) return -EIO;  // the chain ends before the size says
            // Clusters that follow each other on the volume move in one transfer.
            const std::size_t last = static_cast<std::size_t>((offset + length - 1) / cluster_bytes);
            std::size_t run = 1;
            while (i + run <= last && i + run < clusters_.size() && clusters_[i + run] == clusters_[i] + run) ++run;
            buffer_.resize(run * cluster_bytes);
            if (!gemdos::read_volume_sectors(volume_, g.cluster_sector(clusters_[i]),
                                             static_cast<std::uint32_t>(run * g.sectors_per_cluster), buffer_.data()))
                return -EIO;
            // Only a first pass can start inside a cluster. Later ones start on a cluster
            // boundary, and skip is 0.
            const std::size_t skip = static_cast<std::size_t>(at - i * cluster_bytes);
            const std::size_t n = std::min(length - done, buffer_.size() - skip);
            std::memcpy(out + done, buffer_.data() + skip, n);
            done += n;
        }
        return static_cast<long>(done);
    }

private:
    gemdos::FatVolume& volume_;
    std::vector<std::uint32_t> clusters_;
    std::uint32_t size_;
    std::vector<std::uint8_t> buffer_;
};

// Turns the outcome of an add into what the system call reports: a name that cannot be stored is
// EINVAL, lack of room in the partition or the directory is ENOSPC, a failed transfer is EIO.
int add_errno(gemdos::AddResult result) {
    using gemdos::AddResult;
    switch (result) {
    case AddResult::done: return 0;
    case AddResult::empty_name:
    case AddResult::all_spaces:
    case AddResult::no_dot:
    case AddResult::forbidden_character:
    case AddResult::no_short_name: return -EINVAL;
    case AddResult::stopped: return -EINTR;
    case AddResult::name_exists: return -EEXIST;
    case AddResult::partition_full:
    case AddResult::no_place:
    case AddResult::directory_full:
    case AddResult::directory_cut: return -ENOSPC;
    case AddResult::open_failed:
    case AddResult::read_failed:
    case AddResult::write_failed: return -EIO;
    }
    // Reached only by a value outside the enum; it counts as a failure, not as done.
    return -EIO;
}

int remove_errno(gemdos::RemoveResult result) {
    switch (result) {
    case gemdos::RemoveResult::done: return 0;
    case gemdos::RemoveResult::not_found: return -ENOENT;
    case gemdos::RemoveResult::not_empty: return -ENOTEMPTY;
    case gemdos::RemoveResult::unreadable:
    case gemdos::RemoveResult::write_failed: return -EIO;
    }
    return -EIO;
}

int rename_errno(gemdos::RenameResult result) {
    using gemdos::RenameResult;
    switch (result) {
    case RenameResult::done: return 0;
    case RenameResult::not_found: return -ENOENT;
    case RenameResult::bad_name:
    case RenameResult::into_itself: return -EINVAL;
    case RenameResult::name_exists: return -EEXIST;
    case RenameResult::directory_full:
    case RenameResult::directory_cut: return -ENOSPC;
    case RenameResult::unreadable:
    case RenameResult::write_failed: return -EIO;
    }
    return -EIO;
}

// The 8.3 name a new file gets from the name it was given in the mount: the one
// adding it as a PC file gives it. A name that starts with a dot is a PC's
// hidden file, which programs make and then look for by that very name: refused.
std::optional<gemdos::StoredName> new_file_name(const std::string& text) {
    const gemdos::ShortName name = gemdos::short_name(text);
    if (!name.valid || text.front() == '.') return std::nullopt;
    return name.stored;
}

// The 8.3 name of a new folder: New folder's rule, and the name must read back
// as given (any case), since the system looks the folder up by it at once.
std::optional<gemdos::StoredName> new_folder_name(const std::string& text) {
    gemdos::StoredName name;
    if (!gemdos::short_name(text).exact || gemdos::folder_name(gemdos::upper_case(text), name) != gemdos::AddResult::done)
        return std::nullopt;
    return name;
}

// The refusal of the one file an add was given.
struct AddRefusal final : gemdos::AddReport {
    // Stays at done unless the add calls refused, so store_file can tell a refusal from the
    // overall result.
    gemdos::AddResult why = gemdos::AddResult::done;
    void file_started(const std::string&) override {}
    void refused(gemdos::AddResult result, const gemdos::PcSource&) override { why = result; }
};

}  // namespace

// An empty result means the entry has no place in the mount. Listing and lookup both go by it, so
// a name that is not listed cannot be reached by path either. "." and ".." are left out because
// the mount supplies its own.
std::string shown_name(const gemdos::Entry& entry) {
    const std::string name = entry.pc_name();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
    return name;
}

std::vector<GemdosTree::Part> open_parts(gemdos::Disk& disk, std::vector<std::string>& skipped) {
    std::vector<GemdosTree::Part> parts;
    if (!gemdos::read_partition_list(disk)) {
        skipped.push_back("sector 0 cannot be read");
        return parts;
    }
    // k stays the partition's number even when others are skipped: with partition 1 unreadable,
    // the folders are "0 GAMES" and "2", not "0 GAMES" and "1".
    for (int k = 0; k < static_cast<int>(disk.partitions.size()); ++k) {
        gemdos::VolumeOpen opened = gemdos::open_partition_volume(disk, k);
        if (!opened.volume) {
            skipped.push_back("partition " + std::to_string(k) + " not shown: " +
                              gemdos::volume_error_text(opened.error, opened.geometry));
            continue;
        }
        // The label has to be read before the volume is moved into the list on the next line.
        const std::string label = volume_label(*opened.volume);
        parts.push_back({std::to_string(k) + (label.empty() ? "" : " " + label), std::move(*opened.volume), {}});
    }
    return parts;
}

GemdosTree::GemdosTree(gemdos::Disk disk, std::vector<Part> parts, std::int64_t mount_time)
    : disk_(std::move(disk)), parts_(std::move(parts)), mount_time_(mount_time) {}

GemdosTree::Part* GemdosTree::part_of(const std::string& folder) {
    for (Part& part : parts_) {
        // The whole name, or its number alone
        if (same_text(part.folder, folder) || part.folder.substr(0, part.folder.find(' ')) == folder) return &part;
    }
    return nullptr;
}

// Makes the folder named by the path, without the partition, the volume's current directory. The
// walk always begins at a freshly loaded root, and each enter_folder moves the place where the
// next find_entry looks.
int GemdosTree::go_to(Part& part, const Path& names) {
    // This comparison minds case, unlike the lookup of partitions: another spelling of the same
    // folder costs a new walk but gives no wrong answer.
    if (part.current == names) return 0;
    // No name in a path can hold a slash, so this value matches no request. If the walk stops
    // halfway, the next call cannot mistake the folder it stopped in for the one it wants.
    part.current = {"/"};  // unknown until the walk succeeds
    gemdos::Directory root;
    if (!gemdos::load_root_directory(part.volume.fat, root)) return -EIO;
    part.volume.current = std::move(root);
    for (const std::string& name : names) {
        std::optional<gemdos::Entry> entry = gemdos::find_entry(part.volume, name);
        if (!entry || shown_name(*entry).empty()) return -ENOENT;
        if (!entry->is_folder()) return -ENOTDIR;
        switch (gemdos::enter_folder(part.volume, *entry)) {
        case gemdos::Move::done: break;
        case gemdos::Move::too_deep: return -ELOOP;
        default: return -EIO;
        }
    }
    part.current = names;
    return 0;
}

// Looks up the entry a path ends in: {"0 GAMES", "AUTO", "X.PRG"} goes to {"AUTO"} and searches
// there for "X.PRG". The top and the partitions have no directory entry, hence ENOENT for short
// paths. On success the parent is the current directory, as the deletes and the rename need it.
int GemdosTree::find(const Path& path, Part*& part, gemdos::Entry& entry) {
    if (path.size() < 2) return -ENOENT;
    part = part_of(path[0]);
    if (!part) return -ENOENT;
    if (int e = go_to(*part, Path(path.begin() + 1, path.end() - 1)); e < 0) return e;
    std::optional<gemdos::Entry> found = gemdos::find_entry(part->volume, path.back());
    if (!found || shown_name(*found).empty()) return -ENOENT;
    entry = *found;
    return 0;
}

// Like find, but stops at the folder that holds the last name, which need not exist yet.
int GemdosTree::parent_of(const Path& path, Part*& part) {
    if (path.size() < 2) return -EPERM;  // the top holds the partitions only
    part = part_of(path[0]);
    if (!part) return -ENOENT;
    return go_to(*part, Path(path.begin() + 1, path.end() - 1));
}

int GemdosTree::stat(const Path& path, Node& node) {
    // The answer for the top and the partitions, which have no stamp of their own; the lines below
    // replace it for a real entry.
    node = Node{true, 0, mount_time_};
    if (path.empty()) return 0;
    if (path.size() == 1) return part_of(path[0]) ? 0 : -ENOENT;
    Part* part = nullptr;
    gemdos::Entry entry;
    if (int e = find(path, part, entry); e < 0) return e;
    node.folder = entry.is_folder();
    node.size = node.folder ? 0 : entry.size;
    node.time = gemdos::dos_to_unix(entry.stamp);
    return 0;
}

int GemdosTree::list(const Path& folder, std::vector<Listed>& entries) {
    entries.clear();
    if (folder.empty()) {
        for (const Part& part : parts_) entries.push_back({part.folder, Node{true, 0, mount_time_}});
        return 0;
    }
    Part* part = part_of(folder[0]);
    if (!part) return -ENOENT;
    if (int e = go_to(*part, Path(folder.begin() + 1, folder.end())); e < 0) return e;
    for (const gemdos::Entry& e : gemdos::directory_entries(part->volume, gemdos::ListingRule::every)) {
        const std::string name = shown_name(e);
        if (e.is_volume() || name.empty()) continue;  // the label and long-name pieces
        entries.push_back({name, Node{e.is_folder(), e.is_folder() ? 0 : e.size, gemdos::dos_to_unix(e.stamp)}});
    }
    return 0;
}

int GemdosTree::open(const Path& path, std::unique_ptr<OpenFile>& file) {
    // Neither the top nor a partition can be opened as a file: EISDIR if it exists, ENOENT if not.
    if (path.size() < 2) return path.empty() || part_of(path[0]) ? -EISDIR : -ENOENT;
    Part* part = nullptr;
    gemdos::Entry entry;
    if (int e = find(path, part, entry); e < 0) return e;
    if (entry.is_folder()) return -EISDIR;
    const auto& g = part->volume.fat.geometry;
    // Rounds up: 2500 bytes in clusters of 1024 need 3, and an empty file needs 0.
    const std::uint64_t needed = (std::uint64_t{entry.size} + g.cluster_bytes() - 1) / g.cluster_bytes();
    std::vector<std::uint32_t> clusters;
    // The count needed bounds the walk, so a chain that loops back on itself still ends. A chain
    // that is too short is no error here: the file opens, and read gives EIO once it comes to the
    // missing part.
    for (gemdos::ChainWalk walk(part->volume.fat, entry.first_cluster);
         clusters.size() < needed && !walk.ended() && !walk.broken(); walk.advance()) {
        clusters.push_back(walk.cluster());
    }
    file = std::make_unique<GemdosFile>(part->volume.fat, std::move(clusters), entry.size);
    return 0;
}

// Also leaves the parent as the current directory, which store_file relies on.
int GemdosTree::check_new_file(const Path& path) {
    Part* part = nullptr;
    if (int e = parent_of(path, part); e < 0) return e;
    const std::optional<gemdos::StoredName> name = new_file_name(path.back());
    if (!name) return -EINVAL;
    // Looks for the 8.3 name and not the one given, since two different long names can come down
    // to the same short one.
    if (gemdos::find_entry(part->volume, gemdos::pc_name(*name))) return -EEXIST;
    return 0;
}

int GemdosTree::store_file(const Path& path, const WrittenFile& written) {
    if (int e = check_new_file(path); e < 0) return e;
    // The check above has found this partition already, so the pointer is not null.
    Part& part = *part_of(path[0]);
    AddRefusal refusal;
    gemdos::AddOptions options;
    options.use_file_time = true;  // the written file carries the time the mount gave it
    const gemdos::AddResult result =
        gemdos::add_pc_files(part.volume, {gemdos::PcSource{written.path, path.back()}}, options, refusal);
    // The reason given for the file itself goes before the overall result, so the caller gets the
    // more exact errno.
    const int e = add_errno(refusal.why != gemdos::AddResult::done ? refusal.why : result);
    if (e < 0) part.current = {"/"};  // read the folder again before it is used
    return e;
}

int GemdosTree::remove_file(const Path& path) {
    // A partition is reported as a folder here; find would answer ENOENT for it.
    if (path.size() == 1 && part_of(path[0])) return -EISDIR;
    Part* part = nullptr;
    gemdos::Entry entry;
    if (int e = find(path, part, entry); e < 0) return e;
    if (entry.is_folder()) return -EISDIR;
    const int e = remove_errno(gemdos::delete_entry(part->volume, entry));
    if (e < 0) part->current = {"/"};
    return e;
}

int GemdosTree::make_folder(const Path& path) {
    if (path.size() == 1) return part_of(path[0]) ? -EEXIST : -EPERM;
    Part* part = nullptr;
    if (int e = parent_of(path, part); e < 0) return e;
    // Atari and DOS names are capitals: the new folder gets its name in capitals.
    const std::string name = gemdos::upper_case(path.back());
    // Only the check matters here; gemdos::make_folder gets the text and not the stored name.
    if (!new_folder_name(name)) return -EINVAL;
    if (gemdos::find_entry(part->volume, name)) return -EEXIST;
    const int e = add_errno(gemdos::make_folder(part->volume, name, static_cast<std::int64_t>(std::time(nullptr))));
    if (e < 0) part->current = {"/"};
    return e;
}

int GemdosTree::remove_folder(const Path& path) {
    if (path.size() == 1) return part_of(path[0]) ? -EPERM : -ENOENT;
    Part* part = nullptr;
    gemdos::Entry entry;
    if (int e = find(path, part, entry); e < 0) return e;
    if (!entry.is_folder()) return -ENOTDIR;
    // A folder that still holds something comes back as not_empty, which becomes ENOTEMPTY.
    const int e = remove_errno(gemdos::delete_entry(part->volume, entry));
    if (e < 0) part->current = {"/"};
    return e;
}

int GemdosTree::rename(const Path& from, const Path& to) {
    if (from.size() < 2) return from.size() == 1 && part_of(from[0]) ? -EPERM : -ENOENT;
    if (to.size() < 2) return -EPERM;  // the top holds the partitions only
    Part* part = part_of(from[0]);
    if (!part) return -ENOENT;
    // EXDEV tells programs such as mv to copy the file and delete the original instead.
    if (part != part_of(to[0])) return part_of(to[0]) ? -EXDEV : -ENOENT;
    // The target folder first, held aside; then the source folder becomes the current one.
    if (int e = go_to(*part, Path(to.begin() + 1, to.end() - 1)); e < 0) return e;
    // A copy is needed, because find below may load the source folder over the current directory.
    gemdos::Directory target = part->volume.current;
    gemdos::Entry entry;
    if (int e = find(from, part, entry); e < 0) return e;
    // The name a new file or folder of that name would get.
    const std::optional<gemdos::StoredName> name =
        entry.is_folder() ? new_folder_name(to.back()) : new_file_name(to.back());
    if (!name) return -EINVAL;
    // When both names are in one folder, as in A.TXT to B.TXT, the loaded directory itself is
    // passed and not the copy, so the old and the new entry are handled in a single Directory
    // object. The first cluster tells whether the folders are the same.
    gemdos::Directory& into =
        target.first_cluster == part->volume.current.first_cluster ? part->volume.current : target;
    const int e = rename_errno(gemdos::rename_entry(part->volume, entry, into, *name));
    if (e < 0) part->current = {"/"};  // read the folders again before they are used
    return e;
}

int GemdosTree::space(const Path& path, Space& space) {
    space = Space{};
    if (path.empty()) {
        // Partitions may differ in cluster size, so the total is counted in units of 512 bytes:
        // 1000 clusters of 1024 bytes add 2000 units.
        space.unit_bytes = 512;
        for (const Part& part : parts_) {
            const auto& fat = part.volume.fat;
            const std::uint64_t per_cluster = fat.geometry.cluster_bytes() / 512;
            space.units += std::uint64_t{fat.geometry.cluster_count} * per_cluster;
            space.free_units += std::uint64_t{fat.free_clusters} * per_cluster;
        }
        return 0;
    }
    // Anything below a partition gets that partition's figures, and the rest of the path is not
    // looked up.
    Part* part = part_of(path[0]);
    if (!part) return -ENOENT;
    space.unit_bytes = part->volume.fat.geometry.cluster_bytes();
    space.units = part->volume.fat.geometry.cluster_count;
    space.free_units = part->volume.fat.free_clusters;
    return 0;
}

// The partitions share one medium, so this covers changes in all of them.
int GemdosTree::flush() { return disk_.medium->flush() ? 0 : -EIO; }

}  // namespace retrodisk::mount
