/*
 * Checks Medium, which maps sector numbers onto a storage according to a SectorLayout: byte offset
 * of sector 0, sector size, low-byte access and swapping. Most tests fill a MemoryStorage, move it
 * into a Medium and compare what is read, or left in the storage, with the original bytes.
 * Transfers report success as a bool.
 */
#include "image/medium.h"

#include <gtest/gtest.h>

#include <numeric>

namespace retrodisk::image {
namespace {

// Consecutive bytes differ by 7, and i / 256 sets the 256-byte blocks apart: byte 0 is 0 and byte
// 256 is 1793 cut to 1. Without it a wrong sector would look right.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return v;
}

Medium memory_medium(std::vector<std::uint8_t> bytes, SectorLayout layout) {
    return Medium(std::make_unique<MemoryStorage>(std::move(bytes)), layout);
}

TEST(Medium, PlainSectorsStepOverHeader) {
    auto bytes = counting(128 + 4 * 512);
    Medium m = memory_medium(bytes, {128, 512, false, false});
    EXPECT_EQ(4u, m.sector_count());
    std::vector<std::uint8_t> out(1024);
    ASSERT_TRUE(m.read_sectors(2, 2, out.data()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 128 + 1024));
    EXPECT_FALSE(m.read_sectors(3, 2, out.data()));  // runs past the end
}

TEST(Medium, SwappedMediumReadsAndWritesLogicalOrder) {
    auto bytes = counting(2 * 512);
    Medium m = memory_medium(bytes, {0, 512, false, true});
    std::vector<std::uint8_t> out(512);
    ASSERT_TRUE(m.read_sectors(1, 1, out.data()));
    EXPECT_EQ(bytes[512 + 1], out[0]);
    EXPECT_EQ(bytes[512], out[1]);
    // Writing swaps again, so sector 1, read in logical order, arrives in sector 0 exactly as it
    // was stored.
    ASSERT_TRUE(m.write_sectors(0, 1, out.data()));
    auto& stored = static_cast<MemoryStorage&>(m.storage()).bytes();
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 512, bytes.begin() + 512));
}

TEST(Medium, LowByteAccessUsesEvenBytesOfDriveSectors) {
    auto bytes = counting(4 * 512);
    Medium m = memory_medium(bytes, {0, 256, true, false});
    // A 256-byte sector takes up 512 bytes of storage here, so 2048 bytes make 4.
    EXPECT_EQ(4u, m.sector_count());
    std::vector<std::uint8_t> out(512);
    ASSERT_TRUE(m.read_sectors(1, 2, out.data()));
    for (std::size_t i = 0; i < 512; ++i) ASSERT_EQ(bytes[512 + 2 * i], out[i]) << i;
    std::vector<std::uint8_t> data(256, 0xAB);
    ASSERT_TRUE(m.write_sectors(3, 1, data.data()));
    auto& stored = static_cast<MemoryStorage&>(m.storage()).bytes();
    EXPECT_EQ(0xAB, stored[3 * 512]);
    // Odd bytes are overwritten with 0, not kept.
    EXPECT_EQ(0x00, stored[3 * 512 + 1]);
    EXPECT_EQ(4u * 512, stored.size());
}

TEST(Medium, HalvedImageSectorsAre256Bytes) {
    auto bytes = counting(128 + 3 * 256);
    Medium m = memory_medium(bytes, {128, 256, false, false});
    EXPECT_EQ(3u, m.sector_count());
    std::vector<std::uint8_t> out(256);
    ASSERT_TRUE(m.read_sectors(2, 1, out.data()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 128 + 512));
}

TEST(Medium, ShortWriteIsReported) {
    auto storage = std::make_unique<MemoryStorage>(std::vector<std::uint8_t>(1024));
    // Stops the storage from growing; otherwise the second write, which ends at byte 1536, would
    // succeed.
    storage->fixed_size = 1024;
    Medium m(std::move(storage), {});
    std::vector<std::uint8_t> data(1024, 1);
    EXPECT_TRUE(m.write_sectors(0, 2, data.data()));
    EXPECT_FALSE(m.write_sectors(1, 2, data.data()));
}

TEST(Medium, NothingSelectedOpensNothing) {
    ProgramState state;
    // A path alone selects nothing: drive_number is still at its default.
    state.medium_path = "/dev/null";
    EXPECT_EQ(nullptr, open_selected_medium(state, platform::Access::read));
}

}  // namespace
}  // namespace retrodisk::image
