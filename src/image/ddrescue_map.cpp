/*
 * Turns the result of a rescue read into the text of a ddrescue mapfile and writes it to disk. The
 * medium is first cut into blocks in ascending order, where append drops empty pieces and joins
 * equal neighbours, so the cutting code needs no special cases. The blocks are then printed below
 * the header lines.
 */
#include "image/ddrescue_map.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "platform/text_file.h"

namespace retrodisk::image {
namespace {

struct Block {
    std::uint64_t pos;
    std::uint64_t size;
    char status;
};

// Appends a block, joining it to the last one when they share a status.
void append(std::vector<Block>& blocks, std::uint64_t pos, std::uint64_t end, char status) {
    if (end <= pos) return;
    if (!blocks.empty() && blocks.back().status == status && blocks.back().pos + blocks.back().size == pos) {
        blocks.back().size += end - pos;
        return;
    }
    blocks.push_back({pos, end - pos, status});
}

// The medium cut into blocks: the rescued part good but for the bad ranges, the
// rest untried.
std::vector<Block> blocks_of(const RescueMap& map) {
    const std::uint64_t size = map.medium_bytes;
    // Both limits are held to the medium's size, which also keeps begin <= end, as std::clamp
    // requires below.
    const std::uint64_t begin = std::min(map.rescued.pos, size);
    const std::uint64_t end = std::min(map.rescued.end(), size);
    std::vector<Block> blocks;
    append(blocks, 0, begin, '?');
    std::uint64_t at = begin;
    // Needs the ranges in ascending order without overlap: what lies between `at` and the next
    // range counts as read.
    for (const SectorRange& range : map.bad.ranges()) {
        // Sectors 100 to 102 of 512 bytes give 51200 to 52736, printed as 0x0000C800 and
        // 0x00000600. A range outside the rescued part shrinks to nothing, and append drops it.
        const std::uint64_t bad_begin = std::clamp(range.first * map.sector_bytes, begin, end);
        const std::uint64_t bad_end = std::clamp(range.end() * map.sector_bytes, begin, end);
        append(blocks, at, bad_begin, '+');
        append(blocks, bad_begin, bad_end, '-');
        at = std::max(at, bad_end);
    }
    append(blocks, at, end, '+');
    append(blocks, end, size, '?');
    return blocks;
}

std::string hex(std::uint64_t value) {
    char text[24];
    // Eight digits are the minimum, so positions from 4 GiB on print longer; the longest, 0x and
    // 16 digits, still fits the buffer.
    std::snprintf(text, sizeof text, "0x%08" PRIX64, value);
    return text;
}

}  // namespace

std::string ddrescue_mapfile_text(const RescueMap& map) {
    std::string text = "# Mapfile. Created by retrodisk " RETRODISK_VERSION "\n";
    text += "# Rescue read of " + std::to_string(map.medium_bytes) + " bytes: " +
            std::to_string(map.bad.sector_count()) + " unreadable sectors of " +
            std::to_string(map.sector_bytes) + " bytes\n";
    text += "# Finished\n";
    // The read is over: the position is where it ended, the status '+' (finished).
    text += "# current_pos  current_status  current_pass\n";
    text += hex(std::min(map.rescued.end(), map.medium_bytes)) + "     +               1\n";
    text += "#      pos        size  status\n";
    for (const Block& block : blocks_of(map))
        text += hex(block.pos) + "  " + hex(block.size) + "  " + block.status + "\n";
    return text;
}

bool write_ddrescue_mapfile(const std::string& path, const RescueMap& map, std::string* reason) {
    return platform::write_text_file(path, ddrescue_mapfile_text(map), reason);
}

}  // namespace retrodisk::image
