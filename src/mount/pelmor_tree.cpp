/*
 * Answers the file operations of a mount on a Pelmor disk whose areas appear as one-character
 * folders. A file's path has exactly two names, area and file; find_file resolves it by building
 * the area's listing with area_files, so stat, open and remove_file go by the same names that list
 * shows. catalogue_ is one buffer shared by the operations and overwritten by each area read, and
 * remove_file relies on it still holding the area that find_file read. New files go through the PC
 * import, whose summary import_errno turns into an errno.
 */
#include "mount/pelmor_tree.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "pelmor/pelmor_erase.h"

namespace retrodisk::mount {

int area_of_folder(const std::string& name) {
    if (name.size() != 1) return -1;
    const char c = name[0];
    // Small letters are raised first: 'b' becomes 'b' - 'a' + 'A' = 'B'. Other characters go to
    // area_index as they are.
    return pelmor::area_index(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

namespace {

// The summary is nested: stop tells which step ended the import, and conversion or store is looked
// at only for the stop it belongs to. A value outside the cases ends at the last -EIO.
int import_errno(const pelmor::ImportSummary& summary) {
    using Stop = pelmor::ImportSummary::Stop;
    switch (summary.stop) {
    case Stop::none: return 0;
    case Stop::skipped:
    case Stop::empty: return -EINVAL;
    case Stop::unreadable: return -EIO;
    case Stop::conversion:
        switch (summary.conversion) {
        case pelmor::ConvertError::z80_too_long:
        case pelmor::ConvertError::bin_too_long:
        case pelmor::ConvertError::tap_too_long: return -EFBIG;
        default: return -EINVAL;
        }
    case Stop::store:
        switch (summary.store) {
        case pelmor::StoreResult::stored: return 0;
        case pelmor::StoreResult::no_place:
        case pelmor::StoreResult::no_catalogue_place: return -ENOSPC;
        case pelmor::StoreResult::name_exists: return -EEXIST;
        case pelmor::StoreResult::catalogue_unread:
        case pelmor::StoreResult::write_failed: return -EIO;
        }
    }
    return -EIO;
}

}  // namespace

PelmorTree::PelmorTree(const image::ProgramState& state, pelmor::OpenedDisk disk, std::int64_t mount_time,
                       std::function<void(const pelmor::MessageText&)> report)
    : state_(state), opened_(std::move(disk)), mount_time_(mount_time), report_(std::move(report)) {}

int PelmorTree::area_files(int area, std::vector<AreaFile>& files) {
    files.clear();
    if (!pelmor::read_catalogue(disk(), area, catalogue_)) return -EIO;
    std::set<std::string> taken;
    const std::size_t used = catalogue_.used_slots();
    // Slots whose offset reaches the end of the catalogue are left out, even when the count of
    // used slots says there are more.
    for (std::size_t slot = 0; slot < used && pelmor::slot_offset(catalogue_.sector_size, slot) < catalogue_.end();
         ++slot) {
        AreaFile file;
        file.slot = slot;
        file.entry = pelmor::catalogue_entry(catalogue_.slot(slot));
        file.kind = pelmor::export_kind(file.entry, false);
        const char* extension = pelmor::export_extension(file.kind);
        file.name = pelmor::export_file_name(file.entry, extension);
        // Names that read the same on the PC (characters it cannot hold become
        // "_") are told apart by their slot.
        if (taken.count(file.name)) {
            // The last four characters are the extension with its dot, so the slot number goes
            // before it: a second "GAME.tap" in slot 7 becomes "GAME~7.tap".
            file.name = file.name.substr(0, file.name.size() - 4) + "~" + std::to_string(slot) + extension;
        }
        taken.insert(file.name);
        files.push_back(std::move(file));
    }
    return 0;
}

// On success catalogue_ holds the catalogue of this area, and file.slot counts in it. A path that
// is not exactly an area and a file name gives -ENOENT.
int PelmorTree::find_file(const Path& path, int& area, AreaFile& file) {
    if (path.size() != 2) return -ENOENT;
    area = area_of_folder(path[0]);
    if (area < 0) return -ENOENT;
    std::vector<AreaFile> files;
    if (int e = area_files(area, files); e < 0) return e;
    // Pelmor names tell small from capital letters: they are matched exactly.
    auto it = std::find_if(files.begin(), files.end(), [&](const AreaFile& f) { return f.name == path[1]; });
    if (it == files.end()) return -ENOENT;
    file = *it;
    return 0;
}

int PelmorTree::stat(const Path& path, Node& node) {
    node = Node{};
    node.time = mount_time_;
    // Folders are answered without reading the disk, so an area whose catalogue cannot be read
    // still shows as a folder.
    if (path.empty() || (path.size() == 1 && area_of_folder(path[0]) >= 0)) {
        node.folder = true;
        return 0;
    }
    int area = 0;
    AreaFile file;
    if (int e = find_file(path, area, file); e < 0) return e;
    node.size = pelmor::export_size(file.entry, file.kind);
    return 0;
}

int PelmorTree::list(const Path& folder, std::vector<Listed>& entries) {
    entries.clear();
    if (folder.empty()) {
        for (int area = 0; area < pelmor::area_count; ++area) {
            entries.push_back({std::string(1, pelmor::area_letter(area)), Node{true, 0, mount_time_}});
        }
        return 0;
    }
    const int area = folder.size() == 1 ? area_of_folder(folder[0]) : -1;
    // Two names under a valid area are taken for a file, hence -ENOTDIR, without looking the file
    // up.
    if (area < 0) return folder.size() == 2 && area_of_folder(folder[0]) >= 0 ? -ENOTDIR : -ENOENT;
    std::vector<AreaFile> files;
    if (int e = area_files(area, files); e < 0) return e;
    for (const AreaFile& f : files) {
        entries.push_back({f.name, Node{false, pelmor::export_size(f.entry, f.kind), mount_time_}});
    }
    return 0;
}

int PelmorTree::open(const Path& path, std::unique_ptr<OpenFile>& file) {
    int area = 0;
    AreaFile found;
    // Folders have to be told apart before find_file, which would answer -ENOENT for them.
    if (path.size() < 2) return path.empty() || area_of_folder(path[0]) >= 0 ? -EISDIR : -ENOENT;
    if (int e = find_file(path, area, found); e < 0) return e;
    std::vector<std::uint8_t> bytes;
    // The whole file is exported into memory here, so reads through the opened file need no
    // further disk access.
    if (!pelmor::export_bytes(disk(), area, found.entry, found.kind, bytes)) return -EIO;
    file = std::make_unique<MemoryFile>(std::move(bytes));
    return 0;
}

int PelmorTree::check_new_file(const Path& path) {
    // In the top folder or an area's folder; the import picks the area itself.
    if (path.empty() || path.size() > 2) return path.empty() ? -EEXIST : -ENOENT;
    if (path.size() == 2 && area_of_folder(path[0]) < 0) return -ENOENT;
    // A single name that is an area's, such as "A", is already taken by that folder.
    if (path.size() == 1 && area_of_folder(path[0]) >= 0) return -EEXIST;
    // A name whose kind the import does not know would be skipped without a trace.
    return pelmor::pc_file_kind(path.back()) == pelmor::PcFileKind::skipped ? -EINVAL : 0;
}

int PelmorTree::store_file(const Path& path, const WrittenFile& written) {
    if (int e = check_new_file(path); e < 0) return e;
    pelmor::ImportNaming naming{headerless_stem_, rename_stem_, headerless_counter_, rename_counter_};
    pelmor::ImportEvents events{[](const std::string&) {}, report_, [](const std::string&) {}};
    // The import reads the file by its path. written.size and written.time are not passed on, and
    // stat shows the mount's time for every file.
    return import_errno(pelmor::import_pc_file_summary(disk(), catalogue_, written.path, naming, events));
}

int PelmorTree::remove_file(const Path& path) {
    int area = 0;
    AreaFile file;
    if (path.size() == 1 && area_of_folder(path[0]) >= 0) return -EISDIR;
    if (int e = find_file(path, area, file); e < 0) return e;
    // erase_file gets catalogue_ as find_file has just filled it for this area. Reading another
    // area in between would make file.slot count in the wrong catalogue.
    const pelmor::EraseOutcome outcome = pelmor::erase_file(disk(), catalogue_, area, file.slot);
    switch (outcome.result) {
    case pelmor::EraseResult::erased: return 0;
    case pelmor::EraseResult::not_last:
        // Files lie one after another: only the last of an area can go.
        report_(pelmor::not_last_file_message(outcome.name));
        return -EPERM;
    case pelmor::EraseResult::outside: return -ENOENT;
    case pelmor::EraseResult::catalogue_unread:
    case pelmor::EraseResult::write_failed: return -EIO;
    }
    return -EIO;
}

// The 36 areas are fixed by the disk's layout.
int PelmorTree::make_folder(const Path& path) {
    return path.size() == 1 && area_of_folder(path[0]) >= 0 ? -EEXIST : -EPERM;
}

int PelmorTree::remove_folder(const Path& path) {
    return path.size() == 1 && area_of_folder(path[0]) >= 0 ? -EPERM : -ENOENT;
}

// A file's name and area come from its contents (the tape header's name), so
// nothing is renamed; an area's folder is fixed too.
int PelmorTree::rename(const Path& from, const Path&) {
    if (from.size() == 1) return area_of_folder(from[0]) >= 0 ? -EPERM : -ENOENT;
    int area = 0;
    AreaFile file;
    // The lookup only serves the answer: a missing file gives -ENOENT, an existing one -EPERM.
    if (int e = find_file(from, area, file); e < 0) return e;
    return -EPERM;
}

int PelmorTree::space(const Path& path, Space& space) {
    space = Space{};
    space.unit_bytes = pelmor::unit_size(state_);
    // Here -1 stands for the whole disk. Only the first name counts, so the path of a file gives
    // the figures of its area.
    const int only = path.empty() ? -1 : area_of_folder(path[0]);
    if (!path.empty() && only < 0) return -ENOENT;
    for (int area = 0; area < pelmor::area_count; ++area) {
        if (only >= 0 && area != only) continue;
        if (!pelmor::read_catalogue(disk(), area, catalogue_)) {
            if (only >= 0) return -EIO;
            continue;  // the whole disk's figures leave out what cannot be read
        }
        const pelmor::CatalogueHeader h = pelmor::catalogue_header(catalogue_.header());
        space.units += h.area_units;
        // The units from first_free_unit on are free: 100 units with the first free one at 30 give
        // 70. A first free unit at or past the area's end gives 0, not a difference below zero.
        space.free_units += h.area_units > h.first_free_unit ? h.area_units - h.first_free_unit : 0u;
    }
    return 0;
}

int PelmorTree::flush() { return opened_.medium->flush() ? 0 : -EIO; }

}  // namespace retrodisk::mount
