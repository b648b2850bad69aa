// The GemDos, FAT16 and BigDOS partitions of a medium as folders: "0", "1", ...
// followed by the volume label when there is one, each holding its volume's
// folders and files with their 8.3 names and stored times. New files and
// folders get the 8.3 names that adding a PC file or a new folder makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gemdos/disk.h"
#include "gemdos/volume.h"
#include "mount/tree.h"

namespace retrodisk::mount {

class GemdosTree final : public Tree {
public:
    struct Part {
        std::string folder;  // "0", "1 GAMES"
        gemdos::Volume volume;
        Path current;  // the folder the volume's current directory stands for
    };

    GemdosTree(gemdos::Disk disk, std::vector<Part> parts, std::int64_t mount_time);

    int stat(const Path& path, Node& node) override;
    int list(const Path& folder, std::vector<Listed>& entries) override;
    int open(const Path& path, std::unique_ptr<OpenFile>& file) override;
    int check_new_file(const Path& path) override;
    int store_file(const Path& path, const WrittenFile& file) override;
    int remove_file(const Path& path) override;
    int make_folder(const Path& path) override;
    int remove_folder(const Path& path) override;
    int rename(const Path& from, const Path& to) override;
    int space(const Path& path, Space& space) override;
    int flush() override;

private:
    Part* part_of(const std::string& folder);
    // Makes the part's current directory the folder of `names` (below its top).
    int go_to(Part& part, const Path& names);
    // The entry `path` names, with the part's current directory on its folder.
    int find(const Path& path, Part*& part, gemdos::Entry& entry);
    // The part and the current directory for a new entry at `path`.
    int parent_of(const Path& path, Part*& part);

    gemdos::Disk disk_;
    std::vector<Part> parts_;
    std::int64_t mount_time_;
};

// The partitions of the disk whose volumes open, with their folder names; the
// others are named in `skipped` with the reason.
std::vector<GemdosTree::Part> open_parts(gemdos::Disk& disk, std::vector<std::string>& skipped);

// The name a FAT name becomes in the mount; empty for one no folder can show.
std::string shown_name(const gemdos::Entry& entry);

}  // namespace retrodisk::mount
