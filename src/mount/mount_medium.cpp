/*
 * Turns the selected medium into a Tree that a mount can serve, or into an error text. Both kinds
 * of medium take the same path: read_only_choice settles the access, the disk is opened with it,
 * and the tree takes over the opened disk. Notes gather on the way in the same MountOpen that
 * carries the tree, so a failed open shows as a null tree with a filled error, possibly with notes
 * beside it.
 */
#include "mount/mount_medium.h"

#include <ctime>

#include "mount/gemdos_tree.h"
#include "mount/pelmor_tree.h"
#include "pelmor/geometry_guess.h"
#include "platform/medium_file.h"

namespace retrodisk::mount {
namespace {

// A Pelmor disk's geometry matters only as sectors per cylinder: a product that
// is neither 17 nor 32 sectors per track is kept as one head of P sectors.
std::string guess_geometry(image::ProgramState& state, pelmor::OpenedDisk& disk) {
    // The callback is empty, so nothing is shown while the search runs. Without a result the state
    // keeps its sectors and heads, and the note reports those.
    auto found = pelmor::guess_cylinder_sectors(*disk.medium, disk.table, [](std::uint32_t) {});
    if (!found) return "geometry: not guessed, " + std::to_string(state.sectors_per_track) + " " +
                       std::to_string(state.heads) + " taken";
    pelmor::take_found_geometry(state, *found);
    return "geometry: " + std::to_string(state.sectors_per_track) + " " + std::to_string(state.heads) + " " +
           std::to_string(state.cylinders) + " (guessed)";
}

// A medium the system or the user's rights keep from being written (a
// write-protected card) is mounted read-only, and says so; one that is busy is
// refused, never quietly mounted read-only.
MountOpen read_only_choice(const image::ProgramState& state, const MountChoice& choice) {
    MountOpen result;
    result.read_only = choice.read_only;
    // A mount asked for as read-only skips the probe of the medium, so it adds no note.
    if (choice.read_only) return result;
    const std::string path = image::selected_medium_path(state);
    switch (platform::write_block(path)) {
    case platform::WriteBlock::none: break;
    case platform::WriteBlock::write_protected:
        result.read_only = true;
        result.notes.push_back("the medium is read-only (write-protected): mounted read-only");
        break;
    case platform::WriteBlock::read_only_fs:
        result.read_only = true;
        result.notes.push_back("the medium is read-only (read-only file system): mounted read-only");
        break;
    case platform::WriteBlock::denied:
        result.read_only = true;
        result.notes.push_back("the medium cannot be written: mounted read-only");
        break;
    }
    return result;
}

MountOpen open_pelmor(image::ProgramState& state, const MountChoice& choice,
                      const std::function<void(const std::string&)>& report) {
    MountOpen result = read_only_choice(state, choice);
    pelmor::OpenedDisk disk =
        pelmor::open_pelmor_disk(state, result.read_only ? platform::Access::read : platform::Access::read_write);
    switch (disk.error) {
    case pelmor::OpenedDisk::Error::cannot_open: result.error = "cannot open the medium (in use, or no access)"; return result;
    case pelmor::OpenedDisk::Error::table_unreadable: result.error = "the area table cannot be read"; return result;
    case pelmor::OpenedDisk::Error::none: break;
    }
    // The geometry has to be settled before the tree is made: PelmorTree keeps its own copy of the
    // state, so a later change to state would not reach it. The guess also works on disk, which is
    // moved away in the next step.
    if (!choice.geometry_given) result.notes.push_back(guess_geometry(state, disk));
    result.tree = std::make_unique<PelmorTree>(state, std::move(disk), static_cast<std::int64_t>(std::time(nullptr)),
                                               [report](const pelmor::MessageText& m) { report(m.caption + ": " + m.text); });
    return result;
}

MountOpen open_gemdos(image::ProgramState& state, const MountChoice& choice) {
    MountOpen result = read_only_choice(state, choice);
    std::optional<gemdos::Disk> disk =
        gemdos::open_disk(state, result.read_only ? platform::Access::read : platform::Access::read_write);
    if (!disk) {
        result.error = "cannot open the medium (in use, or no access)";
        return result;
    }
    // Partitions that do not open are named in notes, so when none is left the error comes with
    // the reasons. This has to happen before *disk is moved into the tree.
    std::vector<GemdosTree::Part> parts = open_parts(*disk, result.notes);
    if (parts.empty()) {
        result.error = "no partitions found";
        return result;
    }
    result.tree = std::make_unique<GemdosTree>(std::move(*disk), std::move(parts),
                                               static_cast<std::int64_t>(std::time(nullptr)));
    return result;
}

}  // namespace

// Every type other than medium_pelmor goes to open_gemdos, which takes no report.
MountOpen open_mount_tree(image::ProgramState& state, const MountChoice& choice,
                          const std::function<void(const std::string&)>& report) {
    if (state.medium_type == image::medium_pelmor) return open_pelmor(state, choice, report);
    return open_gemdos(state, choice);
}

}  // namespace retrodisk::mount
