// The sectors a rescue read could not read, gathered as it goes: neighbouring
// sectors merge into ranges, and the ranges make the closing summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace retrodisk::image {

struct SectorRange {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    std::uint64_t end() const { return first + count; }  // one past the last
    bool operator==(const SectorRange&) const = default;
};

class BadSectors {
public:
    // Adds `count` sectors from `first` on, in any order; repeats are counted once.
    void add(std::uint64_t first, std::uint64_t count = 1);

    // Sorted, neither overlapping nor touching.
    const std::vector<SectorRange>& ranges() const { return ranges_; }
    std::uint64_t sector_count() const { return sector_count_; }
    bool empty() const { return ranges_.empty(); }

private:
    std::vector<SectorRange> ranges_;
    std::uint64_t sector_count_ = 0;
};

// "5 unreadable sectors: 100-103, 2048"; past `shown_ranges` ranges the rest is
// counted: "... 9000-9001 and 12 more ranges". Sector numbers are those of the medium.
std::string unreadable_sectors_text(const BadSectors& bad, std::size_t shown_ranges = 8);

}  // namespace retrodisk::image
