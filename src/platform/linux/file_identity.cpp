#include "platform/file_identity.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace retrodisk::platform {
namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

// The file a loop device reads, as its status gives it (needs read access to
// the device) and as the name the kernel shows in sysfs leads to: on layered file
// systems the two may differ, and either one matching is enough.
bool is_loop_device(const struct stat& st) { return S_ISBLK(st.st_mode) && major(st.st_rdev) == 7; }

std::string backing_file_of(const std::string& name) {
    std::ifstream backing("/sys/block/" + name + "/loop/backing_file");
    std::string file;
    std::getline(backing, file);
    return file;
}

std::vector<Identity> loop_backing(const struct stat& st) {
    std::vector<Identity> found;
    if (!is_loop_device(st)) return found;
    const std::string name = "loop" + std::to_string(minor(st.st_rdev));
    const int fd = ::open(("/dev/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct loop_info64 info {};
        if (::ioctl(fd, LOOP_GET_STATUS64, &info) == 0)
            found.push_back({static_cast<dev_t>(info.lo_device), static_cast<ino_t>(info.lo_inode)});
        ::close(fd);
    }
    const std::string file = backing_file_of(name);
    struct stat backing_st {};
    if (!file.empty() && ::stat(file.c_str(), &backing_st) == 0)
        found.push_back({backing_st.st_dev, backing_st.st_ino});
    return found;
}

// The identities a name leads to: itself, and the file behind it for a loop device.
struct Identities {
    std::optional<Identity> own;
    std::vector<Identity> backing;
};

Identities identities(const std::string& path) {
    Identities ids;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ids;
    ids.own = Identity{st.st_dev, st.st_ino};
    if (S_ISBLK(st.st_mode)) ids.own = Identity{st.st_rdev, 0};  // a device node names its device
    ids.backing = loop_backing(st);
    return ids;
}

bool contains(const std::vector<Identity>& list, const Identity& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

bool same_data(const std::string& a, const std::string& b) {
    const Identities x = identities(a), y = identities(b);
    if (!x.own || !y.own) return false;
    if (*x.own == *y.own || contains(x.backing, *y.own) || contains(y.backing, *x.own)) return true;
    return std::any_of(x.backing.begin(), x.backing.end(), [&y](const Identity& id) { return contains(y.backing, id); });
}

std::string loop_backing_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !is_loop_device(st)) return {};
    return backing_file_of("loop" + std::to_string(minor(st.st_rdev)));
}

bool is_device(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode));
}

long long free_bytes_for(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return -1;
    return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

}  // namespace retrodisk::platform
