/*
 * Collects the direct children of a folder as sorted path strings.
 */
#include "app/dragged_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace retrodisk::app {

std::vector<std::string> folder_contents(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    // The error_code overloads do not report failures by throwing; an error ends the loop, keeping
    // the paths gathered so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        paths.push_back(it->path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace retrodisk::app
