// What a mounted medium shows as folders and files, whatever its filing system:
// the file system of the mount asks a tree by path and gets values, or a
// negative errno that says why not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace retrodisk::mount {

// The names below the mount's top folder, outermost first; empty for the top.
using Path = std::vector<std::string>;

// "/A/GAME.tap" -> {"A", "GAME.tap"}
Path split_path(const std::string& text);

struct Node {
    bool folder = false;
    std::uint64_t size = 0;
    std::int64_t time = 0;  // last write, seconds since 1970
};

struct Listed {
    std::string name;
    Node node;
};

struct Space {
    std::uint64_t unit_bytes = 512;
    std::uint64_t units = 0;
    std::uint64_t free_units = 0;
};

// A new file as written in the mount: a file of the same name in a private
// temporary folder, with its last-write time set.
struct WrittenFile {
    std::string path;
    std::uint64_t size = 0;
    std::int64_t time = 0;
};

// A file opened for reading.
class OpenFile {
public:
    virtual ~OpenFile() = default;
    virtual std::uint64_t size() const = 0;
    // Bytes copied into out (0 at or past the end), or a negative errno.
    virtual long read(std::uint64_t offset, std::size_t length, char* out) = 0;
};

// A file whose bytes are all in memory.
class MemoryFile final : public OpenFile {
public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    long read(std::uint64_t offset, std::size_t length, char* out) override;

private:
    std::vector<std::uint8_t> bytes_;
};

// Every operation answers 0 (or a count) on success and a negative errno
// otherwise: -ENOENT nothing there, -EEXIST a name taken, -EINVAL a name the
// format cannot hold, -ENOSPC no room, -EIO a sector that failed, -EPERM an
// operation the format does not offer.
class Tree {
public:
    virtual ~Tree() = default;
    virtual int stat(const Path& path, Node& node) = 0;
    virtual int list(const Path& folder, std::vector<Listed>& entries) = 0;
    virtual int open(const Path& path, std::unique_ptr<OpenFile>& file) = 0;
    // May a new file of this name be made here? Checked when it is created.
    virtual int check_new_file(const Path& path) = 0;
    // Stores a new file, written since it was created.
    virtual int store_file(const Path& path, const WrittenFile& file) = 0;
    virtual int remove_file(const Path& path) = 0;
    virtual int make_folder(const Path& path) = 0;
    virtual int remove_folder(const Path& path) = 0;
    // Gives the file or folder `from` the name and place `to`; never replaces
    // what `to` names (-EEXIST), -EXDEV between volumes.
    virtual int rename(const Path& from, const Path& to) = 0;
    virtual int space(const Path& path, Space& space) = 0;
    // Waits until everything written is stored on the medium; -EIO when it was not.
    virtual int flush() = 0;
};

}  // namespace retrodisk::mount
