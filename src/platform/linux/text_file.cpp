#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/move_all.h"
#include "platform/pc_files.h"

namespace retrodisk::platform {

bool write_text_file(const std::string& path, std::string_view text) {
    OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return false;
    errno = 0;
    const std::size_t written = move_all(text.size(), [&](std::size_t done, std::size_t remaining) {
        return ::write(fd.get(), text.data() + done, remaining);
    });
    if (written != text.size()) {
        if (errno == 0) errno = ENOSPC;  // the system took nothing and said nothing
        return false;
    }
    return fd.reset() == 0;
}

}  // namespace retrodisk::platform
