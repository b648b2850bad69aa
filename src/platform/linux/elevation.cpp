/*
 * Opens a drive with raised rights by running a small helper through pkexec and taking the open
 * descriptor back over a socket pair. This process keeps its own rights and gains just that
 * descriptor. The result counts only if the helper was started, sent a descriptor and exited with
 * status 0. A process-wide switch, off at the start, records whether callers may use this way.
 */
#include "platform/elevation.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "platform/linux/descriptor_passing.h"

extern char** environ;

namespace retrodisk::platform {
namespace {

std::atomic<bool> elevation_enabled{false};

// The installed helper (the path the polkit policy names), else the one beside
// the running program (a build tree).
std::string helper_path() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(RETRODISK_OPEN_DRIVE_PATH, ec)) return RETRODISK_OPEN_DRIVE_PATH;
    fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / "retrodisk-open-drive";
    if (!ec && fs::exists(beside, ec)) return beside.string();
    return RETRODISK_OPEN_DRIVE_PATH;
}

}  // namespace

void set_drive_elevation(bool enabled) { elevation_enabled = enabled; }
bool drive_elevation() { return elevation_enabled; }

int open_drive_elevated(const std::string& path, bool write) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    const std::string helper = helper_path();
    const char* mode = write ? "write" : "read";
    char* argv[] = {const_cast<char*>("pkexec"), const_cast<char*>(helper.c_str()), const_cast<char*>(path.c_str()),
                    const_cast<char*>(mode), nullptr};
    // The helper's standard input is our socket; pkexec passes descriptors 0-2 on.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both sockets are close-on-exec, but the copy made on descriptor 0 is not, so it survives the
    // start of pkexec.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    pid_t child = -1;
    int spawned = ::posix_spawnp(&child, "pkexec", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    // Our copy of the helper's end had to be closed before this wait: while it stays open, a
    // helper that exits without sending would never show as end of stream.
    int fd = spawned == 0 ? receive_descriptor(pair[0]) : -1;
    ::close(pair[0]);
    // posix_spawnp returns its error number directly, and on failure there is no child to wait
    // for.
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A descriptor that arrived before a failed exit is closed here, so it does not leak.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace retrodisk::platform
