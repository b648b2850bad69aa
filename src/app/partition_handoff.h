// A sector range a browser hands back to the Main window when it closes: its
// "Sectors from start:" and "Sector count:" take it.
#pragma once

#include <cstdint>

namespace retrodisk::app {

struct PartitionHandoff {
    bool set = false;
    std::uint32_t first_sector = 0;
    std::uint32_t sector_count = 0;
};

}  // namespace retrodisk::app
