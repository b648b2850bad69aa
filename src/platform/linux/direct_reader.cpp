/*
 * Reads a file or device at given offsets, past the page cache where the file system allows it.
 * Direct mode can be refused at open or at a later read; in both cases EINVAL leads to ordinary
 * buffered reading. A short count from a read is told apart by the stored error: zero means the
 * data ended.
 */
#include "platform/direct_reader.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace retrodisk::platform {

DirectReader DirectReader::open(const std::string& path) {
    DirectReader reader;
    if (path.empty()) return reader;
    reader.fd_ = OwnedFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT));
    reader.direct_ = reader.fd_.get() >= 0;
    if (!reader.direct_) {
        // EINVAL is how a file system without O_DIRECT refuses the flag; other errors, such as a
        // missing file, would meet the second open too.
        if (errno != EINVAL) return reader;
        reader.fd_ = OwnedFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (reader.fd_.get() < 0) return reader;
    }
    struct stat st {};
    int logical = 0;
    if (::fstat(reader.fd_.get(), &st) == 0 && S_ISBLK(st.st_mode) &&
        ::ioctl(reader.fd_.get(), BLKSSZGET, &logical) == 0 && logical > 0)
        reader.block_size_ = static_cast<std::size_t>(logical);
    return reader;
}

// Clears the flag on the descriptor already open, so the file need not be opened again.
bool DirectReader::drop_direct() {
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, flags & ~O_DIRECT) != 0) return false;
    direct_ = false;
    return true;
}

std::size_t DirectReader::read_at(std::uint64_t offset, void* buffer, std::size_t length) {
    error_ = 0;
    if (!is_open()) {
        error_ = EBADF;
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_.get(), out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A direct read needs aligned offset, length and buffer. Dropping direct mode clears
        // direct_, so a second EINVAL ends the loop as an error instead of repeating; bytes
        // already read are kept.
        if (n < 0 && errno == EINVAL && direct_ && drop_direct()) continue;
        if (n < 0) error_ = errno;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace retrodisk::platform
