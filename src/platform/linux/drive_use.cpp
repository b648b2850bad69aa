/*
 * Finds out what the running system does with a drive: where it is mounted, whether it holds swap,
 * and whether the root file system lies on its disk. A path is turned into a device number and
 * then into a sysfs folder, from which the partitions and stacked devices are collected. The mount
 * and swap tables are matched against that set by device number. For the system disk the search
 * runs the other way, from the root device down to the physical disks below it. The two table
 * parsers work on plain text and touch no device.
 */
#include "platform/drive_use.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace retrodisk::platform {
namespace {

namespace fs = std::filesystem;

// Reads to the end of the stream instead of asking for a size, since files in /proc report a size
// of zero. A file that cannot be opened gives an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fields are views into `line`, so its text must outlive them. A run of blanks counts as one
// separator.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

// A final newline adds no empty line: "a\nb\n" calls `each` with a and b, then start equals the
// size of 4 and the loop stops. A last line without a newline is passed on too.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        each(text.substr(start, end - start));
        start = end + 1;
    }
}

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three digits must follow the backslash. In "my\040disk" the octal 040 is 32, a space,
        // and i skips the digits; "\777" is 511, too large for a byte, and stays as written.
        if (field[i] == '\\' && i + 3 < field.size()) {
            unsigned value = 0;
            auto digits = field.substr(i + 1, 3);
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
            if (error == std::errc() && end == digits.data() + digits.size() && value < 256) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Takes "8:17" and, because sysfs ends the text with a newline, "8:17\n". Both numbers must use up
// their whole part, so "8:1x" is refused.
std::optional<DeviceNumber> parse_device_number(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    DeviceNumber number;
    auto major = text.substr(0, colon);
    auto minor = text.substr(colon + 1);
    while (!minor.empty() && (minor.back() == '\n' || minor.back() == ' ')) minor.remove_suffix(1);
    auto a = std::from_chars(major.data(), major.data() + major.size(), number.major);
    auto b = std::from_chars(minor.data(), minor.data() + minor.size(), number.minor);
    if (a.ec != std::errc() || b.ec != std::errc() || a.ptr != major.data() + major.size() ||
        b.ptr != minor.data() + minor.size())
        return std::nullopt;
    return number;
}

// stat follows symbolic links, so a link to a device node works like the node itself. st_rdev is
// the device the node stands for, whereas st_dev would be the file system the node lies on.
std::optional<DeviceNumber> block_device_number(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return std::nullopt;
    return DeviceNumber{::major(st.st_rdev), ::minor(st.st_rdev)};
}

// The device's folder under /sys/devices (partitions lie inside their disk's folder).
fs::path sys_folder(DeviceNumber device) {
    std::error_code ec;
    auto link = fs::path("/sys/dev/block") / (std::to_string(device.major) + ":" + std::to_string(device.minor));
    auto folder = fs::canonical(link, ec);
    return ec ? fs::path() : folder;
}

// The kernel puts a file named `partition` in the folders of partitions and not in those of whole
// disks.
bool folder_is_partition(const fs::path& folder) { return fs::exists(folder / "partition"); }

fs::path whole_disk_folder(const fs::path& folder) {
    return folder_is_partition(folder) ? folder.parent_path() : folder;
}

std::optional<DeviceNumber> folder_device(const fs::path& folder) {
    return parse_device_number(read_file(folder / "dev"));
}

// The device of `folder` and every device stacked on it (device mapper, md).
void add_with_holders(const fs::path& folder, std::vector<DeviceNumber>& devices, int depth = 0) {
    auto number = folder_device(folder);
    // The depth limit bounds the recursion whatever the links lead to.
    if (!number || depth > 8) return;
    // A device can be reached twice, such as an md array over two partitions of one disk, but is
    // listed once.
    if (std::find(devices.begin(), devices.end(), *number) == devices.end()) devices.push_back(*number);
    std::error_code ec;
    for (const auto& holder : fs::directory_iterator(folder / "holders", ec)) {
        std::error_code link_ec;
        // Entries in `holders` are links; the resolved folder has a `holders` of its own to
        // follow.
        auto target = fs::canonical(holder.path(), link_ec);
        if (!link_ec) add_with_holders(target, devices, depth + 1);
    }
}

// The device, its partitions when it is a whole disk, and what is stacked on them.
std::vector<DeviceNumber> devices_within(const fs::path& folder) {
    std::vector<DeviceNumber> devices;
    add_with_holders(folder, devices);
    // For a partition the answer stays with it and what is stacked on it; its sibling partitions
    // are left out.
    if (folder_is_partition(folder)) return devices;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // A disk's folder also has subfolders such as `queue`, which have no `partition` file and
        // are passed over.
        if (entry.is_directory() && folder_is_partition(entry.path())) add_with_holders(entry.path(), devices);
    }
    return devices;
}

