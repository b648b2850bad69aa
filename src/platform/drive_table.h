// The ten physical drives the program may touch, and what the system tells of each.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace retrodisk::platform {

constexpr int drive_count = 10;

// What separates the paths of RETRODISK_DRIVES, as in the system's PATH: ':'
// here, ';' where ':' belongs in a path.
extern const char drive_list_separator;

// Paths of drives 0..9; an empty path is an absent drive. RETRODISK_DRIVES
// (paths separated by drive_list_separator) replaces the system's list.
std::array<std::string, drive_count> drive_paths();

struct DeviceQuery {
    bool ok = false;             // size and identity were found
    std::uint64_t size_bytes = 0;
    bool removable = false;
    std::string product_id;      // vendor and model, at most 30 characters
};

// Asks the system for a device's size and identity without opening it for data.
DeviceQuery query_device(const std::string& path);

}  // namespace retrodisk::platform
