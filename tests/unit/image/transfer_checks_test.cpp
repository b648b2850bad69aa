// What a transfer checks beside copying: the read-back of a write, the hash of
// the image file in the same pass, and a rescue read past unreadable sectors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "image/checksum_file.h"
#include "image/drive_to_image.h"
#include "image/hdf_header.h"
#include "image/image_to_medium.h"
#include "image/transfer_checks.h"
#include "image/transfer_texts.h"
#include "support/faulty_storage.h"
#include "support/shell.h"
#include "support/temp_dir.h"
#include "transfer_fixtures.h"
#include "support/memory_ui.h"

namespace retrodisk::image {
namespace {

using test::range_state;
using test::sector_pattern;

std::string sha256sum_of(const std::vector<std::uint8_t>& bytes) {
    retrodisk::test::TempDir dir;
    retrodisk::test::write_file(dir.file("data"), bytes);
    const auto r = retrodisk::test::run_command("sha256sum " + retrodisk::test::shell_quoted(dir.file("data")));
    EXPECT_EQ(0, r.status) << r.output;
    return r.output.substr(0, 64);
}

std::string text_of(const std::string& path) {
    const auto bytes = retrodisk::test::read_file(path);
    return {bytes.begin(), bytes.end()};
}

struct LayoutCase {
    ImageFormat format;
    bool swap;
    const char* name;
};
const LayoutCase layouts[] = {{raw, false, "raw"}, {raw, true, "raw swapped"}, {hdf, false, "hdf"},
                              {hdf256, false, "hdf256"}};

std::size_t image_sector(ImageFormat f) { return f == hdf256 ? 256 : 512; }
std::size_t image_front(ImageFormat f) { return f == raw ? 0 : hdf_header_size; }

// A medium that stores one sector wrong is found by the read-back, in every
// layout, and named by its sector on the medium; a good one counts its sectors.
TEST(TransferChecks, VerifyNamesTheSectorStoredWrong) {
    constexpr std::uint32_t sectors = 600, start = 3, wrong = 517;  // past two whole chunks
    for (const LayoutCase& c : layouts) {
        SCOPED_TRACE(c.name);
        const auto image_bytes = sector_pattern(image_front(c.format) + sectors * image_sector(c.format));
        for (bool faulty : {false, true}) {
            MemoryStorage image(image_bytes);
            retrodisk::test::Faults faults;
            if (faulty) faults.stores_wrong_at = retrodisk::test::sector_byte(start + wrong) + 2;
            retrodisk::test::FaultyStorage drive(std::vector<std::uint8_t>(1000 * 512, 0xEE), faults);
            ui::MemoryActivity activity;
            TransferOptions options;
            options.verify = true;
            TransferResult r = copy_image_to_medium(image, drive, range_state(c.format, start, 1000, c.swap), activity,
                                                    {.options = &options});
            EXPECT_EQ(sectors, r.sectors_done);
            if (faulty) {
                EXPECT_EQ(TransferError::verify, r.error);
                EXPECT_EQ(start + wrong, r.failed_sector);
                const ui::Message expected{"Verify error at sector 520", "Error", ui::Icon::error, ui::Buttons::ok};
                EXPECT_EQ(std::vector<ui::Message>{expected}, result_messages(TransferKind::write, r));
            } else {
                EXPECT_TRUE(r.ok());
                EXPECT_EQ(sectors, r.verified_sectors);
            }
        }
    }
}

// The hash is sha256sum's of the image file, header included, whichever way the
// bytes pass: read into the file, or written from it (also swapped or halved).
TEST(TransferChecks, HashIsTheImageFilesInEitherDirection) {
    retrodisk::test::TempDir dir;
    constexpr std::uint32_t sectors = 300;
    for (const LayoutCase& c : layouts) {
        SCOPED_TRACE(c.name);
        TransferOptions options;
        options.sha256_file = dir.file("sum");

        MemoryStorage drive(sector_pattern(sectors * 512)), image;
        ui::MemoryActivity activity;
        ProgramState state = range_state(c.format, 0, sectors, c.swap);
        state.sectors_per_track = 10, state.heads = 2, state.cylinders = 15;
        TransferResult read = copy_drive_to_image(drive, image, state, activity,
                                                  {.options = &options, .image_name = "out.img", .checksum_path = options.sha256_file});
        ASSERT_TRUE(read.ok());
        ASSERT_TRUE(read.sha256);
        EXPECT_EQ(sha256sum_of(image.bytes()), *read.sha256);
        EXPECT_EQ(*read.sha256 + "  out.img\n", text_of(dir.file("sum")));

        const auto file_bytes = sector_pattern(image_front(c.format) + sectors * image_sector(c.format) + 100);
        MemoryStorage source(file_bytes), target(std::vector<std::uint8_t>(2 * sectors * 512));
        TransferResult write = copy_image_to_medium(source, target, range_state(c.format, 0, 1000, c.swap), activity,
                                                    {.options = &options, .image_name = "in.img"});
        ASSERT_TRUE(write.ok());
        ASSERT_TRUE(write.sha256);
        EXPECT_EQ(sha256sum_of(file_bytes), *write.sha256);  // the odd tail too: the file's hash
    }
}

TEST(TransferChecks, NothingIsHashedWithoutTheOption) {
    MemoryStorage drive(sector_pattern(10 * 512)), image;
    ui::MemoryActivity activity;
    TransferOptions options;
    TransferResult r = copy_drive_to_image(drive, image, range_state(raw, 0, 10), activity, {.options = &options});
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.sha256);
}

// A rescue read goes on past sectors that stay unreadable: zeros in their place,
// every other sector read, the ranges named, a map beside the image, and a
// ddrescue command that retries them into the image behind its header.
TEST(TransferChecks, RescueReadsOnAndMapsTheBadSectors) {
    retrodisk::test::TempDir dir;
    const auto drive_bytes = sector_pattern(700 * 512);
    struct BadCase {
        std::uint64_t fails_at;  // byte of the drive whose reads fail
        const char* summary;
    };
    // Both a sector inside a chunk and the first sector of one.
    for (BadCase c : {BadCase{300 * 512 + 7, "1 unreadable sector: 300"}, BadCase{256 * 512, "1 unreadable sector: 256"}}) {
        retrodisk::test::FaultyStorage drive(drive_bytes, {.read_fails_at = c.fails_at});
        MemoryStorage image;
        ui::MemoryActivity activity;
        TransferOptions options;
        options.rescue = true;
        ProgramState state = range_state(hdf, 100, 500);
        state.sectors_per_track = 10, state.heads = 5, state.cylinders = 10;
        const std::string out = dir.file("card.hdf");
        TransferResult r = copy_drive_to_image(drive, image, state, activity,
                                               {.options = &options, .image_name = out, .device_name = "/dev/sdz"});
        EXPECT_TRUE(r.ok());
        EXPECT_FALSE(r.complete());
        EXPECT_EQ(500u, r.sectors_done);
        const std::uint64_t bad = c.fails_at / 512;
        const auto& bytes = image.bytes();
        ASSERT_EQ(128u + 500 * 512, bytes.size());
        const auto at = [&](std::uint64_t sector) { return bytes.begin() + 128 + (sector - 100) * 512; };
        EXPECT_TRUE(std::all_of(at(bad), at(bad + 1), [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::equal(at(100), at(bad), drive_bytes.begin() + 100 * 512));
        EXPECT_TRUE(std::equal(at(bad + 1), at(600), drive_bytes.begin() + (bad + 1) * 512));
        const auto messages = result_messages(TransferKind::read, r);
        ASSERT_EQ(2u, messages.size());
        EXPECT_EQ(c.summary, messages[0].text);
        EXPECT_NE(std::string::npos,
                  messages[1].text.find("ddrescue -r3 -i 51200 -o 128 -s 256000 /dev/sdz " + out + " " + out + ".map"))
            << messages[1].text;
        EXPECT_NE(std::string::npos, text_of(out + ".map").find("-"));
    }
}

}  // namespace
}  // namespace retrodisk::image

namespace retrodisk::image {
namespace {

// The checksum file never overwrites a side of the transfer, by whatever name
// it reaches it, nor a device; a file of its own may take it.
TEST(TransferChecks, ChecksumFileIsNoSideOfTheTransfer) {
    retrodisk::test::TempDir dir;
    retrodisk::test::write_file(dir.file("card.img"), std::vector<std::uint8_t>(512, 1));
    std::filesystem::create_hard_link(dir.file("card.img"), dir.file("link.img"));
    std::filesystem::create_symlink(dir.file("card.img"), dir.file("sym.img"));
    const std::string out = dir.file("new.img");  // not made yet
    const auto clash = [&](const std::string& checksum) -> std::string {
        const char* role = checksum_file_clash(checksum, {{dir.file("card.img"), "the image"}, {out, "the result"}});
        return role != nullptr ? role : "";
    };
    EXPECT_EQ("the image", clash(dir.file("card.img")));
    EXPECT_EQ("the image", clash(dir.file("link.img")));
    EXPECT_EQ("the image", clash(dir.file("sym.img")));
    EXPECT_EQ("the result", clash(out));
    EXPECT_EQ("the result", clash(dir.path().string() + "/./new.img"));
    EXPECT_EQ("a device", clash("/dev/null"));
    EXPECT_EQ("", clash(dir.file("card.sha256")));
}

// The checksum replaces an existing file whole, through a temporary name that
// does not stay behind.
TEST(TransferChecks, ChecksumFileReplacedWhole) {
    retrodisk::test::TempDir dir;
    const std::string sum = dir.file("card.sha256");
    retrodisk::test::write_file(sum, std::vector<std::uint8_t>(1000, 'x'));
    ASSERT_TRUE(write_checksum_file(sum, std::string(64, 'a'), "card.img"));
    const auto bytes = retrodisk::test::read_file(sum);
    EXPECT_EQ(std::string(64, 'a') + "  card.img\n", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()));
    // A folder that takes no new file: the old checksum stays as it was.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_FALSE(write_checksum_file(sum, std::string(64, 'b'), "card.img"));
        const auto kept = retrodisk::test::read_file(sum);
        EXPECT_EQ(std::string(64, 'a') + "  card.img\n", std::string(kept.begin(), kept.end()));
    }
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace retrodisk::image
