#include "platform/medium_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/drive_use.h"
#include "platform/elevation.h"
#include "platform/file_identity.h"
#include "platform/linux/move_all.h"

namespace retrodisk::platform {

MediumFile::~MediumFile() { close(); }

MediumFile::MediumFile(MediumFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      backing_fd_(std::exchange(other.backing_fd_, -1)),
      error_(std::exchange(other.error_, OpenError::none)) {}

MediumFile& MediumFile::operator=(MediumFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        backing_fd_ = std::exchange(other.backing_fd_, -1);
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
        case EPERM: return OpenError::denied;
        case EROFS: return OpenError::read_only;
        case EBUSY: return OpenError::busy;
        default: return OpenError::other;
    }
}

// A block device the kernel marks read-only (a card's write-protect switch,
// losetup -r, blockdev --setro).
bool block_device_read_only(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int read_only = 0;
    const bool marked = ::ioctl(fd, BLKROGET, &read_only) == 0 && read_only != 0;
    ::close(fd);
    return marked;
}

// Takes the lock of the file behind a loop device as the device's own was
// taken: the file and the device over it are one medium. -1 with `refused` set
// when another program holds it; -1 alone when there is no such file to lock.
int lock_backing_file(const std::string& device, bool writes, bool& refused) {
    refused = false;
    const std::string backing = loop_backing_file(device);
    if (backing.empty()) return -1;
    const int fd = ::open(backing.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;  // gone or unreadable: the device's own lock stands alone
    if (::flock(fd, (writes ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        refused = true;
        return -1;
    }
    return fd;
}

// The pid that /proc/locks names for a lock on the file with this device and inode.
std::string holder_of(dev_t device, ino_t inode) {
    std::ifstream locks("/proc/locks");
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", ::major(device), ::minor(device),
                  static_cast<unsigned long long>(inode));
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, file;
        if (!(fields >> number >> kind)) continue;
        if (kind == "->") continue;  // a waiter, not the holder
        if (!(fields >> advisory >> mode >> pid >> file) || file != wanted || pid == "-1") continue;
        if (std::to_string(::getpid()) == pid) continue;
        // The lock outlives a taker that handed its descriptor on: a pid with no
        // process behind it names no one.
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        if (std::getline(comm, name) && !name.empty()) return name + ", process " + pid;
    }
    return {};
}

}  // namespace

WriteBlock write_block(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return WriteBlock::none;
    if (S_ISBLK(st.st_mode) && block_device_read_only(path)) return WriteBlock::write_protected;
    if (::access(path.c_str(), W_OK) == 0) return WriteBlock::none;
    return errno == EROFS ? WriteBlock::read_only_fs : WriteBlock::denied;
}

std::string lock_holder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::string holder = holder_of(st.st_dev, st.st_ino);
    if (holder.empty()) {
        const std::string backing = loop_backing_file(path);
        struct stat backing_st {};
        if (!backing.empty() && ::stat(backing.c_str(), &backing_st) == 0)
            holder = holder_of(backing_st.st_dev, backing_st.st_ino);
    }
    return holder;
}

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
        // A write-protected card refuses the writer whoever asks: no elevation for it.
        if (writes && block_device && (error == EACCES || error == EROFS) && block_device_read_only(path))
            return failed(OpenError::read_only);
        if ((error == EACCES || error == EPERM) && block_device && drive_elevation())
            fd = open_drive_elevated(path, writes);
        if (fd < 0) return failed(open_error_of(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        return failed(OpenError::not_a_medium);
    }
    // Kernels open a read-only block device for writing and fail every write:
    // refused here, before anything is written.
    int marked_read_only = 0;
    if (writes && S_ISBLK(st.st_mode) && ::ioctl(fd, BLKROGET, &marked_read_only) == 0 && marked_read_only != 0) {
        ::close(fd);
        return failed(OpenError::read_only);
    }
    // Readers share with readers but wait for no writer: a busy medium is refused.
    if (::flock(fd, (writes ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return failed(OpenError::locked);
    }
    bool refused = false;
    const int backing_fd = S_ISBLK(st.st_mode) ? lock_backing_file(path, writes, refused) : -1;
    if (refused) {
        ::close(fd);
        return failed(OpenError::locked);
    }
    return MediumFile(fd, backing_fd);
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
    if (backing_fd_ >= 0) {
        ::close(backing_fd_);
        backing_fd_ = -1;
    }
}

}  // namespace retrodisk::platform
