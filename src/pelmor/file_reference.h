// Files named on the command line: AREA:SLOT (0-based slot number) or
// AREA:NAME (the stored name without its trailing spaces, compared exactly).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "pelmor/pelmor_disk.h"

namespace retrodisk::pelmor {

struct FileReference {
    int area = 0;
    std::size_t slot = 0;
};

// The area of a reference's text ("B:GAME" -> 1); -1 when it has no "L:" start.
int reference_area(const std::string& text);

// Finds the file in its area's catalogue (read with `catalogue`). On failure
// `error` says why: a malformed reference, an unreadable catalogue, or no such file.
std::optional<FileReference> resolve_file_reference(const Disk& disk, const std::string& text,
                                                    Catalogue& catalogue, std::string& error);

}  // namespace retrodisk::pelmor
