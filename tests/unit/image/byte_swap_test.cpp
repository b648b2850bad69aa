/*
 * Checks the byte-level conversions of image data, and the counter that decides when a progress
 * display moves on. Swapping keeps the length, halving keeps one byte of two, and expanding puts a
 * zero back beside each kept byte.
 */
#include "image/byte_swap.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "image/progress_steps.h"

namespace retrodisk::image {
namespace {

TEST(ByteSwap, ExchangesBytesOfEveryWord) {
    // The six bytes past 128 KiB leave a tail that is no multiple of four or eight, so a swap done
    // in wider groups must still finish it.
    std::vector<std::uint8_t> src(131072 + 6);
    std::iota(src.begin(), src.end(), 0);
    std::vector<std::uint8_t> dst(src.size());
    swap_words(src.data(), dst.data(), src.size());
    for (std::size_t k = 0; k < src.size(); k += 2) {
        ASSERT_EQ(src[k], dst[k + 1]) << k;
        ASSERT_EQ(src[k + 1], dst[k]) << k;
    }
    const std::uint8_t abcd[4] = {'A', 'B', 'C', 'D'};
    std::uint8_t out[4];
    swap_words(abcd, out, 4);
    EXPECT_EQ(std::string("BADC"), std::string(out, out + 4));
}

TEST(ByteSwap, HalvingAndExpandingKeepEvenBytes) {
    std::vector<std::uint8_t> sector(512);
    std::iota(sector.begin(), sector.end(), 0);
    std::vector<std::uint8_t> half(256);
    halve_sectors(sector.data(), half.data(), 512);
    EXPECT_EQ(0, half[0]);
    EXPECT_EQ(2, half[1]);
    EXPECT_EQ(254, half[255] );  // byte 510 is 510 & 0xFF
    // The 0xEE fill shows that the odd bytes are written as zero, not just left alone.
    std::vector<std::uint8_t> full(512, 0xEE);
    expand_halved(half.data(), full.data(), 256);
    for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(half[i], full[2 * i]);
        ASSERT_EQ(0, full[2 * i + 1]);
    }
}

TEST(ProgressSteps, OneStepPerTwoPercentAtMostOncePerUnit) {
    ProgressSteps steps;
    int taken = 0;
    for (std::uint64_t done = 1; done <= 1000; ++done) taken += steps.after(done, 1000) ? 1 : 0;
    EXPECT_EQ(49, taken);  // thresholds 2, 4, ..., 98 are passed

    ProgressSteps coarse;
    EXPECT_TRUE(coarse.after(1, 2));   // 50 % > 2: one step only
    EXPECT_TRUE(coarse.after(2, 2));
    ProgressSteps huge;
    // 42949672 * 100 is 4294967200, just below the total of 4294967295, so the whole percentage is
    // still 0.
    EXPECT_FALSE(huge.after(0xFFFFFFFFu / 100, 0xFFFFFFFFu));  // no overflow: 0 %
}

}  // namespace
}  // namespace retrodisk::image
