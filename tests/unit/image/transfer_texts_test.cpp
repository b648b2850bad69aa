/*
 * Pins the exact wording a user sees around a transfer: the running line, the closing status, the
 * error boxes, the questions before a write and the report on a damaged image. Results and program
 * state are filled in by hand, so no drive or file is touched. Expected strings are compared
 * whole, so odd spacing and punctuation count as part of the text.
 */
#include "image/transfer_texts.h"

#include <gtest/gtest.h>

namespace retrodisk::image {
namespace {

// Sector and byte counts are set independently, so the caller must keep them consistent; `bytes`
// leaves out the header, which the status text adds where it reports an exact file size.
TransferResult done(std::uint32_t sectors, std::uint64_t bytes, std::uint32_t header = 0) {
    TransferResult r;
    r.sectors_done = sectors;
    r.bytes_written = bytes;
    r.header_bytes = header;
    return r;
}

// Sizes from 128 MiB of sectors on are given in MBytes (the header does not count).
TEST(TransferTexts, SizesSwitchToMBytesAt128MiB) {
    struct Case {
        TransferKind kind;
        TransferResult result;
        bool to_drive;
        const char* text;
    };
    // 262144 sectors of 512 bytes are exactly 128 MiB, and one sector fewer falls back to bytes,
    // with a header added: 134217216 + 128 = 134217344. Create gives bytes even at 4 GiB. Convert
    // gives whole MB rounded down, so 1048064 bytes become 0 MB.
    const Case cases[] = {
        {TransferKind::read, done(262144, 134217728), true, "262144 sectors copied from drive into file of 128 MBytes."},
        {TransferKind::read, done(262143, 134217216), true,
         "262143 sectors copied from drive into file of 134217216 bytes."},
        {TransferKind::read, done(262143, 134217216, 128), true,
         "262143 sectors copied from drive into file of 134217344 bytes."},
        {TransferKind::write, done(262144, 134217728), true, "128 MBytes (262144 sectors ) written to drive."},
        {TransferKind::write, done(262143, 134217216), false, "134217216 bytes (262143 sectors ) written to file."},
        {TransferKind::create, done(8388608, 4294967296, 128), false, "Image file of 4294967424 bytes created."},
        {TransferKind::convert, done(4096, 2097152, 128), false,
         "4096 sectors copied from img. file into file of 2 MB."},
        {TransferKind::convert, done(2047, 1048064, 128), false,
         "2047 sectors copied from img. file into file of 0 MB."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, status_text(c.kind, c.result, c.to_drive));
}

TEST(TransferTexts, RunningLinesKeepTheirTrailingSpace) {
    EXPECT_EQ("Writing to drive... Right click to abort ", running_text(TransferKind::write, true));
    EXPECT_EQ("Writing to file... Right click to abort ", running_text(TransferKind::write, false));
    // Unlike the two write lines, the read line ends without a space.
    EXPECT_EQ("Reading from drive... Right click to abort", running_text(TransferKind::read, true));
}

// The drive is the source of a read and the target of a write, so the access message comes first
// only when that side fails to open; the general failure message follows in both cases. Create
// yields no message here.
TEST(TransferTexts, OpenFailuresAsEachWindowReportsThem) {
    TransferResult source, target;
    source.error = TransferError::open_source;
    target.error = TransferError::open_target;
    const ui::Message denied{"Access to drive denied", "Admin ?", ui::Icon::error, ui::Buttons::ok};
    const ui::Message save_failed{"Save file failed.", "Error", ui::Icon::warning, ui::Buttons::ok};
    const ui::Message write_failed{"Write to drive failed.", "Error", ui::Icon::warning, ui::Buttons::ok};
    EXPECT_EQ((std::vector<ui::Message>{denied, save_failed}), result_messages(TransferKind::read, source));
    EXPECT_EQ((std::vector<ui::Message>{save_failed}), result_messages(TransferKind::read, target));
    EXPECT_EQ((std::vector<ui::Message>{denied, write_failed}), result_messages(TransferKind::write, target));
    EXPECT_EQ((std::vector<ui::Message>{write_failed}), result_messages(TransferKind::write, source));
    EXPECT_TRUE(result_messages(TransferKind::create, target).empty());
    EXPECT_FALSE(source.ran());
}

TEST(TransferTexts, WriteQuestions) {
    ProgramState state;
    state.drive_number = 4;
    // The PC disk warning needs more than 4000000 sectors; exactly that many asks only the first
    // question.
    state.drive_sectors[4] = 4000001;
    const ui::Message sure{"Are you sure?", "Write to drive 4", ui::Icon::question, ui::Buttons::ok_cancel};
    const ui::Message pc{"Probably PC disk!", "Warning!", ui::Icon::warning, ui::Buttons::ok_cancel};
    EXPECT_EQ((std::vector<ui::Message>{sure, pc}), write_questions(state));
    state.drive_sectors[4] = 4000000;
    EXPECT_EQ((std::vector<ui::Message>{sure}), write_questions(state));
    state.drive_number = image_file;
    // The large count stays in slot 4 to show that drive sizes play no part once the target is an
    // image file.
    state.drive_sectors[4] = 9000000;
    EXPECT_EQ("Write to selected file!", write_questions(state).at(0).caption);
    EXPECT_EQ(1u, write_questions(state).size());
}

// What a damaged image left on the medium, with the sector numbers of the medium.
TEST(TransferTexts, DamagedImageSaysWhatWasWritten) {
    // The last sector is start + count - 1, here 0 + 100 - 1 = 99. A count of zero has no last
    // sector and gets its own sentence.
    EXPECT_EQ("The image ended early: sectors 0 to 99 of drive 0 were written, the rest is as it was.",
              damaged_image_text(true, "drive 0", 0, 100));
    EXPECT_EQ("The image failed its check: sectors 10 to 10 of card.img were written, the rest is as it was.",
              damaged_image_text(false, "card.img", 10, 1));
    EXPECT_EQ("The image ended early: nothing was written, drive 3 is as it was.",
              damaged_image_text(true, "drive 3", 5, 0));
}

}  // namespace

}  // namespace retrodisk::image
