/*
 * Checks the speed and time-left text of a running transfer, first as plain formatting, then
 * through a rate object fed running byte totals. Time points are built from a fixed zero point and
 * passed in, so no test sleeps or reads a clock. An empty result means there is no new text to
 * show.
 */
#include "image/transfer_rate.h"

#include <gtest/gtest.h>

namespace retrodisk::image {
namespace {

using namespace std::chrono_literals;
using Clock = TransferRate::Clock;

constexpr std::uint64_t mb = 1000000;
const Clock::time_point t0{};

TEST(RateText, Forms) {
    EXPECT_EQ("12.3 MB/s, 0:42 left", rate_text(12.3e6, 42));
    EXPECT_EQ("12.3 MB/s, 10:00 left", rate_text(12.34e6, 600));
    EXPECT_EQ("512 kB/s, 1:02:05 left", rate_text(512e3, 3725));
    // Just under a megabyte takes the MB form, since rounding to whole kilobytes would give 1000
    // kB/s.
    EXPECT_EQ("1.0 MB/s", rate_text(999.7e3, std::nullopt));
    EXPECT_EQ("0 kB/s", rate_text(0, std::nullopt));
}

TEST(TransferRate, TextsAtMostFourTimesASecond) {
    TransferRate rate(100 * mb, t0);
    EXPECT_FALSE(rate.update(1 * mb, t0 + 100ms));
    EXPECT_EQ("10.0 MB/s, 0:09 left", rate.update(10 * mb, t0 + 1s));
    EXPECT_FALSE(rate.update(11 * mb, t0 + 1s + 249ms));
    // 87.5 MB left at 10 MB/s is 8.75 s, shown as 0:09, so the time is not cut down to whole
    // seconds.
    EXPECT_EQ("10.0 MB/s, 0:09 left", rate.update(12 * mb + 500000, t0 + 1s + 250ms));
}

TEST(TransferRate, FollowsASlowerDriveWithinTheWindow) {
    TransferRate rate(400 * mb, t0);
    std::uint64_t done = 0;
    auto now = t0;
    for (int i = 0; i < 40; ++i) {  // 10 s at 20 MB/s
        now += 250ms;
        done += 5 * mb;
        rate.update(done, now);
    }
    // Then 2 MB/s: after a full window the fast part no longer counts.
    std::optional<std::string> text;
    // Twenty steps of 250 ms make 5 s, so the window may be no longer than that.
    for (int i = 0; i < 20; ++i) {
        now += 250ms;
        done += mb / 2;
        text = rate.update(done, now);
    }
    EXPECT_EQ("2.0 MB/s, 1:35 left", text);  // 190 MB to go
}

TEST(TransferRate, EndShowsTheAverageOnce) {
    TransferRate rate(30 * mb, t0);
    rate.update(10 * mb, t0 + 1s);
    EXPECT_EQ("15.0 MB/s", rate.update(30 * mb, t0 + 2s));  // at once, however soon
    EXPECT_FALSE(rate.update(30 * mb, t0 + 5s));
}

TEST(TransferRate, UnknownSizeShowsTheRateAlone) {
    TransferRate rate(0, t0);
    EXPECT_EQ("4.0 MB/s", rate.update(2 * mb, t0 + 500ms));
    EXPECT_EQ("0 kB/s", TransferRate(0, t0).update(0, t0 + 1s));
}

}  // namespace
}  // namespace retrodisk::image
