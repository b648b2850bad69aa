/*
 * Keeps unreadable sectors as sorted, merged ranges with a running total, and puts them into words
 * for a message; since add does all the merging, the text can print the ranges as they stand.
 */
#include "image/bad_sectors.h"

#include <algorithm>

namespace retrodisk::image {

void BadSectors::add(std::uint64_t first, std::uint64_t count) {
    if (count == 0) return;
    SectorRange merged{first, count};
    // The first range that ends at or after `first` may touch the new one; so may
    // every later range that starts no later than the new one's end.
    auto from = std::lower_bound(ranges_.begin(), ranges_.end(), first,
                                 [](const SectorRange& r, std::uint64_t sector) { return r.end() < sector; });
    // Every range from `from` up to `to` is absorbed. With 100-103 and 110 stored, adding 104-109
    // takes in both and leaves 100-110; the total goes from 5 down to 0, then up to 11.
    auto to = from;
    while (to != ranges_.end() && to->first <= merged.end()) {
        const std::uint64_t start = std::min(merged.first, to->first);
        const std::uint64_t end = std::max(merged.end(), to->end());
        merged = {start, end - start};
        sector_count_ -= to->count;
        ++to;
    }
    sector_count_ += merged.count;
    // Inserting where the absorbed ranges stood keeps the order; with none absorbed, this is a
    // plain insertion.
    ranges_.insert(ranges_.erase(from, to), merged);
}

std::string unreadable_sectors_text(const BadSectors& bad, std::size_t shown_ranges) {
    const std::uint64_t n = bad.sector_count();
    std::string text = std::to_string(n) + (n == 1 ? " unreadable sector" : " unreadable sectors");
    if (bad.empty()) return text;
    text += ": ";
    const auto& ranges = bad.ranges();
    // At least one range is shown, even when 0 is asked for.
    const std::size_t shown = std::min(ranges.size(), std::max<std::size_t>(shown_ranges, 1));
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(ranges[i].first);
        if (ranges[i].count > 1) {
            text += '-';
            text += std::to_string(ranges[i].end() - 1);
        }
    }
    const std::size_t rest = ranges.size() - shown;
    if (rest > 0) text += " and " + std::to_string(rest) + (rest == 1 ? " more range" : " more ranges");
    return text;
}

}  // namespace retrodisk::image
