// Rate and time left of a transfer, for its status line and the command line's
// progress: "12.3 MB/s, 0:42 left". The caller passes the clock's readings, so the
// same value serves a real transfer and a test.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace retrodisk::image {

class TransferRate {
public:
    using Clock = std::chrono::steady_clock;
    // New texts come at most this often, so that showing them costs nothing.
    static constexpr std::chrono::milliseconds interval{250};
    // The rate is that of the last few seconds: it follows a drive that slows
    // down, yet does not jump with every chunk.
    static constexpr std::chrono::seconds window{5};

    // `total_bytes` 0 when the size is not known (then no time left is told).
    TransferRate(std::uint64_t total_bytes, Clock::time_point start);

    // The text to show now that `bytes_done` bytes have moved, when one is due:
    // an interval after the last one, and always once all bytes are done (then
    // the average rate of the whole transfer, without time left). Nothing when
    // the last text still stands.
    std::optional<std::string> update(std::uint64_t bytes_done, Clock::time_point now);

private:
    struct Sample {
        Clock::time_point time;
        std::uint64_t bytes;
    };
    std::uint64_t total_;
    Clock::time_point start_;
    Clock::time_point last_shown_;
    bool finished_ = false;
    std::deque<Sample> samples_;  // the shown updates within the window, oldest first
};

// "12.3 MB/s, 0:42 left" (MB are 10^6 bytes, as dd counts them; below 1 MB/s in
// kB/s); without `seconds_left` the rate alone. The time is M:SS, or H:MM:SS from
// an hour on.
std::string rate_text(double bytes_per_second, std::optional<std::uint64_t> seconds_left);

}  // namespace retrodisk::image
