#include "image/sparse_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "image/transfer_constants.h"
#include "support/temp_dir.h"

namespace retrodisk::image {
namespace {

TEST(AllZero, FindsAnyByteSet) {
    std::vector<std::uint8_t> chunk(chunk_bytes, 0);
    EXPECT_TRUE(all_zero(chunk.data(), chunk.size()));
    EXPECT_TRUE(all_zero(chunk.data(), 0));
    EXPECT_TRUE(all_zero(chunk.data(), 5));
    for (const std::size_t at : {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{17}, chunk_bytes / 2,
                                 chunk_bytes - 1}) {
        chunk[at] = 0x80;
        EXPECT_FALSE(all_zero(chunk.data(), chunk.size())) << at;
        chunk[at] = 0;
    }
    chunk[3] = 1;
    EXPECT_FALSE(all_zero(chunk.data(), 4));
}

std::vector<std::uint8_t> chunk_of(std::uint8_t value) { return std::vector<std::uint8_t>(chunk_bytes, value); }

// Zero chunks become holes, the size stays that of the image (trailing zeros
// included), and the file reads back as written.
TEST(SparseWriter, LeavesHolesAndKeepsTheSize) {
    retrodisk::test::TempDir dir;
    const std::string path = dir.file("sparse.img");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<std::vector<std::uint8_t>> chunks{chunk_of(0), chunk_of(0xe5), chunk_of(0), chunk_of(0),
                                                        chunk_of(0), chunk_of(7),    chunk_of(0), chunk_of(0)};
    SparseWriter writer(fd);
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunk_bytes, writer.write_at(i * chunk_bytes, chunks[i].data(), chunk_bytes));
        expected.insert(expected.end(), chunks[i].begin(), chunks[i].end());
    }
    ASSERT_TRUE(writer.finish(expected.size()));
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(static_cast<off_t>(expected.size()), st.st_size);
    // Two data chunks allocated; a little more for the file system's own blocks.
    EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, 2 * chunk_bytes + 65536);
    EXPECT_TRUE(retrodisk::test::read_file(path) == expected);
}

// Over a file that already holds data, zeros are written: old bytes never show
// through a hole.
TEST(SparseWriter, WritesZerosOverOldData) {
    retrodisk::test::TempDir dir;
    const std::string path = dir.file("old.img");
    retrodisk::test::write_file(path, chunk_of(0x55));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    SparseWriter writer(fd);
    const auto zeros = chunk_of(0);
    EXPECT_EQ(chunk_bytes, writer.write_at(0, zeros.data(), chunk_bytes));
    ASSERT_TRUE(writer.finish(chunk_bytes));
    ::close(fd);
    EXPECT_TRUE(retrodisk::test::read_file(path) == zeros);
}

}  // namespace
}  // namespace retrodisk::image
