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

// Runs fusermount3 -u (-z: lazily) folder; true when it succeeded.
bool run_fusermount(const std::string& folder, bool lazy, std::string& reason) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        ::execlp("fusermount3", "fusermount3", lazy ? "-uz" : "-u", "--", folder.c_str(), static_cast<char*>(nullptr));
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

// The serving process holds a lock on the medium as long as it runs: a lock
// taken at once means it has ended (killed) and left the mount behind.
bool server_gone(int medium_fd) {
    if (medium_fd < 0 || ::flock(medium_fd, LOCK_EX | LOCK_NB) != 0) return false;
    ::flock(medium_fd, LOCK_UN);
    return true;
}

// The system's unmount of folder (lazily: detached now, ended once no process
// uses it); false with the reason when refused.
bool end_mount(const std::string& folder, bool lazy, std::string& reason) {
    if (::geteuid() != 0) return run_fusermount(folder, lazy, reason);
    if (::umount2(folder.c_str(), lazy ? MNT_DETACH : 0) == 0) return true;
    reason = std::strerror(errno);
    return false;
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

std::string mount_point_path(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(dir, error).lexically_normal();
    if (error) return dir;
    if (path.filename().empty()) path = path.parent_path();  // "mnt/"
    // The folder itself is not looked at: a mount whose server died answers
    // every look with "Transport endpoint is not connected".
    const fs::path parent = fs::canonical(path.parent_path(), error);
    return error || path == path.root_path() ? path.string() : (parent / path.filename()).string();
}

UnmountResult unmount(const std::string& folder, std::string& reason) {
    const auto entry = find_mount(folder);
    if (!entry) return UnmountResult::not_mounted;
    // Opened before the mount ends, to see when the server lets the medium go.
    platform::OwnedFd medium(::open(entry->source.c_str(), O_RDONLY | O_CLOEXEC));
    if (server_gone(medium.get())) {
        // Nothing is left to store: the mount is ended, lazily when a process
        // still has a file or its working folder there.
        if (!end_mount(folder, false, reason) && !end_mount(folder, true, reason)) return UnmountResult::refused;
        return UnmountResult::server_gone;
    }
    if (!end_mount(folder, false, reason)) return UnmountResult::refused;
    if (medium.get() >= 0 && !wait_for_medium(medium.get())) {
        reason = "the serving process still holds " + entry->source;
        return UnmountResult::medium_held;
    }
    return UnmountResult::done;
}

}  // namespace retrodisk::mount
