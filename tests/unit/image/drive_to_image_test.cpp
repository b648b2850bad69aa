/*
 * Checks copying a sector range from a drive into an image, in memory and through real paths.
 * copy_drive_to_image works on storages that are already open and puts the header, if the format
 * has one, in front of the sectors; read_drive_to_image adds opening both ends and reports the
 * start through a callback. Results come back as a TransferResult, which status_text and
 * result_messages turn into the user's wording.
 */
#include "image/drive_to_image.h"

#include <gtest/gtest.h>

#include "image/hdf_header.h"
#include "image/transfer_texts.h"
#include "support/temp_dir.h"
#include "transfer_fixtures.h"
#include "support/memory_ui.h"

namespace retrodisk::image {
namespace {

using test::range_state;
using test::sector_pattern;

// One format and swap setting with the image size it must give: 300 * 512 = 153600 for raw, 128
// more for hdf, and 128 + 300 * 256 = 76928 for hdf256.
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
    const auto drive_bytes = sector_pattern(400 * 512);
    MemoryStorage drive(drive_bytes), image;
    ProgramState state = range_state(c.format, 5, 300, c.swap);
    // The geometry goes into the header that is compared below; the copied range comes from
    // range_state.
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
    // Sectors 0 and 255 are the ends of the 256-sector chunk, 256 and 299 those of the
    // single-sector rest, so an offset error at the seam shows up.
    for (std::size_t s : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{299}}) {
        const std::uint8_t* src = sector5 + s * 512;
        for (std::size_t i = 0; i < 512; i += 2) {
            if (c.format == hdf256) {
                // hdf256 keeps the even bytes of a sector: source byte 510 lands at byte 255 of
                // the stored half.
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
    MemoryStorage drive(sector_pattern(4 * 512));
    for (image::ImageFormat format : {raw, hdf}) {
        MemoryStorage image;
        ui::MemoryActivity activity;
        // A count of 0 still succeeds, and the hdf header is written although no sector follows.
        TransferResult r = copy_drive_to_image(drive, image, range_state(format, 0, 0), activity);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(format == raw ? 0u : 128u, image.bytes().size());
        EXPECT_EQ(format == raw ? "0 sectors copied from drive into file of 0 bytes."
                                : "0 sectors copied from drive into file of 128 bytes.",
                  status_text(TransferKind::read, r, true));
    }
}

// Three failures come first: no source, a target folder that is missing, and source equal to
// target. None of them may call the start callback; the complete open calls it once.
TEST(DriveToImage, OpensDriveAndCreatesImage) {
    retrodisk::test::TempDir dir;
    const std::string drive = dir.file("drive.img"), out = dir.file("out.img");
    retrodisk::test::write_file(drive, sector_pattern(8 * 512));
    ui::MemoryActivity activity;
    int started = 0;
    ProgramState state = range_state(raw, 0, 8);

    TransferResult r = read_drive_to_image(state, "", out, activity, [&] { ++started; });
    EXPECT_EQ(TransferError::open_source, r.error);  // no drive selected
    // A source that cannot be opened must leave no empty target behind.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(2u, result_messages(TransferKind::read, r).size());  // Access denied, then Save file failed.

    r = read_drive_to_image(state, drive, dir.file("missing/out.img"), activity, [&] { ++started; });
    EXPECT_EQ(TransferError::open_target, r.error);

    // Source and target must be compared before the target is created, as creating it would empty
    // the drive image.
    r = read_drive_to_image(state, drive, drive, activity, [&] { ++started; });
    EXPECT_EQ(TransferError::same_file, r.error);
    EXPECT_EQ(sector_pattern(8 * 512), retrodisk::test::read_file(drive));  // the source survives
    EXPECT_EQ(0, started);

    r = read_drive_to_image(state, drive, out, activity, [&] { ++started; });
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(1, started);
    EXPECT_EQ(sector_pattern(8 * 512), retrodisk::test::read_file(out));
}

}  // namespace
}  // namespace retrodisk::image
