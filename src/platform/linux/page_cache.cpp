#include "platform/page_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace retrodisk::platform {

bool drop_cached_range(int fd, std::uint64_t offset, std::uint64_t length) {
    // Dirty pages are not dropped by the advice: they must reach the device first.
    int result;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return false;
    // posix_fadvise returns the error instead of setting errno.
    const int advice = ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                                       POSIX_FADV_DONTNEED);
    if (advice != 0) {
        errno = advice;
        return false;
    }
    return true;
}

}  // namespace retrodisk::platform
