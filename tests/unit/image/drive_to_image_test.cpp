#include "image/drive_to_image.h"

#include <gtest/gtest.h>

#include "image/hdf_header.h"
#include "image/transfer_texts.h"
#include "support/temp_dir.h"
#include "transfer_fixtures.h"
#include "ui/memory_ui.h"

namespace retrodisk::image {
namespace {

using test::pattern;
using test::range_state;

struct ReadCase {
    image::ImageFormat format;
    bool swap;
    std::size_t file_size;
    const char* status;
};

class DriveToImageFormats : public ::testing::TestWithParam<ReadCase> {};

// 300 sectors: one chunk and 44 single sectors, from sector 5 of the drive.
TEST_P(DriveToImageFormats, CopiesChunkAndSingleSectorsInTheFormat) {
    const ReadCase c = GetParam();
    const auto drive_bytes = pattern(400 * 512);
    MemoryStorage drive(drive_bytes), image;
    ProgramState state = range_state(c.format, 5, 300, c.swap);
    state.sectors_per_track = 63;
    state.heads = 16;
    state.cylinders = 300;
    ui::MemoryActivity activity;

    TransferResult r = copy_drive_to_image(drive, image, state, activity);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(300u, r.sectors_done);
    const auto& out = image.bytes();
    ASSERT_EQ(c.file_size, out.size());
    EXPECT_EQ(c.status, status_text(TransferKind::read, r, true));

    std::size_t header = c.format == raw ? 0 : 128;
    if (header != 0) {
        HdfHeader expected = fill_hdf_header(c.format, 63, 16, 300);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    }
    const std::uint8_t* sector5 = drive_bytes.data() + 5 * 512;
    for (std::size_t s : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{299}}) {
        const std::uint8_t* src = sector5 + s * 512;
        for (std::size_t i = 0; i < 512; i += 2) {
            if (c.format == hdf256) {
                ASSERT_EQ(src[i], out[header + s * 256 + i / 2]) << s << ' ' << i;  // never swapped
            } else if (c.swap) {
                ASSERT_EQ(src[i + 1], out[header + s * 512 + i]) << s << ' ' << i;
                ASSERT_EQ(src[i], out[header + s * 512 + i + 1]) << s << ' ' << i;
            } else {
                ASSERT_EQ(src[i], out[header + s * 512 + i]) << s << ' ' << i;
            }
        }
    }
    EXPECT_EQ(0, activity.polls);  // fewer than 1280 sectors are never polled
    EXPECT_FALSE(activity.waiting);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DriveToImageFormats,
    ::testing::Values(ReadCase{raw, false, 153600, "300 sectors copied from drive into file of 153600 bytes."},
                      ReadCase{raw, true, 153600, "300 sectors copied from drive into file of 153600 bytes."},
                      ReadCase{hdf, false, 153728, "300 sectors copied from drive into file of 153728 bytes."},
                      ReadCase{hdf, true, 153728, "300 sectors copied from drive into file of 153728 bytes."},
                      ReadCase{hdf256, false, 76928, "300 sectors copied from drive into file of 76928 bytes."},
                      ReadCase{hdf256, true, 76928, "300 sectors copied from drive into file of 76928 bytes."}));

TEST(DriveToImage, EmptyRangeGivesEmptyFileOrHeader) {
    MemoryStorage drive(pattern(4 * 512));
    for (image::ImageFormat format : {raw, hdf}) {
        MemoryStorage image;
        ui::MemoryActivity activity;
        TransferResult r = copy_drive_to_image(drive, image, range_state(format, 0, 0), activity);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(format == raw ? 0u : 128u, image.bytes().size());
        EXPECT_EQ(format == raw ? "0 sectors copied from drive into file of 0 bytes."
                                : "0 sectors copied from drive into file of 128 bytes.",
                  status_text(TransferKind::read, r, true));
    }
}

// A bad sector stops the copy: the sectors before it are in the file, nothing after,
// and the message names the drive's sector.
TEST(DriveToImage, ReadErrorStopsAtTheBadSector) {
    for (std::uint32_t bad : {700u, 1030u}) {  // inside a chunk; among the single sectors
        test::BadSectorStorage drive(pattern(1100 * 512), std::uint64_t{bad} * 512);
        MemoryStorage image;
        ui::MemoryActivity activity;
        TransferResult r = copy_drive_to_image(drive, image, range_state(raw, 10, 1060), activity);
        EXPECT_EQ(TransferError::read, r.error);
        EXPECT_EQ(bad, r.failed_sector);
        EXPECT_EQ(bad - 10, r.sectors_done);
        EXPECT_EQ(std::uint64_t{bad - 10} * 512, image.bytes().size());
        const auto messages = result_messages(TransferKind::read, r);
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ((ui::Message{"Read error at sector " + std::to_string(bad), "Error", ui::Icon::error,
                               ui::Buttons::ok}),
                  messages[0]);
    }
}

TEST(DriveToImage, FullDiskStopsWithWriteError) {
    MemoryStorage drive(pattern(600 * 512));
    MemoryStorage image = test::full_at(128 + 300 * 256 + 100);
    ui::MemoryActivity activity;
    TransferResult r = copy_drive_to_image(drive, image, range_state(hdf256, 0, 600), activity);
    EXPECT_EQ(TransferError::write, r.error);
    EXPECT_EQ(300u, r.sectors_done);
    EXPECT_EQ(300u, r.failed_sector);
    EXPECT_EQ("Write error at sector 300", result_messages(TransferKind::read, r)[0].text);
}

// The poll comes before the fifth, ninth ... chunk; stopping there keeps four chunks.
TEST(DriveToImage, AbortAtPollKeepsChunksDone) {
    MemoryStorage drive(pattern(3000 * 512)), image;
    ui::MemoryActivity activity;
    activity.abort_at_poll = 2;
    TransferResult r = copy_drive_to_image(drive, image, range_state(raw, 0, 3000), activity);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(2, activity.polls);
    EXPECT_EQ(2048u, r.sectors_done);
    EXPECT_EQ(2048u * 512, image.bytes().size());
    EXPECT_EQ("2048 sectors copied from drive into file of 1048576 bytes.", status_text(TransferKind::read, r, true));
}

TEST(DriveToImage, OpensDriveAndCreatesImage) {
    retrodisk::test::TempDir dir;
    const std::string drive = dir.file("drive.img"), out = dir.file("out.img");
    retrodisk::test::write_file(drive, pattern(8 * 512));
    ui::MemoryActivity activity;
    int started = 0;
    ProgramState state = range_state(raw, 0, 8);

    TransferResult r = read_drive_to_image(state, "", out, activity, [&] { ++started; });
    EXPECT_EQ(TransferError::open_source, r.error);  // no drive selected
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(2u, result_messages(TransferKind::read, r).size());  // Access denied, then Save file failed.

    r = read_drive_to_image(state, drive, dir.file("missing/out.img"), activity, [&] { ++started; });
    EXPECT_EQ(TransferError::open_target, r.error);

    r = read_drive_to_image(state, drive, drive, activity, [&] { ++started; });
    EXPECT_EQ(TransferError::same_file, r.error);
    EXPECT_EQ(pattern(8 * 512), retrodisk::test::read_file(drive));  // the source survives
    EXPECT_EQ(0, started);

    r = read_drive_to_image(state, drive, out, activity, [&] { ++started; });
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(1, started);
    EXPECT_EQ(pattern(8 * 512), retrodisk::test::read_file(out));
}

}  // namespace
}  // namespace retrodisk::image
