// What a medium holds, as recognised from its first sector. The numbers are the
// ones `identify` prints.
#pragma once

#include <cstdint>

namespace retrodisk::image {

enum MediumType : std::int32_t {
    medium_unknown = 0,
    medium_pc_mbr = 1,     // PC boot record with a partition table
    medium_pelmor = 4,     // Pelmor DOS disk
    medium_atari = 11,     // Atari root sector
    medium_fat_boot = 13,  // FAT boot sector: one volume over the whole medium
};

}  // namespace retrodisk::image
