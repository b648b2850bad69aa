// File name endings compared as a user reads them: ".HDF" is ".hdf".
#pragma once

#include <algorithm>
#include <string_view>

namespace retrodisk::image {

// True when `name` ends with `ending` (lower case), letters A-Z in any case.
inline bool ends_with_ignoring_case(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char e, char n) { return e == (n >= 'A' && n <= 'Z' ? static_cast<char>(n - 'A' + 'a') : n); });
}

}  // namespace retrodisk::image
