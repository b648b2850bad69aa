// The map of a rescue read in GNU ddrescue's mapfile format, so that ddrescue can
// retry the unreadable parts later into the same image (`ddrescue -r3 DEVICE
// IMAGE IMAGE.map`). Positions and sizes are bytes of the medium, as in a map
// ddrescue makes of the same copy: '+' for what was read, '-' for bad sectors
// (tried sector by sector and still unreadable), '?' for what the read did not
// cover.
#pragma once

#include <cstdint>
#include <string>

#include "image/bad_sectors.h"

namespace retrodisk::image {

struct ByteRange {
    std::uint64_t pos = 0;
    std::uint64_t size = 0;
    std::uint64_t end() const { return pos + size; }
};

struct RescueMap {
    std::uint64_t medium_bytes = 0;  // size of the whole medium
    ByteRange rescued;               // the part the read went over
    BadSectors bad;                  // unreadable sectors, numbered on the medium
    std::uint64_t sector_bytes = 512;
};

// The mapfile's text: comment lines, the status line, then one line per block
// ("0x0000C800  0x00000600  -"), covering the medium from 0 to its size.
std::string ddrescue_mapfile_text(const RescueMap& map);

// Writes the text to `path`, replacing the file; false when it cannot be created
// or written completely (`reason`, when given, names the path and why).
bool write_ddrescue_mapfile(const std::string& path, const RescueMap& map, std::string* reason = nullptr);

}  // namespace retrodisk::image
