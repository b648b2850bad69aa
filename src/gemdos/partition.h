// One partition of the GemDos browser's partition list, in 512-byte sectors.
#pragma once

#include <cstdint>

namespace retrodisk::gemdos {

struct Partition {
    std::uint64_t first_sector = 0;
    std::uint32_t sector_count = 0;
};

}  // namespace retrodisk::gemdos
