// What holds a drive: file systems mounted from it, swap on it, the running system.
// Writing over any of these would destroy data the system is using.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace retrodisk::platform {

struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;
    bool operator==(const DeviceNumber&) const = default;
};

struct DriveUse {
    std::vector<std::string> mount_points;  // file systems on the disk or its partitions
    std::vector<std::string> swaps;         // swap areas on the disk or its partitions
    bool holds_system = false;              // the disk holds the running system's root
    bool mounted() const { return !mount_points.empty() || !swaps.empty(); }
};

// What holds the block device at `path` (a whole disk or a partition); nothing for
// regular files and paths that are no block device.
DriveUse drive_use(const std::string& path);

// True when `path` is a partition, not a whole disk.
bool is_partition(const std::string& path);

// One line of /proc/self/mountinfo: the device number and where it is mounted.
struct MountEntry {
    DeviceNumber device;
    std::string mount_point;  // with the kernel's octal escapes undone
    std::string source;       // the mount source named after " - type "
};
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// The path column of /proc/swaps, header skipped.
std::vector<std::string> parse_swaps(std::string_view text);

}  // namespace retrodisk::platform
