/*
 * Checks sector reads against the device itself rather than the kernel's page cache. The tests
 * write a numbered image into a temporary folder, put a loop device or a FUSE mount over it where
 * they need one, and compare what DirectReader or a buffered descriptor returns with the copy in
 * memory. A test that can't get its loop device or mount skips itself instead of failing.
 */
#include "platform/direct_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/aligned_buffer.h"
#include "platform/page_cache.h"
#include "support/faulty_loop.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace retrodisk::platform {
namespace {

using test::shell_quoted;

// The count wraps at 251, which doesn't divide 512, and each sector adds 31, so a read from the
// wrong place shows up. Sector 1 starts at i = 512 with 31 + 10 = 41; sector 10 starts at i = 5120
// with 310 + 100 = 410, which the cast cuts to 154.
std::vector<std::uint8_t> numbered_sectors(std::size_t sectors) {
    std::vector<std::uint8_t> bytes(sectors * 512);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i / 512 * 31 + i % 251);
    return bytes;
}

bool sector_equals(const AlignedBuffer& buffer, const std::vector<std::uint8_t>& image, std::size_t sector) {
    return std::memcmp(buffer.data(), image.data() + sector * 512, 512) == 0;
}

TEST(DirectReader, ReadsAFileDirectly) {
    test::TempDir dir;
    const auto image = numbered_sectors(64);
    test::write_file(dir.file("card.img"), image);
    DirectReader reader = DirectReader::open(dir.file("card.img"));
    ASSERT_TRUE(reader);
    AlignedBuffer buffer(8192);
    // Offset and length are multiples of 4096 and the buffer is aligned, as direct reads may
    // demand.
    EXPECT_EQ(8192u, reader.read_at(4096, buffer.data(), 8192));
    EXPECT_EQ(0, std::memcmp(buffer.data(), image.data() + 4096, 8192));
    // At the end of the file: short, and no error.
    EXPECT_EQ(4096u, reader.read_at(image.size() - 4096, buffer.data(), 8192));
    EXPECT_EQ(0, reader.error());
    EXPECT_FALSE(DirectReader::open(dir.file("missing.img")));
}

// On a drive with bad sectors each direct read fails or succeeds by itself: the
// neighbours of a bad sector read, though they share its page.
TEST(DirectReader, FailsExactlyTheBadSectorsOfADrive) {
    test::TempDir dir;
    const auto image = numbered_sectors(256);
    test::write_file(dir.file("card.img"), image);
    test::FaultyLoop loop(dir.file("card.img"), "51200+512,0x10000+1024");  // sectors 100, 128-129
    if (loop.device().empty()) GTEST_SKIP() << loop.why_not();
    DirectReader reader = DirectReader::open(loop.device());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader.direct());
    EXPECT_EQ(512u, reader.block_size());
    AlignedBuffer buffer(512);
    // With 4096-byte pages, 99, 101 and 103 lie in the page of bad sector 100, and 130 in that of
    // 128 and 129. 127 ends the page before, and 0 and 255 are the ends of the drive.
    for (std::size_t sector : {0u, 99u, 101u, 103u, 127u, 130u, 255u}) {
        ASSERT_EQ(512u, reader.read_at(sector * 512, buffer.data(), 512)) << sector;
        EXPECT_TRUE(sector_equals(buffer, image, sector)) << sector;
    }
    for (std::size_t sector : {100u, 128u, 129u}) {
        EXPECT_EQ(0u, reader.read_at(sector * 512, buffer.data(), 512)) << sector;
        EXPECT_EQ(EIO, reader.error()) << sector;
    }
    // Sectors 64 to 127 take in bad sector 100, so the read must come back short with EIO. How
    // many bytes arrive before the fault is left open.
    AlignedBuffer chunk(64 * 512);
    EXPECT_LT(reader.read_at(64 * 512, chunk.data(), 64 * 512), 64u * 512);
    EXPECT_EQ(EIO, reader.error());
    // A media error is no reason to fall back to buffered reads: the reader stays direct after
    // EIO.
    EXPECT_TRUE(reader.direct());
}

