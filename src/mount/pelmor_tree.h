// A Pelmor disk as folders: one per area, named by its letter or digit, each
// holding its files in the form an export gives them (.bin, .z80, .tap). A file
// copied in is imported when it is closed, into the area its name begins with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/program_state.h"
#include "mount/tree.h"
#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_export.h"
#include "pelmor/pelmor_import.h"

namespace retrodisk::mount {

class PelmorTree final : public Tree {
public:
    // disk: opened by open_pelmor_disk with the state's geometry; messages of the
    // import and erase go to report.
    PelmorTree(const image::ProgramState& state, pelmor::OpenedDisk disk, std::int64_t mount_time,
               std::function<void(const pelmor::MessageText&)> report);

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

    // One file of an area's folder.
    struct AreaFile {
        std::string name;  // its export name, unique in the folder
        std::size_t slot = 0;
        pelmor::CatalogueEntry entry;
        pelmor::ExportKind kind = pelmor::ExportKind::bin;
    };

private:
    pelmor::Disk disk() { return {*opened_.medium, state_, opened_.table}; }
    // The files of an area; -EIO when its catalogue cannot be read.
    int area_files(int area, std::vector<AreaFile>& files);
    int find_file(const Path& path, int& area, AreaFile& file);

    image::ProgramState state_;
    pelmor::OpenedDisk opened_;
    pelmor::Catalogue catalogue_;
    std::int64_t mount_time_;
    std::function<void(const pelmor::MessageText&)> report_;
    std::string headerless_stem_ = "hl";
    std::string rename_stem_ = "re";
    std::uint8_t headerless_counter_ = 0;
    std::uint8_t rename_counter_ = 0;
};

// The area a folder name stands for (a letter in either case, or a digit); -1 for none.
int area_of_folder(const std::string& name);

}  // namespace retrodisk::mount
