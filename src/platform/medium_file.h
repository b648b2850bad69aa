// A drive or file opened for sector access: positioned 64-bit reads and writes
// that report how many bytes really moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace retrodisk::platform {

// Every open takes an advisory lock (flock) that other copies of this program
// honour: readers share theirs, a writer holds its lock alone.
enum class Access {
    read,       // read; others may read, no one may write
    write,      // write; no one else may read or write
    read_write  // read and write; no one else may read or write
};

// Why a drive or file could not be opened.
enum class OpenError {
    none,
    missing,       // no such file or device
    denied,        // the user may not open it
    busy,          // a block device held by the system (mounted, swap) or another program
    system_disk,   // a write to the disk that holds the running system: refused unopened
    not_a_medium,  // neither a regular file nor a block device
    locked,        // another program of ours reads or writes it
    read_only,     // the system lets it be read but never written (a write-protected card, a read-only file system)
    other
};

// Why a drive or file that can be read could not be opened for writing, as far
// as the system tells without opening it so.
enum class WriteBlock {
    none,
    write_protected,  // a block device the kernel marks read-only (BLKROGET)
    read_only_fs,     // a file on a read-only file system
    denied,           // the user may not write it
};
WriteBlock write_block(const std::string& path);

// The program that holds the advisory lock of `path` (or of the file behind a
// loop device), as "retrodisk-cli, process 1234"; empty when the system does not say.
std::string lock_holder(const std::string& path);

class MediumFile {
public:
    MediumFile() = default;
    ~MediumFile();
    MediumFile(const MediumFile&) = delete;
    MediumFile& operator=(const MediumFile&) = delete;
    MediumFile(MediumFile&& other) noexcept;
    MediumFile& operator=(MediumFile&& other) noexcept;

    // Opens an existing file or device. Writers take an exclusive advisory lock
    // so that two programs never write one medium at once; a loop device takes
    // the lock of the file behind it too, so that the file and the device over
    // it are one medium; a block device is
    // opened for writing only when nothing holds it (O_EXCL), and never when it
    // holds the running system. When the user may not open a block device and
    // drive elevation is on, the system is asked for it (platform/elevation.h).
    static MediumFile open_existing(const std::string& path, Access access);
    // Creates (or truncates) a regular file for writing and reading back, holding
    // the exclusive lock before it truncates: a file another writer holds is refused unchanged.
    static MediumFile create(const std::string& path);

    bool is_open() const { return fd_ >= 0; }
    explicit operator bool() const { return is_open(); }
    // Why the open failed (none when open).
    OpenError open_error() const { return error_; }

    // Bytes transferred; fewer than asked means end of medium or an error.
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length);
    std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length);
    // Grows a regular file to `new_size` bytes of allocated zeros without writing
    // them; false when the file system cannot (the caller then writes zeros).
    bool extend_with_zeros(std::uint64_t new_size);
    // Size in bytes (block devices ask the kernel); -1 when unknown.
    std::int64_t size() const;
    bool is_block_device() const;
    // The open descriptor, for calls this class does not wrap (cache advice, sparse writes).
    int descriptor() const { return fd_; }
    bool flush();
    void close();

private:
    explicit MediumFile(int fd, int backing_fd = -1) : fd_(fd), backing_fd_(backing_fd) {}
    static MediumFile failed(OpenError error);
    int fd_ = -1;
    int backing_fd_ = -1;  // the file behind a loop device, open for its lock
    OpenError error_ = OpenError::none;
};

}  // namespace retrodisk::platform
