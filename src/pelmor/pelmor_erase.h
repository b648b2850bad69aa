// Removing a file from a Pelmor area. Files lie one after another and the free
// space is a single pointer, so only the file in the last used slot can go.
#pragma once

#include <cstddef>
#include <string>

#include "pelmor/pelmor_disk.h"

namespace retrodisk::pelmor {

enum class EraseResult {
    erased,
    not_last,          // "Not last file!"
    outside,           // the slot lies past the catalogue's end, or is empty: left alone
    catalogue_unread,  // the catalogue could not be read: nothing is written
    write_failed,
};

struct EraseOutcome {
    EraseResult result = EraseResult::outside;
    std::string name;  // the 15 name bytes of the slot
};

// Reads the area's catalogue and removes the file of slot when it is the last:
// the pointer goes back by its units, the entry becomes zero, and its catalogue
// sector and then the header are written.
EraseOutcome erase_file(const Disk& disk, Catalogue& catalogue, int area, std::size_t slot);

}  // namespace retrodisk::pelmor
