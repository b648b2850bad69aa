// Reads of a drive that bypass the page cache (O_DIRECT), on a descriptor of its
// own beside the one a transfer already holds. Each read reaches the device with
// the size and place asked for, so a read error names the sector that failed and
// not some neighbour in the same cached 4 KiB page, and a read-back shows what the
// device holds, not what the cache still remembers of the write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pc_files.h"

namespace retrodisk::platform {

class DirectReader {
public:
    DirectReader() = default;

    // Opens `path` for reading with O_DIRECT. Where the file system refuses
    // O_DIRECT (EINVAL) the file is opened for ordinary reads and direct() is false.
    static DirectReader open(const std::string& path);

    bool is_open() const { return fd_.get() >= 0; }
    explicit operator bool() const { return is_open(); }
    bool direct() const { return direct_; }
    // The unit of a direct read: the logical block size of a block device, 512 for
    // a file. Offsets and lengths of direct reads are multiples of it.
    std::size_t block_size() const { return block_size_; }

    // Reads `length` bytes at `offset` into `buffer` (4096-aligned, an
    // AlignedBuffer). Returns the bytes read; fewer means end of medium or a read
    // error, and error() then holds the system's error code (0 at the end of the medium). A read
    // that the file system refuses as not direct-capable (EINVAL) is repeated
    // without O_DIRECT, and the reader stays buffered from then on.
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length);
    int error() const { return error_; }

private:
    bool drop_direct();

    OwnedFd fd_;
    bool direct_ = false;
    std::size_t block_size_ = 512;
    int error_ = 0;
};

}  // namespace retrodisk::platform
