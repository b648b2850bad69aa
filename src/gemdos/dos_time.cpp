/*
 * Converts between packed DOS stamps and Unix seconds by way of a day count, with no time zone
 * applied. Both date helpers count years from March, which puts the leap day at the end of the
 * year.
 */
#include "gemdos/dos_time.h"

#include <algorithm>

namespace retrodisk::gemdos {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before: 1980-01-01 becomes year
    // 1979, day 306, and the result is 3652.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of days_from_civil: 3652 gives era 4, year 379 of it, day 306, and so 1980-01-01.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

std::int64_t dos_to_unix(DosStamp stamp) {
    const std::int64_t year = 1980 + (stamp.date >> 9);
    const unsigned month = std::clamp<unsigned>((stamp.date >> 5) & 0x0F, 1, 12);
    // Day 0 becomes 1, but month lengths are not checked: 30 February 1981 comes out as 2 March.
    const unsigned day = std::max<unsigned>(stamp.date & 0x1F, 1);
    const std::int64_t hours = stamp.time >> 11;
    const std::int64_t minutes = (stamp.time >> 5) & 0x3F;
    const std::int64_t seconds = (stamp.time & 0x1F) * 2;
    return days_from_civil(year, month, day) * 86400 + hours * 3600 + minutes * 60 + seconds;
}

DosStamp unix_to_dos(std::int64_t seconds) {
    const std::int64_t first = days_from_civil(1980, 1, 1) * 86400;
    const std::int64_t last = days_from_civil(2107, 12, 31) * 86400 + 86399;
    // Keeps the year offset within its seven bits (0 to 127) and the seconds positive for the
    // divisions below.
    seconds = std::clamp(seconds, first, last);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    DosStamp stamp;
    stamp.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    stamp.time = static_cast<std::uint16_t>(((rest / 3600) << 11) | (((rest / 60) % 60) << 5) | ((rest % 60) / 2));
    return stamp;
}

}  // namespace retrodisk::gemdos
