// Read from sel'd, Write to sel'd and Create img. on the in-memory window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "image/hdf_header.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::app {
namespace {

using namespace main_ids;

using test::sector_pattern;

// `bytes` with an RS-IDE header of `format` over its first 128 bytes.
std::vector<std::uint8_t> with_header(image::ImageFormat format, std::vector<std::uint8_t> bytes) {
    // The header is copied over the front of `bytes` and nothing grows, so `bytes` must hold at
    // least 128 bytes. The first payload byte is then pattern byte 128, not pattern byte 0, and
    // the expected values in the tests below count from there.
    const image::HdfHeader header = image::fill_hdf_header(format, 32, 1, 1);
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

// A refused drive raises this message first, and the message of the failed read or write follows
// it. The comparisons below check that order.
const ui::Message access_denied{"Access to drive denied", "Admin ?", ui::Icon::error, ui::Buttons::ok};

// Fixture that drives the window through commands alone. Prompts take their replies from queues,
// so a test pushes file choices and answers before the click that uses them; a file dialog with
// nothing queued counts as cancelled.
class TransferHandlers : public ::testing::Test {
protected:
    // The list kind is set here because both start helpers call `init` later, and by then the
    // drive list has to exist as a sorted list.
    TransferHandlers() : window_(state_) { ui_.window.make_sorted_list(drive_list); }

    // Starts the window with `sectors` sectors of pattern as drive 0, selected.
    void start_with_drive(std::size_t sectors) {
        // The drive is an ordinary file, so a test can compare its bytes before and after a
        // transfer.
        drive_ = dir_.file("drive.img");
        test::write_file(drive_, sector_pattern(sectors * 512));
        // The variable has to be set while `init` runs, since the drive list is built from it
        // there. The file is written first for the same reason.
        test::ScopedEnv env("RETRODISK_DRIVES", drive_);
        window_.init(ui_.ui);
        // Setting the current row does not run the window's handler, so the command for the list
        // is sent by hand. It carries 1 where a button click carries 0.
        ui_.window.list_set_current(drive_list, 0);
        window_.command(ui_.ui, drive_list, 1);
    }
    // Starts with an empty drive setting and then opens `path` as the selected image. The file is
    // written before it is opened, and whatever it held before is replaced. It can be called again
    // in the same test to switch to another image.
    void start_with_image(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        test::ScopedEnv env("RETRODISK_DRIVES", "");
        window_.init(ui_.ui);
        test::write_file(path, bytes);
        window_.open_image_path(ui_.ui, path);
    }
    void choose_format(int id) {
        // Checks one button and clears the other two, because the in-memory window is not relied
        // on to keep the group exclusive.
        for (int f : {format_raw, format_hdf, format_hdf256}) ui_.window.set_checked(f, f == id);
    }
    void set_range(const std::string& start, const std::string& count) {
        ui_.window.set_text(start_sector, start);
        ui_.window.set_text(sector_count, count);
    }
    void click(int id) { window_.command(ui_.ui, id, 0); }
    // The qualifier is needed because this method hides the control id of the same name, also
    // inside the test bodies, which are members of derived classes.
    std::string status() const { return ui_.window.text(main_ids::status); }

    // Members are built from top to bottom and destroyed in reverse. The directory therefore
    // outlives the window, and `state_` must stay above `window_`, whose constructor takes it.
    test::TempDir dir_;
    std::string drive_;
    image::ProgramState state_;
    ui::MemoryUi ui_;
    MainWindow window_;
};

TEST_F(TransferHandlers, ReadDriveIntoHdf) {
    start_with_drive(400);
    choose_format(format_hdf);
    // Sectors 5 to 304 lie well inside the 400 of the drive, so the read ends by its count and not
    // by an error.
    set_range("5", "300");
    ui_.window.set_text(sectors_per_track, "63");
    ui_.window.set_text(heads, "16");
    ui_.window.set_text(cylinders, "300");
    ui_.prompts.file_choices.push_back({dir_.file("out.hdf")});
    click(read);

    // Stops the test here if no dialog was shown, as the next line indexes the list.
    ASSERT_EQ(1u, ui_.prompts.file_dialogs.size());
    const ui::FileDialog& dialog = ui_.prompts.file_dialogs[0];
    EXPECT_EQ(ui::FileDialog::Kind::save, dialog.kind);
    EXPECT_EQ((std::vector<ui::FileFilter>{{"Hdf Files (*.hdf)", "*.hdf"},
                                           {"Compressed Images (*.gz;*.xz;*.zst)", "*.gz;*.xz;*.zst"},
                                           {"All Files (*.*)", "*.*"}}),
              dialog.filters);
    EXPECT_EQ("hdf", dialog.default_extension);
    EXPECT_TRUE(dialog.confirm_replace);
    EXPECT_TRUE(ui_.prompts.messages.empty());
    EXPECT_EQ("Sector count: 300", ui_.window.text(line_count));
    // 300 sectors of 512 bytes are 153600, and the 128-byte header makes 153728. The sector count
    // leaves the header out while the file size includes it.
    EXPECT_EQ("300 sectors copied from drive into file of 153728 bytes.", status());
    const auto out = test::read_file(dir_.file("out.hdf"));
    ASSERT_EQ(153728u, out.size());
    // The header carries the geometry typed above: 300 cylinders are 0x012C, whose low byte 0x2C
    // sits at offset 24, and the 63 sectors per track sit at offset 34.
    EXPECT_EQ(0x2C, out[24]);
    EXPECT_EQ(63, out[34]);
    const auto drive = sector_pattern(400 * 512);
    // Payload starts at byte 128 of the file and at byte 2560 of the drive, which is sector 5.
    EXPECT_TRUE(std::equal(out.begin() + 128, out.end(), drive.begin() + 5 * 512));
    // The button and the waiting state must both be released once the transfer ends.
    EXPECT_FALSE(ui_.window.pressed(read));
    EXPECT_FALSE(ui_.activity.waiting);
}

// The drive ends after sector 99, so sector 100 is the first to fail. No format is chosen here,
// and 100 * 512 = 51200 leaves no room for a header, so the window starts out in RAW.
TEST_F(TransferHandlers, ReadStopsAtABadOrMissingSector) {
    start_with_drive(100);
    set_range("0", "300");
    ui_.prompts.file_choices.push_back({dir_.file("out.img")});
    click(read);
    EXPECT_EQ("100 sectors copied from drive into file of 51200 bytes.", status());
    // One message for the first bad sector, and what was read up to then stays in the file.
    EXPECT_EQ((std::vector<ui::Message>{{"Read error at sector 100", "Error", ui::Icon::error, ui::Buttons::ok}}),
              ui_.prompts.messages);
    EXPECT_EQ(51200u, test::read_file(dir_.file("out.img")).size());
}

TEST_F(TransferHandlers, RescueReadsOnWithZerosAndAMap) {
    start_with_drive(100);
    // Rescue has to be switched on by the user; a plain read stops at the first error, as in the
    // test above.
    EXPECT_FALSE(ui_.window.checked(rescue));
    ui_.window.set_checked(rescue, true);
    set_range("0", "300");
    const std::string out = dir_.file("out.img");
    ui_.prompts.file_choices.push_back({out});
    click(read);
    // The count includes the sectors filled with zeros: 300 * 512 = 153600, although the drive
    // supplied only 100 of them.
    EXPECT_EQ("300 sectors copied from drive into file of 153600 bytes.", status());
    ASSERT_EQ(2u, ui_.prompts.messages.size());
    // Neighbouring bad sectors are joined into one range, 100-299, instead of being listed one by
    // one.
    EXPECT_EQ("200 unreadable sectors: 100-299", ui_.prompts.messages[0].text);
    EXPECT_NE(std::string::npos, ui_.prompts.messages[1].text.find(out + ".map"));
    const auto bytes = test::read_file(out);
    ASSERT_EQ(153600u, bytes.size());
    // The zeros take the place of the missing sectors, so each sector keeps its offset: data up to
    // byte 51200, zeros from there on.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 51200, sector_pattern(51200).begin()));
    EXPECT_TRUE(std::all_of(bytes.begin() + 51200, bytes.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(test::read_file(out + ".map").empty());
}

TEST_F(TransferHandlers, ReadWithoutDriveOrChoice) {
    test::ScopedEnv env("RETRODISK_DRIVES", "");
    window_.init(ui_.ui);
    // A text the transfer code would not produce, so that an untouched status line can be told
    // from a rewritten one.
    ui_.window.set_text(main_ids::status, "RWinfo");
    click(read);  // the save dialog is cancelled
    EXPECT_TRUE(ui_.prompts.messages.empty());

    ui_.prompts.file_choices.push_back({dir_.file("out.img")});
    click(read);  // nothing selected
    // The file is chosen before the drive is opened, which is why a missing drive shows up only
    // after the dialog. The result file must not be created in that case.
    EXPECT_EQ((std::vector<ui::Message>{access_denied, {"Save file failed.", "Error", ui::Icon::warning, ui::Buttons::ok}}),
              ui_.prompts.messages);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.img")));
    EXPECT_EQ("RWinfo", status());
}

// With an image file selected the button converts or swaps it instead.
TEST_F(TransferHandlers, ReadWithImageSelectedRunsTheTools) {
    const std::string image = dir_.file("card.img");
    start_with_image(image, sector_pattern(40 * 512));
    const std::string result = dir_.file("result.img");
    // The dialog for this result asks for an existing file, so an empty one is laid down first.
    test::write_file(result, {});

    ui_.window.set_checked(swap, true);
    set_range("10", "10");
    ui_.prompts.file_choices.push_back({result});
    click(read);
    ASSERT_EQ(1u, ui_.prompts.file_dialogs.size());
    EXPECT_EQ("IMG Files (*.IMG;*.RAW)", ui_.prompts.file_dialogs[0].filters[0].description);
    EXPECT_EQ("*.img;*.raw", ui_.prompts.file_dialogs[0].filters[0].pattern);
    EXPECT_TRUE(ui_.prompts.file_dialogs[0].must_exist);
    EXPECT_EQ("10 sectors swapped L-H into file of 5120 bytes.", status());
    EXPECT_EQ("Sector count: 10", ui_.window.text(line_count));
    // Sector 10 starts at byte 5120. Swapping exchanges the two bytes of each pair, so the result
    // begins with source byte 5121.
    EXPECT_EQ(sector_pattern(40 * 512)[5121], test::read_file(result)[0]);

    ui_.window.set_checked(swap, false);
    set_range("0", "40");
    ui_.prompts.file_choices.push_back({dir_.file("result.img")});
    click(read);  // RAW without swap: to HDF
    EXPECT_EQ("Hdf Files (*.hdf)", ui_.prompts.file_dialogs[1].filters[0].description);
    // The size is 128 + 40 * 512 = 20608 bytes, which comes out as 0 in whole megabytes.
    EXPECT_EQ("40 sectors copied from img. file into file of 0 MB.", status());
    EXPECT_EQ(128u + 40 * 512, test::read_file(result).size());

    ui_.prompts.file_choices.push_back({image});
    click(read);  // the source itself as result
    // Being the first message of the test, it also shows that the two runs before raised none. The
    // refusal has to come before the result is opened for writing, or the source would be lost.
    EXPECT_EQ("Source and result are the same file.", ui_.prompts.messages.at(0).text);
    EXPECT_EQ(sector_pattern(40 * 512), test::read_file(image));
}

// The tools take the image's format from its header: buttons against it are
// refused before any dialog, and a swapped HDF keeps its header.
TEST_F(TransferHandlers, ToolsTakeTheFormatFromTheHeader) {
    const std::string hdf = dir_.file("card.hdf"), result = dir_.file("result.img");
    // 2176 bytes in total: the header and four sectors, whose content starts at pattern byte 128.
    const std::vector<std::uint8_t> bytes = with_header(image::hdf, sector_pattern(128 + 4 * 512));
    start_with_image(hdf, bytes);
    choose_format(format_hdf);
    // The first opening happened before HDF was chosen, so the file is opened again for sector 0
    // to begin at byte 128.
    window_.open_image_path(ui_.ui, hdf);  // opened as HDF: sector 0 behind the header
    const std::vector<std::uint8_t> header(bytes.begin(), bytes.begin() + 128), sectors(bytes.begin() + 128, bytes.end());

    ui_.window.set_checked(swap, true);
    set_range("0", "4");
    ui_.prompts.file_choices.push_back({result});
    click(read);
    EXPECT_EQ("Hdf Files (*.hdf)", ui_.prompts.file_dialogs.at(0).filters[0].description);
    EXPECT_EQ("4 sectors swapped L-H into file of 2176 bytes.", status());
    std::vector<std::uint8_t> swapped = header;
    // Builds the expected file: the header as it was, then each byte pair exchanged. The 2048
    // payload bytes are an even number, so `i + 1` stays in range.
    for (std::size_t i = 0; i < sectors.size(); i += 2) swapped.insert(swapped.end(), {sectors[i + 1], sectors[i]});
    EXPECT_EQ(swapped, test::read_file(result));

    ui_.window.set_checked(swap, false);
    click(read);  // no answer queued: the dialog is cancelled, nothing is refused
    ui_.prompts.file_choices.push_back({result});
    click(read);  // HDF to RAW: the sectors without the header
    // The result held 2176 bytes from the swap and must now hold exactly 2048, so no tail of the
    // older, longer file may remain.
    EXPECT_EQ(sectors, test::read_file(result));
    EXPECT_TRUE(ui_.prompts.messages.empty());

    // An unchanged dialog count proves that the refusal comes before the file choice, and the
    // emptied result would show any byte written in spite of it.
    const std::size_t dialogs = ui_.prompts.file_dialogs.size();
    test::write_file(result, {});
    choose_format(format_raw);
    click(read);
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ(hdf + " holds an RS-IDE header: it is HDF, not RAW.", ui_.prompts.messages[0].text);
    EXPECT_EQ(dialogs, ui_.prompts.file_dialogs.size());
    EXPECT_TRUE(test::read_file(result).empty());

    const std::string raw = dir_.file("card.raw");
    // The same payload without its header gives the opposite mismatch: a RAW file with an HDF
    // button chosen.
    start_with_image(raw, sectors);
    ui_.prompts.messages.clear();
    choose_format(format_hdf256);
    click(read);
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ(raw + " has no RS-IDE header: it is RAW, not HDF 256.", ui_.prompts.messages[0].text);
    EXPECT_EQ(bytes, test::read_file(hdf));
}

TEST_F(TransferHandlers, WriteToDriveAsksTwiceForLargeDrives) {
    start_with_drive(600);
    // Only the recorded size is raised, which is enough to bring up the second question; the file
    // behind the drive keeps its 600 sectors.
    state_.drive_sectors[0] = 4000001;
    const std::string image = dir_.file("image.img");
    test::write_file(image, std::vector<std::uint8_t>(300 * 512, 0xA5));
    // The count exceeds both the image and the drive. The 300 sectors of the image set the end of
    // the write, at sector 349.
    set_range("50", "1000");
    const ui::Message sure{"Are you sure?", "Write to drive 0", ui::Icon::question, ui::Buttons::ok_cancel};
    const ui::Message pc{"Probably PC disk!", "Warning!", ui::Icon::warning, ui::Buttons::ok_cancel};

    for (ui::Answer first : {ui::Answer::cancel, ui::Answer::ok}) {  // Cancel at either question
        ui_.prompts.messages.clear();
        ui_.prompts.file_choices.push_back({image});
        // Assigning replaces an answer left over from the previous pass: when the first question
        // is cancelled, the second answer is not used.
        ui_.prompts.answers = {first, ui::Answer::cancel};
        click(write);
        EXPECT_EQ(first == ui::Answer::ok ? (std::vector<ui::Message>{sure, pc}) : std::vector<ui::Message>{sure},
                  ui_.prompts.messages);
        EXPECT_EQ(sector_pattern(600 * 512), test::read_file(drive_));
    }
    ui_.prompts.messages.clear();
    ui_.prompts.file_choices.push_back({image});
    ui_.prompts.answers = {ui::Answer::ok, ui::Answer::ok};
    click(write);
    const ui::FileDialog& dialog = ui_.prompts.file_dialogs.back();
    EXPECT_EQ(ui::FileDialog::Kind::open, dialog.kind);
    EXPECT_TRUE(dialog.must_exist);
    EXPECT_EQ("img", dialog.default_extension);
    EXPECT_EQ("153600 bytes (300 sectors ) written to drive.", status());
    // This label shows the count as typed, 1000, while the status line gives the 300 sectors
    // written.
    EXPECT_EQ("Sector count: 1000", ui_.window.text(line_count));
    const auto drive = test::read_file(drive_);
    // Checks both ends of the written range, sectors 50 to 349, and that the first byte of sector
    // 350 still has the drive's own pattern.
    EXPECT_EQ(0xA5, drive[50 * 512]);
    EXPECT_EQ(0xA5, drive[350 * 512 - 1]);
    EXPECT_EQ(sector_pattern(600 * 512)[350 * 512], drive[350 * 512]);
    EXPECT_EQ(drive_, state_.medium_path);
    EXPECT_FALSE(ui_.window.pressed(write));
}

TEST_F(TransferHandlers, VerifyIsCheckedAtStartAndReadsTheWriteBack) {
    const std::string target = dir_.file("target.img");
    start_with_image(target, std::vector<std::uint8_t>(20 * 512, 0));
    EXPECT_TRUE(ui_.window.checked(verify));
    const std::string image = dir_.file("image.img");
    test::write_file(image, sector_pattern(8 * 512));
    // Checked or not, the outcome has to be the same when the target takes the data. No answers
    // are queued, and the writes still go ahead.
    for (bool checked : {true, false}) {
        ui_.window.set_checked(verify, checked);
        ui_.prompts.file_choices.push_back({image});
        click(write);
        EXPECT_EQ("4096 bytes (8 sectors ) written to file.", status());
    }
    EXPECT_EQ(2u, ui_.prompts.messages.size());  // the question of each write, no error
    const auto written = test::read_file(target);
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 8 * 512, sector_pattern(8 * 512).begin()));
}

TEST_F(TransferHandlers, WriteToSelectedFileAndToAMissingDrive) {
    const std::string target = dir_.file("target.img");
    start_with_image(target, std::vector<std::uint8_t>(20 * 512, 0));
    const std::string image = dir_.file("image.hdf");
    // 128 + 4 * 256 = 1152 bytes: four sectors that hold 256 bytes each.
    test::write_file(image, with_header(image::hdf256, sector_pattern(128 + 4 * 256)));
    choose_format(format_hdf256);
    ui_.window.set_checked(swap, true);
    set_range("2", "20");
    ui_.prompts.file_choices.push_back({image});
    click(write);
    EXPECT_EQ((std::vector<ui::Message>{{"Are you sure?", "Write to selected file!", ui::Icon::question,
                                         ui::Buttons::ok_cancel}}),
              ui_.prompts.messages);
    EXPECT_EQ("Hdf Files (*.hdf)", ui_.prompts.file_dialogs.back().filters[0].description);
    // Each 256-byte sector is widened to 512 bytes on the target, so 1024 bytes of payload become
    // 2048.
    EXPECT_EQ("2048 bytes (4 sectors ) written to file.", status());
    const auto out = test::read_file(target);
    EXPECT_EQ(0, out[1024]);                          // the odd byte, swapped to the front
    // Sector 2 starts at byte 1024. Its first pair is a zero and then the first payload byte,
    // which is pattern byte 128. This relies on the pattern at an index not depending on the
    // requested length.
    EXPECT_EQ(sector_pattern(129)[128], out[1025]);

    state_.drive_number = 7;  // an empty row of the drive list
    ui_.prompts.messages.clear();
    ui_.prompts.file_choices.push_back({image});
    click(write);
    // The drive number now decides the target and the caption, although an image was opened
    // before. The question comes first, and the drive is opened only after it is answered.
    EXPECT_EQ((std::vector<ui::Message>{{"Are you sure?", "Write to drive 7", ui::Icon::question, ui::Buttons::ok_cancel},
                                        access_denied,
                                        {"Write to drive failed.", "Error", ui::Icon::warning, ui::Buttons::ok}}),
              ui_.prompts.messages);
}

TEST_F(TransferHandlers, CreateImageFromTheGeometryEdits) {
    test::ScopedEnv env("RETRODISK_DRIVES", "");
    window_.init(ui_.ui);
    ui_.window.set_text(sectors_per_track, "32");
    ui_.window.set_text(heads, "8");
    ui_.window.set_text(cylinders, "1");
    ui_.prompts.file_choices.push_back({dir_.file("new.raw")});
    click(create_image);
    const ui::FileDialog& dialog = ui_.prompts.file_dialogs.at(0);
    EXPECT_EQ((std::vector<ui::FileFilter>{{"Raw Files (*.raw)", "*.raw"}, {"All Files (*.*)", "*.*"}}), dialog.filters);
    EXPECT_EQ("raw", dialog.default_extension);
    EXPECT_TRUE(dialog.confirm_replace);
    // 32 * 8 * 1 = 256 sectors, at 512 bytes each 131072.
    EXPECT_EQ("Image file of 131072 bytes created.", status());
    EXPECT_EQ(std::vector<std::uint8_t>(131072, 0), test::read_file(dir_.file("new.raw")));

    choose_format(format_hdf256);
    ui_.prompts.file_choices.push_back({dir_.file("new.hdf")});
    click(create_image);
    EXPECT_EQ("hdf", ui_.prompts.file_dialogs.at(1).default_extension);
    // The same 256 sectors take 256 bytes each in this format: 65536 plus the 128-byte header.
    EXPECT_EQ("Image file of 65664 bytes created.", status());
    // Byte 8 of the header marks the file as having 256-byte sectors.
    EXPECT_EQ(1, test::read_file(dir_.file("new.hdf"))[8]);

    ui_.window.set_text(main_ids::status, "RWinfo");
    // The parent folder does not exist, so opening the file fails and the system's reason is
    // appended to the path.
    ui_.prompts.file_choices.push_back({dir_.file("no/such/folder.hdf")});
    click(create_image);  // cannot be created: says which file and why
    EXPECT_EQ("RWinfo", status());
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ("The result file could not be created.\n" + dir_.file("no/such/folder.hdf") +
                  ": No such file or directory",
              ui_.prompts.messages[0].text);

    ui_.prompts.messages.clear();
    // 32 * 8 * 0 gives no sectors. The format is still HDF 256 from above, yet not even a file
    // with a bare header may appear.
    ui_.window.set_text(cylinders, "0");
    ui_.prompts.file_choices.push_back({dir_.file("empty.raw")});
    click(create_image);  // no sector: refused before the file is made
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ("The target range holds no sector: nothing was written.", ui_.prompts.messages[0].text);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("empty.raw")));
}

