/*
 * Checks the three image tools: creating an empty image, converting between raw and HDF, and
 * swapping the bytes of a sector range into a new file. write_empty_image, copy_converted and
 * copy_swapped work on open storages, while create_image, convert_image and swap_image take a
 * target path, the last two with their source selected in ProgramState. The state's image_format
 * is the format to create, but in a conversion it is that of the source. Their results go through
 * status_text or result_messages to check the user's wording too.
 */
#include "image/image_tools.h"

#include <gtest/gtest.h>

#include <fstream>

#include "image/hdf_header.h"
#include "image/transfer_texts.h"
#include "support/temp_dir.h"
#include "transfer_fixtures.h"
#include "support/memory_ui.h"

namespace retrodisk::image {
namespace {

using test::range_state;
using test::sector_pattern;

// Whole file in one read (large images).
std::vector<std::uint8_t> slurp(const std::string& path) {
    // The size must be set first, as read fills only the bytes the vector already has.
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// State with format and geometry set; range and medium fields keep their defaults, so a test that
// needs them sets them itself.
ProgramState geometry_state(image::ImageFormat format, std::int32_t spt, std::int32_t heads, std::int32_t cylinders) {
    ProgramState state;
    state.image_format = format;
    state.sectors_per_track = spt;
    state.heads = heads;
    state.cylinders = cylinders;
    return state;
}

// Sizes follow from 32 * 8 = 256 sectors per cylinder: 131072 bytes raw, 65536 for hdf256, plus
// 128 for a header. With 300 cylinders hdf256 gives 300 * 65536 + 128 = 19660928.
struct CreateCase {
    image::ImageFormat format;
    std::int32_t cylinders;
    std::size_t size;
    const char* status;
};

class CreateImage : public ::testing::TestWithParam<CreateCase> {};

// On a file (the file system allocates the zeros) and, for the small ones, in
// memory (zeros are written).
TEST_P(CreateImage, ZeroSectorsBehindTheHeader) {
    const CreateCase c = GetParam();
    const ProgramState state = geometry_state(c.format, 32, 8, c.cylinders);
    retrodisk::test::TempDir dir;
    ui::MemoryActivity activity;
    TransferResult r = create_image(state, dir.file("new.img"), activity);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(c.status, status_text(TransferKind::create, r, false));
    const auto file = slurp(dir.file("new.img"));
    // Both ways of making zeros must give the same bytes; the 19 MB case is not repeated in
    // memory.
    if (c.size < 1048576) {
        MemoryStorage memory;
        r = write_empty_image(memory, state, activity);
        EXPECT_EQ(c.status, status_text(TransferKind::create, r, false));
        EXPECT_EQ(memory.bytes(), file);
    }
    // A file that is too short stops here, before the header comparison and file[8] could read
    // past its end.
    ASSERT_EQ(c.size, file.size());
    const std::size_t header = c.format == raw ? 0 : 128;
    if (header != 0) {
        HdfHeader expected = fill_hdf_header(c.format, 32, 8, c.cylinders);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin()));
        EXPECT_EQ(c.format == hdf256 ? 1 : 0, file[8]);
    }
    EXPECT_TRUE(std::all_of(file.begin() + static_cast<std::ptrdiff_t>(header), file.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CreateImage,
    ::testing::Values(CreateCase{raw, 1, 131072, "Image file of 131072 bytes created."},
                      CreateCase{hdf, 1, 131200, "Image file of 131200 bytes created."},
                      CreateCase{hdf256, 1, 65664, "Image file of 65664 bytes created."},
                      CreateCase{raw, 0, 0, "Image file of 0 bytes created."},
                      CreateCase{hdf, 0, 128, "Image file of 128 bytes created."},
                      // more than one block of allocated zeros
                      CreateCase{hdf256, 300, 19660928, "Image file of 19660928 bytes created."}));

TEST(ConvertImage, RawToHdfAndBack) {
    const auto raw_bytes = sector_pattern(2048 * 512);
    MemoryStorage source(raw_bytes), hdf_image;
    ProgramState state = geometry_state(raw, 63, 16, 2);
    // 63 * 16 * 2 is 2016 sectors, but medium_sectors decides the length: 2048 are copied, and the
    // geometry shows up in the header.
    state.medium_sectors = 2048;
    state.start_sector = 100;  // not used: conversion starts at the first sector
    ui::MemoryActivity activity;
    TransferResult r = copy_converted(source, hdf_image, state, activity);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ("2048 sectors copied from img. file into file of 1 MB.", status_text(TransferKind::convert, r, false));
    const auto& out = hdf_image.bytes();
    ASSERT_EQ(128u + 1048576, out.size());
    HdfHeader expected = fill_hdf_header(hdf, 63, 16, 2);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    EXPECT_TRUE(std::equal(raw_bytes.begin(), raw_bytes.end(), out.begin() + 128));

    MemoryStorage back;
    // The format names the source, so hdf turns the direction round: the header is dropped and raw
    // sectors come out.
    state.image_format = hdf;
    TransferResult r2 = copy_converted(hdf_image, back, state, activity);
    ASSERT_TRUE(r2.ok());
    EXPECT_EQ(raw_bytes, back.bytes());
}

// HDF 256: the halved sectors become full sectors of a RAW image, odd bytes zero,
// counted in stored sectors.
TEST(ConvertImage, HalvedSectorsAreExpanded) {
    const auto halved = sector_pattern(128 + 300 * 256);
    MemoryStorage source(halved), result;
    ProgramState state = range_state(hdf256, 0, 300);
    state.header_offset = 128;
    ui::MemoryActivity activity;
    TransferResult r = copy_converted(source, result, state, activity);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(300u, r.sectors_done);
    const auto& out = result.bytes();
    ASSERT_EQ(300u * 512, out.size());
    for (std::size_t i = 0; i < 300 * 256; ++i) {
        ASSERT_EQ(halved[128 + i], out[2 * i]) << i;
        ASSERT_EQ(0, out[2 * i + 1]) << i;
    }
}

// A count beyond the source stops at its end instead of repeating stale data.
TEST(ConvertImage, StopsAtTheEndOfTheSource) {
    // Ten whole sectors and 100 bytes over: the incomplete sector is neither copied nor counted.
    MemoryStorage source(sector_pattern(128 + 10 * 512 + 100)), result;
    ui::MemoryActivity activity;
    TransferResult r = copy_converted(source, result, range_state(hdf, 0, 50), activity);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(10u, r.sectors_done);
    EXPECT_EQ(5120u, result.bytes().size());
}

TEST(SwapImage, SwapsTheRangeIntoANewFile) {
    const auto source_bytes = sector_pattern(40 * 512);
    MemoryStorage source(source_bytes), result;
    ui::MemoryActivity activity;
    // Sectors 10 to 19 start at source byte 5120, so output byte 0 is source byte 5121, and the
    // last pair comes from 10238 and 10239.
    TransferResult r = copy_swapped(source, result, range_state(raw, 10, 10), activity);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ("10 sectors swapped L-H into file of 5120 bytes.", status_text(TransferKind::swap, r, false));
    const auto& out = result.bytes();
    ASSERT_EQ(5120u, out.size());
    EXPECT_EQ(source_bytes[5121], out[0]);
    EXPECT_EQ(source_bytes[5120], out[1]);
    EXPECT_EQ(source_bytes[10239], out[5118]);

    // A range past the end of the source ends with it.
    MemoryStorage short_result;
    // Sectors 35 to 39 are what is left of the 100 asked for, 5 * 512 = 2560 bytes.
    r = copy_swapped(source, short_result, range_state(raw, 35, 100), activity);
    EXPECT_EQ(5u, r.sectors_done);
    EXPECT_EQ(2560u, short_result.bytes().size());
}

// Each failing call has one thing wrong: no selection, a target equal to the source, or a missing
// folder. The same state then serves a call that succeeds, so a failure must not spoil the
// selection.
TEST(ImageTools, OpenTheSelectedImageAndGuardItsName) {
    retrodisk::test::TempDir dir;
    const std::string source = dir.file("source.img");
    retrodisk::test::write_file(source, sector_pattern(4 * 512));
    ProgramState state = range_state(raw, 0, 4);
    ui::MemoryActivity activity;

    TransferResult r = swap_image(state, dir.file("out.img"), activity);  // no image selected
    EXPECT_EQ(TransferError::open_source, r.error);
    EXPECT_EQ((std::vector<ui::Message>{{"File open error", "???", ui::Icon::error, ui::Buttons::ok}}),
              result_messages(TransferKind::swap, r));

    state.drive_number = image_file;
    state.medium_path = source;
    r = convert_image(state, source, activity);
    EXPECT_EQ(TransferError::same_file, r.error);
    // The refusal must come before the target is opened for writing, which would destroy the
    // source.
    EXPECT_EQ(sector_pattern(4 * 512), retrodisk::test::read_file(source));

    r = convert_image(state, dir.file("no/such/dir.hdf"), activity);
    EXPECT_EQ(TransferError::open_target, r.error);
    // The system's own reason is appended to the path, so this text depends on the platform's
    // wording.
    EXPECT_EQ((std::vector<ui::Message>{{"The result file could not be created.\n" + dir.file("no/such/dir.hdf") +
                                             ": No such file or directory",
                                         "Error", ui::Icon::error, ui::Buttons::ok}}),
              result_messages(TransferKind::convert, r));

    r = swap_image(state, dir.file("out.img"), activity);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(4u, r.sectors_done);
}

}  // namespace
}  // namespace retrodisk::image
