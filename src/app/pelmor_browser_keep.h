// What the Pelmor browser keeps from one opening to the next while the program runs.
#pragma once

#include <cstdint>
#include <string>

namespace retrodisk::app {

struct PelmorBrowserKeep {
    std::int32_t current_area = 0;        // the area last picked
    std::string headerless_stem = "hl";   // edit 114
    std::string rename_stem = "re";       // edit 115
    std::uint8_t headerless_counter = 0;  // names of headerless tape blocks
    std::uint8_t rename_counter = 0;      // names of renamed tape blocks
};

}  // namespace retrodisk::app
