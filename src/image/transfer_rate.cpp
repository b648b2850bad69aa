/*
 * Turns byte counts and clock readings into the short progress text of a transfer. A call to
 * update either returns nothing, because the last text is too recent, or records a sample, works
 * out the rate over the recent samples and has rate_text word it. The call that reaches a known
 * total closes the object: it returns the average since the start, and later calls return nothing.
 */
#include "image/transfer_rate.h"

#include <cmath>
#include <cstdio>

namespace retrodisk::image {
namespace {

double seconds_between(TransferRate::Clock::time_point from, TransferRate::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

TransferRate::TransferRate(std::uint64_t total_bytes, Clock::time_point start)
    : total_(total_bytes), start_(start), last_shown_(start) {
    samples_.push_back({start, 0});
}

std::optional<std::string> TransferRate::update(std::uint64_t bytes_done, Clock::time_point now) {
    const bool all_done = total_ > 0 && bytes_done >= total_;
    // The first text waits a full interval too, since last_shown_ begins at the start time.
    if (finished_ || (!all_done && now - last_shown_ < interval)) return std::nullopt;
    last_shown_ = now;
    if (all_done) {
        finished_ = true;
        const double elapsed = seconds_between(start_, now);
        return rate_text(elapsed > 0 ? static_cast<double>(bytes_done) / elapsed : 0.0, std::nullopt);
    }
    samples_.push_back({now, bytes_done});
    // Keep one sample at or before the window's start, so the window stays full.
    while (samples_.size() > 2 && now - samples_[1].time >= window) samples_.pop_front();
    const Sample& oldest = samples_.front();
    const double elapsed = seconds_between(oldest.time, now);
    const double rate =
        elapsed > 0 && bytes_done > oldest.bytes ? static_cast<double>(bytes_done - oldest.bytes) / elapsed : 0.0;
    std::optional<std::uint64_t> left;
    // bytes_done is below total_ here, because the finished case returned above, so the unsigned
    // subtraction cannot wrap. With 3,000,000 bytes left at 2,000,000 bytes per second, 1.5 s is
    // rounded up to 2.
    if (total_ > 0 && rate > 0)
        left = static_cast<std::uint64_t>(std::ceil(static_cast<double>(total_ - bytes_done) / rate));
    return rate_text(rate, left);
}

std::string rate_text(double bytes_per_second, std::optional<std::uint64_t> seconds_left) {
    char text[64];
    if (bytes_per_second >= 999.5e3)  // what would print as "1000 kB/s"
        std::snprintf(text, sizeof text, "%.1f MB/s", bytes_per_second / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f kB/s", bytes_per_second / 1e3);
    std::string result = text;
    if (!seconds_left) return result;
    // 3725 seconds give 1:02:05 and 42 give 0:42.
    const std::uint64_t s = *seconds_left;
    if (s >= 3600)
        std::snprintf(text, sizeof text, ", %llu:%02llu:%02llu left", static_cast<unsigned long long>(s / 3600),
                      static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    else
        std::snprintf(text, sizeof text, ", %llu:%02llu left", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    return result + text;
}

}  // namespace retrodisk::image
