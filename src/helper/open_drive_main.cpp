// retrodisk-open-drive DEVICE read|write
//
// Opens a drive for a user who may not open it, and hands the descriptor back.
// It runs as root through pkexec; its standard input is one end of a Unix socket
// pair made by the caller, and the opened device goes back over it (SCM_RIGHTS).
// Only a whole-disk block device of the program's drive list is opened, never
// the disk that holds the running system. A refusal is written to standard error
// before anything is opened (exit 1); wrong usage exits 2.
//
// The drive list is the system's own. RETRODISK_DRIVES (the list that tests and
// users give the program) counts only when root runs the helper directly: pkexec
// clears the environment anyway, and a list taken from a less privileged caller
// would let that caller name any device or file to be opened as root.
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "image/drive_use_texts.h"
#include "platform/drive_table.h"
#include "platform/drive_use.h"
#include "platform/linux/descriptor_passing.h"

namespace {

using namespace retrodisk;

constexpr int exit_refused = 1;
constexpr int exit_usage = 2;

int refuse(const std::string& text) {
    std::cerr << "retrodisk-open-drive: " << text << '\n';
    return exit_refused;
}

bool environment_is_trusted() {
    return ::getuid() == 0 && ::geteuid() == 0 && ::getauxval(AT_SECURE) == 0 && std::getenv("PKEXEC_UID") == nullptr;
}

std::string canonical(const std::string& path) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(path, ec);
    return ec ? std::string() : resolved.string();
}

bool listed(const std::string& device) {
    for (const auto& drive : platform::drive_paths()) {
        if (!drive.empty() && canonical(drive) == device) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string usage = "usage: retrodisk-open-drive DEVICE read|write (standard input: a Unix socket)";
    if (argc != 3 || (std::strcmp(argv[2], "read") != 0 && std::strcmp(argv[2], "write") != 0)) {
        std::cerr << usage << '\n';
        return exit_usage;
    }
    struct stat input {};
    if (::fstat(0, &input) != 0 || !S_ISSOCK(input.st_mode)) {
        std::cerr << usage << '\n';
        return exit_usage;
    }
    if (!environment_is_trusted()) ::unsetenv("RETRODISK_DRIVES");
    const bool write = std::strcmp(argv[2], "write") == 0;
    const std::string named = argv[1];

    const std::string device = canonical(named);
    struct stat st {};
    if (device.empty() || ::stat(device.c_str(), &st) != 0) return refuse(named + ": no such device.");
    if (!S_ISBLK(st.st_mode)) return refuse(named + " is not a block device.");
    if (platform::is_partition(device)) return refuse(named + " is a partition, not a whole disk.");
    if (!listed(device)) return refuse(named + " is not in the drive list.");
    if (platform::drive_use(device).holds_system) return refuse(named + " holds the running system.");

    int fd = ::open(device.c_str(), (write ? O_RDWR | O_EXCL : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == EBUSY) return refuse(image::drive_in_use_text(named, platform::drive_use(device)));
        return refuse(named + ": " + std::strerror(errno));
    }
    // The device checked must be the device opened.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISBLK(opened.st_mode) || opened.st_rdev != st.st_rdev) {
        ::close(fd);
        return refuse(named + " changed while it was opened.");
    }
    if (!platform::send_descriptor(0, fd)) return refuse("the descriptor could not be sent.");
    return 0;
}
