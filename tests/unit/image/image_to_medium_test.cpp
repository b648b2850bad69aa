/*
 * Checks writing an image onto a drive or file, in memory and through ProgramState.
 * copy_image_to_medium takes the image from its start, skips the header if the format has one, and
 * places the sectors from the range's first sector on, ending at the count or at the image's last
 * whole sector, whichever comes first. write_image_to_medium opens the selected target, then the
 * image, and runs the copy; it also records a drive's device path in the state.
 */
#include "image/image_to_medium.h"

#include <gtest/gtest.h>

#include "image/transfer_texts.h"
#include "support/temp_dir.h"
#include "transfer_fixtures.h"
#include "support/memory_ui.h"

namespace retrodisk::image {
namespace {

using test::range_state;
using test::sector_pattern;

TEST(ImageToMedium, WritesWhatTheImageHoldsUpToTheCount) {
    const auto image_bytes = sector_pattern(300 * 512);
    struct Case {
        std::uint32_t count, sectors;
        const char* status;
    };
    for (Case c : {Case{1000, 300, "153600 bytes (300 sectors ) written to drive."},
                   Case{100, 100, "51200 bytes (100 sectors ) written to drive."}}) {
        // 0xEE fills the target so that a byte written outside the range can be seen.
        MemoryStorage image(image_bytes), drive(std::vector<std::uint8_t>(2000 * 512, 0xEE));
        ui::MemoryActivity activity;
        TransferResult r = copy_image_to_medium(image, drive, range_state(raw, 7, c.count), activity);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(c.sectors, r.sectors_done);
        EXPECT_EQ(c.status, status_text(TransferKind::write, r, true));
        const auto& out = drive.bytes();
        EXPECT_TRUE(std::equal(image_bytes.begin(), image_bytes.begin() + c.sectors * 512, out.begin() + 7 * 512));
        // Sector 7 is the first one written; the byte before it and the first byte after the
        // copied sectors keep the fill.
        EXPECT_EQ(0xEE, out[7 * 512 - 1]);
        EXPECT_EQ(0xEE, out[(7 + c.sectors) * 512]);
    }
}

// With RAW chosen the header is data; the tail that is no whole sector is dropped.
TEST(ImageToMedium, HdfWrittenAsRawKeepsHeaderAsData) {
    const auto image_bytes = sector_pattern(128 + 10 * 512);
    MemoryStorage image(image_bytes), target;
    ui::MemoryActivity activity;
    TransferResult r = copy_image_to_medium(image, target, range_state(raw, 0, 100), activity);
    // 128 + 5120 = 5248 bytes hold 10 whole sectors; the last 128 bytes are left over.
    EXPECT_EQ(10u, r.sectors_done);
    EXPECT_EQ(std::vector<std::uint8_t>(image_bytes.begin(), image_bytes.begin() + 5120), target.bytes());
    EXPECT_EQ("5120 bytes (10 sectors ) written to file.", status_text(TransferKind::write, r, false));
}

struct SwapCase {
    image::ImageFormat format;
    bool swap;
};

class ImageToMediumLayouts : public ::testing::TestWithParam<SwapCase> {};

// 512 sectors of HDF 256 expand into full sectors; a rest of 44 single sectors
// is laid out (and swapped) like the chunks.
TEST_P(ImageToMediumLayouts, ExpandsAndSwapsEverySector) {
    const SwapCase c = GetParam();
    // Stored sector size in the image; the target has 512 bytes per sector whatever the format.
    const std::size_t stored = c.format == hdf256 ? 256 : 512;
    const std::size_t header = c.format == raw ? 0 : 128;
    const auto image_bytes = sector_pattern(header + 300 * stored);
    MemoryStorage image(image_bytes), target;
    ui::MemoryActivity activity;
    // Asking for 5000 makes the image's 300 sectors the limit, which split into 256 and 44.
    TransferResult r = copy_image_to_medium(image, target, range_state(c.format, 0, 5000, c.swap), activity);
    ASSERT_EQ(300u, r.sectors_done);
    const auto& out = target.bytes();
    ASSERT_EQ(300u * 512, out.size());
    for (std::size_t s : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{299}}) {
        for (std::size_t k = 0; k < 256; ++k) {
            std::uint8_t low, high;
            if (c.format == hdf256) {
                low = image_bytes[header + s * 256 + k];
                // A halved sector has no odd bytes, so they are written as 0. With swap the 0
                // comes first, unlike reading a drive into hdf256, where swapping has no effect.
                high = 0;
            } else {
                low = image_bytes[header + s * 512 + 2 * k];
                high = image_bytes[header + s * 512 + 2 * k + 1];
            }
            if (c.swap) std::swap(low, high);
            ASSERT_EQ(low, out[s * 512 + 2 * k]) << s << ' ' << k;
            ASSERT_EQ(high, out[s * 512 + 2 * k + 1]) << s << ' ' << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImageToMediumLayouts,
                         ::testing::Values(SwapCase{raw, false}, SwapCase{raw, true}, SwapCase{hdf, false},
                                           SwapCase{hdf, true}, SwapCase{hdf256, false}, SwapCase{hdf256, true}));

TEST(ImageToMedium, EmptyImageWritesNothing) {
    MemoryStorage image, target;
    ui::MemoryActivity activity;
    // An hdf image shorter than its header counts as holding no sectors, not as an error.
    TransferResult r = copy_image_to_medium(image, target, range_state(hdf, 0, 50), activity);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ("0 bytes (0 sectors ) written to drive.", status_text(TransferKind::write, r, true));
    EXPECT_TRUE(target.bytes().empty());
}

TEST(ImageToMedium, OpensTargetBeforeImage) {
    retrodisk::test::TempDir dir;
    const std::string target = dir.file("target.img"), source = dir.file("source.img");
    retrodisk::test::write_file(target, std::vector<std::uint8_t>(4 * 512, 0));
    retrodisk::test::write_file(source, sector_pattern(2 * 512));
    ui::MemoryActivity activity;
    ProgramState state = range_state(raw, 1, 4);

    // The source exists, so open_target shows that the missing selection is what stops the write.
    TransferResult r = write_image_to_medium(state, source, activity);  // nothing selected
    EXPECT_EQ(TransferError::open_target, r.error);
    EXPECT_EQ(2u, result_messages(TransferKind::write, r).size());  // Access denied, Write to drive failed.

    // With image_file selected the target is medium_path; with a drive number it is looked up in
    // drive_device_paths.
    state.drive_number = image_file;
    state.medium_path = target;
    r = write_image_to_medium(state, dir.file("absent.img"), activity);
    EXPECT_EQ(TransferError::open_source, r.error);
    EXPECT_EQ("Write to drive failed.\n" + dir.file("absent.img") + ": No such file or directory",
              result_messages(TransferKind::write, r)[0].text);

    // The target is its own source here and must be refused before a write touches it.
    EXPECT_EQ(TransferError::same_file, write_image_to_medium(state, target, activity).error);

    // Drive 3: its device becomes medium_path.
    state.drive_number = 3;
    state.drive_device_paths[3] = target;
    state.medium_path.clear();
    r = write_image_to_medium(state, source, activity);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(target, state.medium_path);
    auto out = retrodisk::test::read_file(target);
    ASSERT_EQ(4u * 512, out.size());  // written in place, never truncated
    // Start sector 1 places the two source sectors at bytes 512 to 1535; the count of 4 is not
    // reached.
    EXPECT_TRUE(std::equal(out.begin() + 512, out.begin() + 1536, sector_pattern(1024).begin()));
}

}  // namespace
}  // namespace retrodisk::image
