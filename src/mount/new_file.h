// Files made in the mount while they are written: each one is a file of the
// same name in a private temporary folder, stored on the medium (and removed
// here) when it is first closed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mount/tree.h"
#include "platform/pc_files.h"

namespace retrodisk::mount {

struct NewFile {
    std::string key;  // the path as the kernel names it
    Path path;
    std::string temp_path;
    platform::OwnedFd fd;
    std::uint64_t size = 0;
    std::int64_t time = 0;
    int opens = 0;
    bool changed = false;  // written or truncated since it was made
    bool done = false;     // stored, or refused: it left the list

    // Bytes moved, or a negative errno.
    long read(std::uint64_t offset, std::size_t length, char* out);
    long write(std::uint64_t offset, std::size_t length, const char* in);
    int truncate(std::uint64_t length);
};

class NewFiles {
public:
    NewFiles();
    ~NewFiles();
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    // False when the temporary folder could not be made.
    bool ready() const { return !folder_.empty(); }

    std::shared_ptr<NewFile> find(const std::string& key) const;
    // The files being written whose folder the kernel names `folder`.
    std::vector<std::shared_ptr<NewFile>> in_folder(const std::string& folder) const;
    // A file being written lies somewhere below `folder` (names compared in any case).
    bool holds_below(const std::string& folder) const;
    // Nothing when its temporary file cannot be made.
    std::shared_ptr<NewFile> create(const std::string& key, const Path& path, std::int64_t time);

    // Stores the file through the tree and waits for the medium; the file
    // leaves the list whether it was stored or refused.
    int store(NewFile& file, Tree& tree);
    void store_all(Tree& tree);

private:
    std::string folder_;
    std::map<std::string, std::shared_ptr<NewFile>> files_;
    std::uint64_t made_ = 0;
};

// {"A", "x.bin"} -> "A/x.bin"
std::string join_path(const Path& path);

}  // namespace retrodisk::mount
