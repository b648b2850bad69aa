/*
 * Chooses which drives the program offers and describes a single one. The list comes from the
 * RETRODISK_DRIVES variable when it is set, otherwise from a scan of /sys/block, and is then
 * fitted into a fixed number of slots. A query takes one path, regular file or block device, and
 * reports size, removable flag and product name. Details come from sysfs text files, where a
 * missing file reads as an empty line, so absent facts fall back to defaults without an error.
 */
#include "platform/drive_table.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace retrodisk::platform {
namespace {

std::string read_line(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// On a string of blanks the first erase already empties it, and the second then has nothing to
// remove.
std::string trim(std::string s) {
    auto not_space = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\n'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

// rfind with position 0 tests just the start of the name, so this is a prefix match.
bool is_whole_disk_name(const std::string& name) {
    for (const char* prefix : {"sd", "mmcblk", "nvme", "vd", "hd"}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Whole disks of the machine, removable and USB ones first, then loop devices
// that have a backing file, each group in name order.
std::vector<std::string> system_disks() {
    namespace fs = std::filesystem;
    std::vector<std::string> removable, fixed, loops;
    std::error_code ec;
    // With an error code given, a /sys/block that cannot be opened yields an empty loop instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator("/sys/block", ec)) {
        std::string name = entry.path().filename().string();
        if (is_whole_disk_name(name)) {
            bool is_removable = read_line(entry.path() / "removable") == "1";
            std::error_code link_ec;
            // Entries in /sys/block are links into /sys/devices, and the resolved path of a USB
            // disk runs through a folder such as usb1. If the link cannot be resolved the path is
            // empty and the disk counts as not USB.
            auto target = fs::canonical(entry.path(), link_ec).string();
            bool is_usb = target.find("/usb") != std::string::npos;
            (is_removable || is_usb ? removable : fixed).push_back(name);
        } else if (name.rfind("loop", 0) == 0 &&
                   !trim(read_line(entry.path() / "loop" / "backing_file")).empty()) {
            loops.push_back(name);
        }
    }
    std::vector<std::string> all;
    for (auto* group : {&removable, &fixed, &loops}) {
        // The order is by text, not by number: loop10 comes before loop2.
        std::sort(group->begin(), group->end());
        for (const auto& name : *group) all.push_back("/dev/" + name);
    }
    return all;
}

}  // namespace

const char drive_list_separator = ':';

std::array<std::string, drive_count> drive_paths() {
    std::array<std::string, drive_count> paths;
    std::vector<std::string> list;
    // A variable that is set but empty still counts: it gives one empty entry and no scan of the
    // system.
    if (const char* env = std::getenv("RETRODISK_DRIVES"); env != nullptr) {
        std::string drive_list_text = env;
        std::size_t start = 0;
        // The <= keeps an empty last entry: "a:" gives "a", then start is 2, equal to the size,
        // and an empty string follows. Empty entries hold their slot, so "a::b" puts b in the
        // third.
        while (start <= drive_list_text.size()) {
            std::size_t end = drive_list_text.find(drive_list_separator, start);
            if (end == std::string::npos) end = drive_list_text.size();
            list.push_back(drive_list_text.substr(start, end - start));
            start = end + 1;
        }
    } else {
        list = system_disks();
    }
    // Names beyond the last slot are dropped, and slots without a name stay empty.
    for (std::size_t i = 0; i < paths.size() && i < list.size(); ++i) paths[i] = list[i];
    return paths;
}

DeviceQuery query_device(const std::string& path) {
    DeviceQuery result;
    if (path.empty()) return result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return result;
    if (S_ISREG(st.st_mode)) {
        result.ok = true;
        result.size_bytes = static_cast<std::uint64_t>(st.st_size);
        return result;
    }
    if (!S_ISBLK(st.st_mode)) return result;
    namespace fs = std::filesystem;
    fs::path sys = fs::path("/sys/class/block") / fs::path(path).filename();
    std::uint64_t bytes = 0;
    bool sized = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        sized = ::ioctl(fd, BLKGETSIZE64, &bytes) == 0;
        ::close(fd);
    } else if (errno == EACCES || errno == EPERM) {
        // A user without rights to the device still sees its size (in 512-byte units).
        std::string sectors = trim(read_line(sys / "size"));
        // Checked first because std::stoull throws on text without a number. A size of 2048
        // sectors gives 1048576 bytes.
        sized = !sectors.empty() && sectors.find_first_not_of("0123456789") == std::string::npos;
        if (sized) bytes = std::stoull(sectors) * 512;
    }
    if (!sized) return result;
    result.ok = true;
    result.size_bytes = bytes;

    result.removable = read_line(sys / "removable") == "1";
    std::string vendor = trim(read_line(sys / "device" / "vendor"));
    std::string model = trim(read_line(sys / "device" / "model"));
    std::string id = vendor.empty() ? model : (model.empty() ? vendor : vendor + " " + model);
    // Cut to 30 characters; "Generic" and "STORAGE DEVICE" join to 22 and stay whole.
    result.product_id = id.substr(0, 30);
    return result;
}

}  // namespace retrodisk::platform
