// The search for lost partitions: every sector of the medium is tested for a
// FAT boot sector whose first FAT follows where its reserved sectors say.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/medium.h"

namespace retrodisk::gemdos {

struct SeekResult {
    std::uint32_t start = 0;  // sector of the boot sector; 0 marks an empty entry
    std::uint32_t size = 0;   // 512-byte sectors
    bool extended = false;    // the sector before holds an Atari extended root sector
};

// What a table can be rebuilt from: the first 24 partitions of the last scan.
using SeekResults = std::array<SeekResult, 24>;

// Row of the scan's list, e.g. "63  31 MB Ext".
std::string seek_row_text(const SeekResult& found);

// Sectors read per call; the scan looks for a stop request once per block.
constexpr std::uint32_t seek_block_sectors = 2048;

struct SeekWatch {
    // Asked once per block: true stops the scan.
    std::function<bool()> stop_requested;
    // The scan moved on: one progress mark per 2 % of the medium, 1 at the start.
    std::function<void(std::size_t marks)> progress;
    // A partition was found (every one, also after the 24th).
    std::function<void(const SeekResult&)> found;
};

struct SeekOutcome {
    std::vector<SeekResult> found;  // in the order found
    bool stopped = false;           // stopped by the user
    bool read_failed = false;       // a sector could not be read; the scan ended there
    std::uint32_t failed_sector = 0;
};

// Scans sectors 0 .. sector_count - 1 as stored (never byte-swapped).
SeekOutcome seek_partitions(image::Medium& medium, std::uint32_t sector_count, const SeekWatch& watch);

// The table a later table write uses: the first 24 finds, the rest empty.
SeekResults seek_results(const SeekOutcome& outcome);

}  // namespace retrodisk::gemdos
