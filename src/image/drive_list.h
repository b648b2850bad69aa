// Probing the ten drives, their list rows, and selecting one as the medium.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/program_state.h"
#include "image/storage.h"

namespace retrodisk::image {

struct DriveProbe {
    bool sized = false;         // a size was found (system query or Atari table)
    bool removable = false;
    std::uint32_t sectors = 0;  // drive_sectors
    std::string product_id;     // at most 30 characters
    std::string use_marker{};   // " (system)", " (mounted)" or empty, at the end of the row
};

// "2: Removable, 3963904 sectors = 1935 MB" or "5:  - - - -", then the use marker
std::string drive_row(int drive, const DriveProbe& probe);

// Size of a drive from its Atari root sector: the end of the partition that starts
// last, among at most 25 partitions (extended chains included); 0 when none.
std::uint32_t atari_fallback_size(Storage& storage);

// Probes one drive at `path` (empty: absent).
DriveProbe probe_drive(const std::string& path);

// Probes drives 0..9 into the state (paths, sizes, identities) and returns their rows.
// medium_sectors takes the size of the last drive that had one.
std::array<std::string, 10> list_drives(ProgramState& state);

// The heads of the size estimate for a drive of `sectors` sectors (32 sectors per track).
std::int32_t estimate_heads(std::uint32_t sectors);

// Makes drive d the selected medium: size, estimated geometry, start 0, type reset.
// Reads sector 0 into `sector0` (zeros when it cannot be read).
void select_drive(ProgramState& state, int drive, std::array<std::uint8_t, 512>& sector0);

}  // namespace retrodisk::image
