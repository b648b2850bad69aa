// Removing a file from a Pelmor area. Files lie one after another and the free
// space is a single pointer, so only the file in the last used slot can go.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "pelmor/file_reference.h"
#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_texts.h"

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
// sector and then the header are written, each stored before the next.
EraseOutcome erase_file(const Disk& disk, Catalogue& catalogue, int area, std::size_t slot);

struct EraseSummary {
    int erased = 0;
    std::size_t files_done = 0;  // files handled before the end or the stop
    bool stopped = false;        // stop() said so before the next file
};

// Erases the files in the order given, each against its catalogue as it is by
// then; reports every refusal. Asks stop() before each file (never during one).
EraseSummary erase_files(const Disk& disk, Catalogue& catalogue, std::span<const FileReference> files,
                         const std::function<void(const MessageText&)>& report, const std::function<bool()>& stop = {});

}  // namespace retrodisk::pelmor
