/*
 * Reads, writes and makes PC files through owned descriptors; the entries of a folder are reached
 * relative to its open descriptor, not by path. A file from PcFolder::create_file carries a
 * temporary_ name and its own descriptor of the folder: PcFile::close renames it to its final
 * name, while discard, which the destructor and move assignment run, removes it. An empty
 * temporary_ means there is nothing to rename or remove. Failed opens come back as closed objects,
 * with the reason in error_ where one is known.
 */
#include "platform/pc_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/linux/move_all.h"

namespace retrodisk::platform {

// The member is emptied before the close, so a second reset finds -1 and returns 0, and a number
// the system has since reused is not closed by mistake.
int OwnedFd::reset() {
    int fd = release();
    return fd >= 0 ? ::close(fd) : 0;
}

PcFile PcFile::open_read(const std::string& path) {
    PcFile refused;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        refused.error_ = std::strerror(errno);
        return refused;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refused.error_ = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return refused;
    }
    return PcFile(fd);
}

std::size_t PcFile::read(void* buffer, std::size_t length) {
    auto* p = static_cast<char*>(buffer);
    return move_all(length, [&](std::size_t done, std::size_t remaining) { return ::read(fd_.get(), p + done, remaining); });
}

PcFile PcFile::refused(std::string reason) {
    PcFile file;
    file.error_ = std::move(reason);
    return file;
}

std::size_t PcFile::write(const void* buffer, std::size_t length) {
    const auto* p = static_cast<const char*>(buffer);
    // A write that returns 0 need not set errno, so an old value would otherwise be reported as
    // the reason instead of the full disk.
    errno = 0;
    const std::size_t written =
        move_all(length, [&](std::size_t done, std::size_t remaining) { return ::write(fd_.get(), p + done, remaining); });
    // A write that takes nothing and says nothing is a full disk.
    if (written < length) error_ = errno != 0 ? std::strerror(errno) : std::strerror(ENOSPC);
    return written;
}

std::uint64_t PcFile::size() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::int64_t PcFile::modified_utc() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

bool PcFile::set_modified_utc(std::int64_t seconds) {
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    return ::futimens(fd_.get(), times) == 0;
}

// A moved-from string may keep its text, so the names are exchanged for empty ones: the destructor
// of `other` then has no temporary file to remove.
PcFile::PcFile(PcFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      folder_(std::move(other.folder_)),
      temporary_(std::exchange(other.temporary_, {})),
      name_(std::exchange(other.name_, {})),
      error_(std::exchange(other.error_, {})) {}

PcFile& PcFile::operator=(PcFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::move(other.fd_);
        folder_ = std::move(other.folder_);
        temporary_ = std::exchange(other.temporary_, {});
        name_ = std::exchange(other.name_, {});
        error_ = std::exchange(other.error_, {});
    }
    return *this;
}

bool PcFile::close() {
    // The descriptor is closed before the rename because a failed write may show only here, and
    // the old file must then stay. Either way temporary_ ends empty, so the destructor removes
    // nothing.
    bool ok = fd_.reset() == 0;
    if (!ok) error_ = std::strerror(errno);
    if (temporary_.empty()) return ok;
    if (ok) ok = ::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name_.c_str()) == 0;
    if (!ok) {
        error_ = std::strerror(errno);
        ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    }
    temporary_.clear();
    folder_.reset();
    return ok;
}

void PcFile::discard() {
    fd_.reset();
    if (temporary_.empty()) return;
    ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    temporary_.clear();
    folder_.reset();
}

PcFolder PcFolder::refused(std::string reason) {
    PcFolder folder;
    folder.error_ = std::move(reason);
    return folder;
}

PcFolder PcFolder::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? refused(std::strerror(errno)) : PcFolder(fd);
}

PcFile PcFolder::create_file(const std::string& name) const {
    if (fd_.get() < 0 || !plain_file_name(name)) return {};
    struct stat existing {};
    if (::fstatat(fd_.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) return {};
    // Hidden beside its final name, on the same file system, so the rename is atomic.
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name that is taken, and only EEXIST leads to the next number: for A.TXT in
    // process 1234, .A.TXT.1234.0.part, then .A.TXT.1234.1.part.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".part";
        fd = ::openat(fd_.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return PcFile::refused(std::strerror(errno));
    }
    if (fd < 0) return PcFile::refused(std::strerror(EEXIST));
    PcFile file(fd);
    // A duplicate, so that the file can still be renamed or removed after this PcFolder is gone.
    file.folder_ = OwnedFd(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    file.temporary_ = temporary;
    file.name_ = name;
    if (file.folder_.get() < 0) {
        const int error = errno;
        ::unlinkat(fd_.get(), temporary.c_str(), 0);
        file.temporary_.clear();
        return PcFile::refused(std::strerror(error));
    }
    return file;
}

bool PcFolder::has_entry(const std::string& name) const {
    struct stat st {};
    return fd_.get() >= 0 && plain_file_name(name) &&
           ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

PcFolder PcFolder::enter(const std::string& name) const {
    if (fd_.get() < 0 || !plain_file_name(name)) return {};
    ::mkdirat(fd_.get(), name.c_str(), 0755);  // an existing folder is used as it is
    // The result of mkdirat is not looked at: a folder that is neither there nor made fails here,
    // and so does a symbolic link of that name.
    int fd = ::openat(fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? refused(std::strerror(errno)) : PcFolder(fd);
}

bool plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The system calls get c_str(), which ends at the first NUL, so such a name would reach them
    // shortened.
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::int64_t current_time_utc() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string current_directory() {
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

}  // namespace retrodisk::platform
