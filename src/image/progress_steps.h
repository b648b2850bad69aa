// The progress bar's steps: one step of 0..49 each time another 2 % is passed.
#pragma once

#include <cstdint>

namespace retrodisk::image {

class ProgressSteps {
public:
    // True when the bar should advance by one step after `done` of `total` units.
    bool after(std::uint64_t done, std::uint64_t total) {
        if (total == 0) return false;
        std::uint64_t percent = done * 100 / total;
        if (percent > threshold_) {
            threshold_ += 2;
            return true;
        }
        return false;
    }

private:
    std::uint64_t threshold_ = 2;
};

}  // namespace retrodisk::image
