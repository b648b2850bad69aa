/*
 * Splits mount paths into names and serves reads from files held in memory.
 */
#include "mount/tree.h"

#include <algorithm>
#include <cstring>

namespace retrodisk::mount {

Path split_path(const std::string& text) {
    Path path;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        // Empty pieces are dropped, so "/A//x/" gives {"A", "x"} and "/" the empty path.
        if (end > start) path.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

long MemoryFile::read(std::uint64_t offset, std::size_t length, char* out) {
    if (offset >= bytes_.size()) return 0;
    // Cut at the end: 4 bytes asked at offset 8 of 10 give 2.
    const std::size_t n = std::min<std::uint64_t>(length, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, n);
    return static_cast<long>(n);
}

}  // namespace retrodisk::mount
