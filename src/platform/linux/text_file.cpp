#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/linux/move_all.h"
#include "platform/pc_files.h"

namespace retrodisk::platform {
namespace {

// A new empty file named `path` plus six random characters; its name is put in `temporary`.
int create_temporary_beside(const std::string& path, std::string& temporary) {
    temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    temporary.assign(name.data());
    return fd;
}

}  // namespace

bool text_file_can_be_written(const std::string& path, std::string& reason) {
    std::string temporary;
    OwnedFd fd(create_temporary_beside(path, temporary));
    if (fd.get() < 0) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    ::unlink(temporary.c_str());
    return true;
}

bool write_text_file(const std::string& path, std::string_view text, std::string* reason) {
    // Written beside its final name and renamed over it once complete: a failed
    // or interrupted write leaves an existing file as it was, and what has the
    // name is never half a file.
    const auto say = [&](int error) {
        if (reason) *reason = path + ": " + std::strerror(error);
        return false;
    };
    std::string temporary;
    OwnedFd fd(create_temporary_beside(path, temporary));
    if (fd.get() < 0) return say(errno);
    const auto give_up = [&temporary, &say] {
        const int error = errno;
        ::unlink(temporary.c_str());
        return say(error);
    };
    errno = 0;
    const std::size_t written = move_all(text.size(), [&](std::size_t done, std::size_t remaining) {
        return ::write(fd.get(), text.data() + done, remaining);
    });
    if (written != text.size()) {
        if (errno == 0) errno = ENOSPC;  // the system took nothing and said nothing
        return give_up();
    }
    if (::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0 || fd.reset() != 0) return give_up();
    if (::rename(temporary.c_str(), path.c_str()) != 0) return give_up();
    return true;
}

}  // namespace retrodisk::platform
