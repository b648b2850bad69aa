#include "platform/medium_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/drive_use.h"
#include "platform/elevation.h"
#include "platform/linux/move_all.h"

namespace retrodisk::platform {

MediumFile::~MediumFile() { close(); }

MediumFile::MediumFile(MediumFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, OpenError::none)) {}

MediumFile& MediumFile::operator=(MediumFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::exchange(other.error_, OpenError::none);
    }
    return *this;
}

MediumFile MediumFile::failed(OpenError error) {
    MediumFile file;
    file.error_ = error;
    return file;
}

namespace {

OpenError open_error_of(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV: return OpenError::missing;
        case EACCES:
        case EPERM:
        case EROFS: return OpenError::denied;
        case EBUSY: return OpenError::busy;
        default: return OpenError::other;
    }
}

}  // namespace

MediumFile MediumFile::open_existing(const std::string& path, Access access) {
    if (path.empty()) return failed(OpenError::missing);
    const bool writes = access == Access::write || access == Access::read_write;
    struct stat named {};
    const bool block_device = ::stat(path.c_str(), &named) == 0 && S_ISBLK(named.st_mode);
    if (writes && block_device && drive_use(path).holds_system) return failed(OpenError::system_disk);
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::read: flags |= O_RDONLY; break;
        case Access::write: flags |= O_WRONLY; break;
        case Access::read_write: flags |= O_RDWR; break;
    }
    // On a block device O_EXCL fails with EBUSY while the kernel holds it
    // (a mounted file system or swap on the disk or a partition).
    if (writes && block_device) flags |= O_EXCL;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && block_device && drive_elevation())
            fd = open_drive_elevated(path, writes);
        if (fd < 0) return failed(open_error_of(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        return failed(OpenError::not_a_medium);
    }
    // Readers share with readers but wait for no writer: a busy medium is refused.
    if (::flock(fd, (writes ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return failed(OpenError::locked);
    }
    return MediumFile(fd);
}

MediumFile MediumFile::create(const std::string& path) {
    if (path.empty()) return failed(OpenError::missing);
    // Read and write: a transfer may read back what it wrote (verify). Locked
    // before it is emptied: a file another copy of this program still reads or
    // writes keeps its bytes, and a second writer is refused.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return failed(open_error_of(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return failed(OpenError::locked);
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(open_error_of(error));
    }
    return MediumFile(fd);
}

std::size_t MediumFile::read_at(std::uint64_t offset, void* buffer, std::size_t length) {
    if (fd_ < 0) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    return move_all(length, [&](std::size_t done, std::size_t remaining) {
        return ::pread(fd_, out + done, remaining, static_cast<off_t>(offset + done));
    });
}

std::size_t MediumFile::write_at(std::uint64_t offset, const void* buffer, std::size_t length) {
    if (fd_ < 0) return 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    return move_all(length, [&](std::size_t done, std::size_t remaining) {
        return ::pwrite(fd_, in + done, remaining, static_cast<off_t>(offset + done));
    });
}

bool MediumFile::extend_with_zeros(std::uint64_t new_size) {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto old_size = static_cast<std::uint64_t>(st.st_size);
    if (new_size <= old_size) return new_size == old_size;
    int result;
    do {
        result = ::fallocate(fd_, 0, static_cast<off_t>(old_size), static_cast<off_t>(new_size - old_size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

std::int64_t MediumFile::size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    if (S_ISBLK(st.st_mode)) {
        std::uint64_t bytes = 0;
        if (::ioctl(fd_, BLKGETSIZE64, &bytes) != 0) return -1;
        return static_cast<std::int64_t>(bytes);
    }
    return st.st_size;
}

bool MediumFile::is_block_device() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISBLK(st.st_mode);
}

bool MediumFile::flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void MediumFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace retrodisk::platform