// A FUSE file system mounted for one test, without a loop device.
class FuseMount {
public:
    // Mounting needs the tool's path, root and access to /dev/fuse. Without them, or when the
    // command fails, mounted_ stays false and the caller has to ask mounted() before using the
    // folder.
    FuseMount(const std::string& image, const std::string& options, const std::string& folder) : folder_(folder) {
        const std::string fuse = FAULTY_FUSE;
        if (fuse.empty() || ::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) return;
        std::filesystem::create_directory(folder);
        mounted_ = test::run_command(shell_quoted(fuse) + " " + options + " " + shell_quoted(image) + " - " +
                                     shell_quoted(folder))
                       .status == 0;
    }
    ~FuseMount() {
        if (mounted_) test::run_command("fusermount3 -u " + shell_quoted(folder_));
    }
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

TEST(DirectReader, FallsBackWhereDirectReadsAreRefused) {
    test::TempDir dir;
    const auto image = numbered_sectors(16);
    test::write_file(dir.file("card.img"), image);
    // Declared after dir, so it is destroyed first and unmounts while the temporary folder still
    // exists.
    FuseMount mount(dir.file("card.img"), "--refuse-direct", dir.file("mnt"));
    if (!mount.mounted()) GTEST_SKIP() << "no FUSE here";
    // Proves the premise first: a plain O_DIRECT open must fail here with EINVAL, or the fallback
    // below would not be tested. Clearing errno rules out a value left by an earlier call.
    errno = 0;
    ASSERT_EQ(-1, ::open(dir.file("mnt/disk").c_str(), O_RDONLY | O_DIRECT));
    ASSERT_EQ(EINVAL, errno);

    DirectReader reader = DirectReader::open(dir.file("mnt/disk"));
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader.direct());
    AlignedBuffer buffer(512);
    ASSERT_EQ(512u, reader.read_at(3 * 512, buffer.data(), 512));
    EXPECT_TRUE(sector_equals(buffer, image, 3));
}

// What a drive holds after the write, not what the cache kept of it: the image
// under the loop device changes behind the cache's back, and a read-back must see it.
TEST(PageCache, ReadBackSeesTheDeviceNotTheCache) {
    test::TempDir dir;
    auto image = numbered_sectors(256);
    test::write_file(dir.file("card.img"), image);
    test::FaultyLoop loop(dir.file("card.img"), "-");
    if (loop.device().empty()) GTEST_SKIP() << loop.why_not();
    OwnedFd device(::open(loop.device().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(device.get(), 0);
    std::uint8_t sector[512];
    ASSERT_EQ(512, ::pread(device.get(), sector, 512, 10 * 512));  // now cached

    // From here image holds the expected new sector 10, while the cached copy still starts with
    // 154, so a first byte of 0xE5 tells new from old.
    std::fill(image.begin() + 10 * 512, image.begin() + 11 * 512, 0xE5);
    {
        OwnedFd file(::open(dir.file("card.img").c_str(), O_WRONLY));
        ASSERT_EQ(512, ::pwrite(file.get(), image.data() + 10 * 512, 512, 10 * 512));
    }
    ASSERT_EQ(512, ::pread(device.get(), sector, 512, 10 * 512));
    // Without a stale copy in the cache the checks below would pass even for reads that go through
    // it, so they would prove nothing.
    if (sector[0] == 0xE5) GTEST_SKIP() << "the cache let go of the sector by itself";

    // The direct read has to come before the drop, while the cache still holds the old sector.
    DirectReader reader = DirectReader::open(loop.device());
    AlignedBuffer buffer(512);
    ASSERT_EQ(512u, reader.read_at(10 * 512, buffer.data(), 512));
    EXPECT_TRUE(sector_equals(buffer, image, 10));

    // Drops the whole 131072 bytes of the drive; the same buffered descriptor must then fetch the
    // sector anew.
    ASSERT_TRUE(drop_cached_range(device.get(), 0, image.size()));
    ASSERT_EQ(512, ::pread(device.get(), sector, 512, 10 * 512));
    EXPECT_EQ(0, std::memcmp(sector, image.data() + 10 * 512, 512));
}

TEST(PageCache, FilesAndBadDescriptors) {
    test::TempDir dir;
    test::write_file(dir.file("card.img"), numbered_sectors(8));
    OwnedFd file(::open(dir.file("card.img").c_str(), O_RDONLY | O_CLOEXEC));
    // Regular files are accepted as well as devices, and a bad descriptor is reported by false.
    EXPECT_TRUE(drop_cached_range(file.get(), 0, 4096));
    EXPECT_FALSE(drop_cached_range(-1, 0, 4096));
}

}  // namespace
}  // namespace retrodisk::platform
