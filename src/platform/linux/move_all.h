// The loop every read and write of a file descriptor needs: the kernel may move
// fewer bytes than asked, or be interrupted by a signal before moving any.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace retrodisk::platform {

// Calls `step(done, remaining)` (a read or write of `remaining` bytes at `done`,
// returning what the system call returns) until `length` bytes have moved, a call
// moves nothing, or it fails for another reason than a signal. Returns the bytes moved.
template <typename Step>
std::size_t move_all(std::size_t length, Step step) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = step(done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace retrodisk::platform
