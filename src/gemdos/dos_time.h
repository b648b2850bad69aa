// MS-DOS date and time stamps of directory entries, taken as UTC both ways, so a
// file carried to the PC and back keeps its stamp.
#pragma once

#include <cstdint>

namespace retrodisk::gemdos {

struct DosStamp {
    std::uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
    std::uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
};

// Seconds since 1970; out-of-range fields are brought into range (month 0 as 1, ...).
std::int64_t dos_to_unix(DosStamp stamp);
// Times before 1980 become 1980-01-01 00:00:00, times after 2107 the last stamp;
// odd seconds round down.
DosStamp unix_to_dos(std::int64_t seconds);

}  // namespace retrodisk::gemdos
