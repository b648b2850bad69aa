#include "image/sparse_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/move_all.h"

namespace retrodisk::image {

bool all_zero(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Check a short head, then compare the buffer with itself shifted by the
    // head's length: memcmp runs vectorised over the rest.
    constexpr std::size_t head = 16;
    if (length <= head) {
        for (std::size_t i = 0; i < length; ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
    for (std::size_t i = 0; i < head; ++i)
        if (bytes[i] != 0) return false;
    return std::memcmp(bytes, bytes + head, length - head) == 0;
}

SparseWriter::SparseWriter(int fd) : fd_(fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) initial_size_ = static_cast<std::uint64_t>(st.st_size);
    else initial_size_ = UINT64_MAX;  // a device or unknown: every zero is written
}

std::size_t SparseWriter::write_at(std::uint64_t offset, const void* data, std::size_t length) {
    if (offset >= initial_size_ && all_zero(data, length)) return length;
    const auto* bytes = static_cast<const char*>(data);
    return platform::move_all(length, [&](std::size_t done, std::size_t remaining) {
        return ::pwrite(fd_, bytes + done, remaining, static_cast<off_t>(offset + done));
    });
}

bool SparseWriter::finish(std::uint64_t size) {
    if (initial_size_ == UINT64_MAX) return true;  // a device keeps its size
    int result;
    do {
        result = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace retrodisk::image