// The mistakes a write is checked for before its first byte, one row each: the
// messages shown, the status line, and what the target holds after.
TEST_F(TransferHandlers, WriteChecksBeforeTheFirstByte) {
    const std::string target = dir_.file("target.img");
    // The filler differs from the images, so a write that should have been refused shows up in the
    // comparison.
    const std::vector<std::uint8_t> target_bytes(20 * 512, 0xEE);
    start_with_image(target, target_bytes);
    const std::string raw = dir_.file("card.raw"), hdf = dir_.file("card.hdf"), big = dir_.file("big.img"),
                      empty = dir_.file("empty.img");
    test::write_file(raw, sector_pattern(4 * 512));
    test::write_file(hdf, with_header(image::hdf, sector_pattern(128 + 4 * 512)));
    // 30 whole sectors and 100 loose bytes, which lets one row cover an image that is too large
    // and also ends in a partial sector.
    test::write_file(big, sector_pattern(30 * 512 + 100));
    test::write_file(empty, {});
    const ui::Message sure{"Are you sure?", "Write to selected file!", ui::Icon::question, ui::Buttons::ok_cancel};

    // One mistake per row, written from sector 0 of the target. `messages` must match in full and
    // in order.
    struct Row {
        const char* name;
        std::string image;
        int format;
        std::string count;
        std::vector<ui::Message> messages;
        std::string status;  // empty: nothing written
    };
    // The refused rows show one error and no question. The last row asks twice before writing and
    // reports the 100 loose bytes only afterwards.
    const std::vector<Row> rows{
        {"hdf as raw", hdf, format_raw, "20",
         {{hdf + " holds an RS-IDE header: it is HDF, not RAW.", "Wrong format!", ui::Icon::error, ui::Buttons::ok}}, ""},
        {"raw as hdf", raw, format_hdf, "20",
         {{raw + " has no RS-IDE header: it is RAW, not HDF.", "Wrong format!", ui::Icon::error, ui::Buttons::ok}}, ""},
        {"empty image", empty, format_raw, "20",
         {{empty + " holds no whole sector: nothing was written.", "Error", ui::Icon::error, ui::Buttons::ok}}, ""},
        {"no target sector", raw, format_raw, "0",
         {{"The target range holds no sector: nothing was written.", "Error", ui::Icon::error, ui::Buttons::ok}}, ""},
        {"larger image", big, format_raw, "20",
         {{"The image is larger than the target range: 20 sectors will be written, 10 sectors of the image left out.",
           "Image too large!", ui::Icon::warning, ui::Buttons::ok_cancel},
          sure,
          {"100 bytes after the last whole sector were left out", "Note", ui::Icon::information, ui::Buttons::ok}},
         "10240 bytes (20 sectors ) written to file. 10 sectors of the image were left out."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Target, status line and messages are reset for each row, so that a row cannot pass or
        // fail on what an earlier one left.
        test::write_file(target, target_bytes);
        ui_.window.set_text(main_ids::status, "RWinfo");
        ui_.prompts.messages.clear();
        // Enough for the row that asks the most, with its two questions; assigning also drops
        // answers the refused rows did not use.
        ui_.prompts.answers = {ui::Answer::ok, ui::Answer::ok};
        choose_format(row.format);
        set_range("0", row.count);
        ui_.prompts.file_choices.push_back({row.image});
        click(write);
        EXPECT_EQ(row.messages, ui_.prompts.messages);
        EXPECT_EQ(row.status.empty() ? "RWinfo" : row.status, status());
        if (row.status.empty()) {
            EXPECT_EQ(target_bytes, test::read_file(target));
        }
    }
    // Looks at what the last row left in the target, so the row that writes has to stay last in
    // the table.
    EXPECT_EQ(std::vector<std::uint8_t>(sector_pattern(20 * 512)), test::read_file(target));
}

}  // namespace
}  // namespace retrodisk::app
