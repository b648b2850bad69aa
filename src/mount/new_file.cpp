/*
 * Keeps files that are being written in the mount as PC files in a private temporary folder and
 * hands each one to a Tree when it is finished. NewFiles::create makes the file and lists it under
 * its key, the methods of NewFile work on its descriptor, and store passes it on, deletes it and
 * takes it off the list. The size is tracked beside the descriptor, because store_file is given
 * it.
 */
#include "mount/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "gemdos/add.h"

namespace retrodisk::mount {

std::string join_path(const Path& path) {
    std::string text;
    for (const auto& name : path) text += (text.empty() ? "" : "/") + name;
    return text;
}

long NewFile::read(std::uint64_t offset, std::size_t length, char* out) {
    const ssize_t n = ::pread(fd.get(), out, length, static_cast<off_t>(offset));
    return n < 0 ? -errno : static_cast<long>(n);
}

// A short pwrite is continued from where it stopped, and an interrupted one is repeated. A result
// of 0 becomes -EIO, since the loop might otherwise never end.
long NewFile::write(std::uint64_t offset, std::size_t length, const char* in) {
    std::size_t moved = 0;
    while (moved < length) {
        const ssize_t n = ::pwrite(fd.get(), in + moved, length - moved, static_cast<off_t>(offset + moved));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? -errno : -EIO;
        moved += static_cast<std::size_t>(n);
    }
    // Only a write past the end makes the file larger: 100 bytes at offset 50 turn a size of 120
    // into 150, but leave 200 as it is.
    if (offset + length > size) size = offset + length;
    changed = true;
    return static_cast<long>(moved);
}

int NewFile::truncate(std::uint64_t length) {
    if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0) return -errno;
    size = length;
    changed = true;
    return 0;
}

NewFiles::NewFiles() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "retrodisk-mount-XXXXXX").string();
    if (error) pattern = "/tmp/retrodisk-mount-XXXXXX";
    // mkdtemp fills in the X's inside pattern itself. On failure folder_ stays empty, which
    // ready() and the destructor test.
    if (::mkdtemp(pattern.data())) folder_ = pattern;
}

NewFiles::~NewFiles() {
    if (folder_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

std::shared_ptr<NewFile> NewFiles::find(const std::string& key) const {
    auto it = files_.find(key);
    return it == files_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<NewFile>> NewFiles::in_folder(const std::string& folder) const {
    const Path parent = split_path(folder);
    std::vector<std::shared_ptr<NewFile>> found;
    for (const auto& [key, file] : files_) {
        // One name more than the parent means a direct child; files in deeper folders are left
        // out.
        if (file->path.size() == parent.size() + 1 && std::equal(parent.begin(), parent.end(), file->path.begin()))
            found.push_back(file);
    }
    return found;
}

bool NewFiles::holds_below(const std::string& folder) const {
    // The closing slash keeps "A/GAMES/X" from counting as below "A/GAME".
    const std::string prefix = gemdos::upper_case(folder) + "/";
    for (const auto& entry : files_)
        if (gemdos::upper_case(entry.first).rfind(prefix, 0) == 0) return true;
    return false;
}

std::shared_ptr<NewFile> NewFiles::create(const std::string& key, const Path& path, std::int64_t time) {
    if (path.empty()) return nullptr;
    // A folder of its own, so that the file carries its own name (the import
    // and the FAT add take the name from the file).
    const std::string folder = folder_ + "/" + std::to_string(++made_);
    if (::mkdir(folder.c_str(), 0700) != 0) return nullptr;
    auto file = std::make_shared<NewFile>();
    file->key = key;
    file->path = path;
    file->temp_path = folder + "/" + path.back();
    file->fd = platform::OwnedFd(::open(file->temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    file->time = time;
    if (file->fd.get() < 0) {
        ::rmdir(folder.c_str());
        return nullptr;
    }
    files_[key] = file;
    return file;
}

int NewFiles::store(NewFile& file, Tree& tree) {
    if (file.done) return 0;
    // Set before the steps that can fail, so a second call does nothing and returns 0.
    file.done = true;
    int result = 0;
    const struct timespec times[2] = {{static_cast<time_t>(file.time), 0}, {static_cast<time_t>(file.time), 0}};
    if (::futimens(file.fd.get(), times) != 0) result = -errno;
    if (result == 0) result = tree.store_file(file.path, WrittenFile{file.temp_path, file.size, file.time});
    // The flush runs even after a refusal, but the first error is the one returned.
    const int flushed = tree.flush();
    if (result == 0) result = flushed;
    ::unlink(file.temp_path.c_str());
    ::rmdir(std::filesystem::path(file.temp_path).parent_path().c_str());
    file.fd.reset();
    const std::string key = file.key;  // the map may hold the last reference to file
    files_.erase(key);
    return result;
}

void NewFiles::store_all(Tree& tree) {
    while (!files_.empty()) {
        // store erases the entry, so each round takes the new first one; this copy of the pointer
        // keeps the file alive until store returns.
        const std::shared_ptr<NewFile> file = files_.begin()->second;
        store(*file, tree);
    }
}

}  // namespace retrodisk::mount