// The whole disks under `folder`: itself (or its disk) and, for stacked devices,
// the disks they are built from.
void add_disks_under(const fs::path& folder, std::vector<fs::path>& disks, int depth = 0) {
    if (depth > 8) return;
    fs::path disk = whole_disk_folder(folder);
    std::error_code ec;
    bool stacked = false;
    for (const auto& slave : fs::directory_iterator(folder / "slaves", ec)) {
        std::error_code link_ec;
        auto target = fs::canonical(slave.path(), link_ec);
        if (link_ec) continue;
        stacked = true;
        add_disks_under(target, disks, depth + 1);
    }
    // Only the bottom of a stack is recorded. For dm-0 built on sda3, the call for dm-0 adds
    // nothing itself, and the one for sda3 adds the folder of sda. Two slaves on one disk add it
    // once.
    if (!stacked && std::find(disks.begin(), disks.end(), disk) == disks.end()) disks.push_back(disk);
}

// The device that holds `/`. File systems such as btrfs show an anonymous device
// number there; their mount source then names the block device.
std::optional<DeviceNumber> root_device(const std::vector<MountEntry>& mounts) {
    // Searched from the end because a later mount on the same point covers the earlier ones.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
        if (it->mount_point != "/") continue;
        // Major number 0 marks an anonymous device, which has no block device behind that number.
        if (it->device.major != 0) return it->device;
        return block_device_number(it->source);
    }
    return std::nullopt;
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    for_each_line(text, [&](std::string_view line) {
        // id parent major:minor root mount-point options [optional...] - type source options
        auto fields = fields_of(line);
        if (fields.size() < 5) return;
        auto device = parse_device_number(fields[2]);
        if (!device) return;
        MountEntry entry{*device, unescape(fields[4]), {}};
        // The number of optional fields varies, so the dash is searched for. In "36 35 8:17 /
        // /mnt/card rw shared:1 - vfat /dev/sdb1 rw" it is field 7, and the source is field 9,
        // /dev/sdb1. Without a dash the source stays empty.
        auto dash = std::find(fields.begin() + 5, fields.end(), std::string_view("-"));
        if (dash != fields.end() && dash + 2 < fields.end()) entry.source = unescape(*(dash + 2));
        mounts.push_back(std::move(entry));
    });
    return mounts;
}

std::vector<std::string> parse_swaps(std::string_view text) {
    std::vector<std::string> paths;
    bool header = true;
    for_each_line(text, [&](std::string_view line) {
        // The first line of /proc/swaps holds column titles; exchange returns true for that line
        // and false from then on.
        if (std::exchange(header, false)) return;
        auto fields = fields_of(line);
        if (!fields.empty()) paths.push_back(unescape(fields[0]));
    });
    return paths;
}

bool is_partition(const std::string& path) {
    auto device = block_device_number(path);
    return device && folder_is_partition(sys_folder(*device));
}

DriveUse drive_use(const std::string& path) {
    DriveUse use;
    auto device = block_device_number(path);
    if (!device) return use;
    fs::path folder = sys_folder(*device);
    if (folder.empty()) return use;
    std::vector<DeviceNumber> within = devices_within(folder);
    auto holds = [&](DeviceNumber d) { return std::find(within.begin(), within.end(), d) != within.end(); };

    auto mounts = parse_mountinfo(read_file("/proc/self/mountinfo"));
    for (const auto& mount : mounts) {
        // Because the set includes stacked devices, a file system on an encrypted volume counts as
        // a use of the disk below. A mount point that appears twice in the table is listed once.
        if (holds(mount.device) &&
            std::find(use.mount_points.begin(), use.mount_points.end(), mount.mount_point) == use.mount_points.end())
            use.mount_points.push_back(mount.mount_point);
    }
    for (const auto& swap : parse_swaps(read_file("/proc/swaps"))) {
        // A swap file is not a block device, so it has no number here and is passed over.
        auto swap_device = block_device_number(swap);
        if (swap_device && holds(*swap_device)) use.swaps.push_back(swap);
    }
    if (auto root = root_device(mounts)) {
        std::vector<fs::path> root_disks;
        if (fs::path root_folder = sys_folder(*root); !root_folder.empty()) add_disks_under(root_folder, root_disks);
        // Whole disks are compared, not partitions: with the root on sda2, asking about sda1 also
        // gives true, as both lead to the folder of sda.
        use.holds_system = std::find(root_disks.begin(), root_disks.end(), whole_disk_folder(folder)) != root_disks.end();
    }
    return use;
}

}  // namespace retrodisk::platform
