#include "mount/unmount.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/pc_files.h"

namespace retrodisk::mount {
namespace {

// Mount table fields write space, tab, newline and backslash as \ooo.
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal = field.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(octal, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Runs fusermount3 -u folder; true when it succeeded.
bool run_fusermount(const std::string& folder, std::string& reason) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        ::execlp("fusermount3", "fusermount3", "-u", "--", folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    reason = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "fusermount3 not found" : "fusermount3 -u failed";
    return false;
}

// Waits until no process holds a lock on the medium (the server
// closes it after its last store); false after the bound.
bool wait_for_medium(int fd) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + seconds(60);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    ::flock(fd, LOCK_UN);
    return true;
}

}  // namespace

std::optional<MountEntry> find_mount(const std::string& folder) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    std::optional<MountEntry> found;
    while (std::getline(table, line)) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string f; in >> f;) fields.push_back(f);
        auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3) continue;
        if (*(dash + 1) != "fuse.retrodisk" || unescape(fields[4]) != folder) continue;
        found = MountEntry{unescape(*(dash + 2)), folder};  // the last mount on the folder counts
    }
    return found;
}

UnmountResult unmount(const std::string& folder, std::string& reason) {
    const auto entry = find_mount(folder);
    if (!entry) return UnmountResult::not_mounted;
    // Opened before the mount ends, to see when the server lets the medium go.
    platform::OwnedFd medium(::open(entry->source.c_str(), O_RDONLY | O_CLOEXEC));
    if (::geteuid() == 0) {
        if (::umount2(folder.c_str(), 0) != 0) {
            reason = std::strerror(errno);
            return UnmountResult::refused;
        }
    } else if (!run_fusermount(folder, reason)) {
        return UnmountResult::refused;
    }
    if (medium.get() >= 0 && !wait_for_medium(medium.get())) {
        reason = "the serving process still holds " + entry->source;
        return UnmountResult::medium_held;
    }
    return UnmountResult::done;
}

}  // namespace retrodisk::mount
