/*
 * Checks the main window by sending it commands as its buttons would and reading back the edits,
 * the info lines and the program state. Drives are plain files named in RETRODISK_DRIVES, and the
 * window and the prompts live in memory. A test calls start first, since that runs init and fills
 * the window, then sets edits or queues file choices and answers, and then clicks. What a click
 * changes is seen in two places that have to agree, the window's texts and state_, which the
 * window works on and the test reads directly.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/main_window_ids.h"
#include "image/hdf_header.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::app {
namespace {

using namespace main_ids;

// state_ and ui_ outlive window_, which is declared last: its constructor takes state_, and
// members are destroyed in reverse order.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : env_("RETRODISK_DRIVES", ""), window_(state_) {
        ui_.window.make_sorted_list(drive_list);
    }
    // The variable has this value only while init runs; afterwards the one set by env_ applies
    // again, so a later Refresh sees that list and not this one.
    void start(const std::string& drives) {
        test::ScopedEnv env("RETRODISK_DRIVES", drives);
        window_.init(ui_.ui);
    }
    // The result is true when the command ends the program, which QuitAndEscEndTheProgram relies
    // on.
    bool click(int id, int code = 0) { return window_.command(ui_.ui, id, code); }
    void select_row(int row) {
        ui_.window.list_set_current(drive_list, row);
        click(drive_list, 1);
    }

    test::TempDir dir_;
    test::ScopedEnv env_;
    image::ProgramState state_;
    ui::MemoryUi ui_;
    MainWindow window_;
};

// The window opens with no medium selected, one row per drive, RAW and the
// read-back of writes checked; the geometry fields are what Size CHS reads
// (SizeChsTakesTheEdits), not yet the state's.
TEST_F(MainWindowTest, StartValues) {
    start("");
    EXPECT_TRUE(ui_.window.checked(format_raw));
    EXPECT_TRUE(ui_.window.checked(verify));
    EXPECT_EQ(10, ui_.window.list_count(drive_list));
    EXPECT_EQ(image::no_medium, state_.drive_number);
}

TEST_F(MainWindowTest, SizeChsTakesTheEdits) {
    start("");
    click(size_chs);
    EXPECT_EQ("Sec. count set: 6", ui_.window.text(line_count));
    EXPECT_EQ("6", ui_.window.text(sector_count));
    EXPECT_EQ("0", ui_.window.text(start_sector));
    EXPECT_EQ(6u, state_.medium_sectors);
}

// The new geometry comes from the old one and not from the sector count: 63 * 16 * 1000 is 1008000
// sectors, and at 32 * 8 = 256 to a cylinder that gives 3937.5, cut to 3937. The unrelated 77 in
// the sector count is left alone.
TEST_F(MainWindowTest, LbaGeometry) {
    start("");
    ui_.window.set_text(sectors_per_track, "63");
    ui_.window.set_text(heads, "16");
    ui_.window.set_text(cylinders, "1000");
    ui_.window.set_text(sector_count, "77");
    click(lba);
    EXPECT_EQ("32", ui_.window.text(sectors_per_track));
    EXPECT_EQ("8", ui_.window.text(heads));
    EXPECT_EQ("3937", ui_.window.text(cylinders));
    EXPECT_EQ("77", ui_.window.text(sector_count));
}

TEST_F(MainWindowTest, SelectingADriveFillsTheInfoLines) {
    std::vector<std::uint8_t> disk(512 * 40000);
    // An Atari root sector keeps the three-letter id of its first partition at 0x1C7, and "GEM"
    // there makes the window report GemDos and the Atari medium type.
    std::memcpy(disk.data() + 0x1C7, "GEM", 3);
    test::write_file(dir_.file("card.img"), disk);
    // The leading colon leaves the first place in the list empty, so the card becomes drive 1 and
    // a mix-up of row and drive count would show.
    start(std::string(":").append(dir_.file("card.img")));
    EXPECT_EQ("1: 40000 sectors = 19 MB", ui_.window.list_text(drive_list, 1));
    select_row(1);
    EXPECT_EQ("Drive 1 selected", ui_.window.text(line_selected));
    EXPECT_EQ("GemDos", ui_.window.text(line_holds));
    EXPECT_EQ(" ", ui_.window.text(line_count));
    EXPECT_EQ("40000", ui_.window.text(sector_count));
    EXPECT_EQ("0", ui_.window.text(start_sector));
    EXPECT_EQ("32", ui_.window.text(sectors_per_track));
    EXPECT_EQ("4", ui_.window.text(heads));
    // 32 sectors and 4 heads make 128 to a cylinder; 40000 / 128 is 312.5, cut to 312. In the
    // list, 40000 sectors are 19.5 MB, shown as 19.
    EXPECT_EQ("312", ui_.window.text(cylinders));
    EXPECT_EQ(1, state_.drive_number);
    EXPECT_EQ(image::medium_atari, state_.medium_type);

    click(refresh);
    EXPECT_EQ(" ", ui_.window.text(line_selected));
    EXPECT_EQ(" ", ui_.window.text(line_holds));
    EXPECT_EQ(image::no_medium, state_.drive_number);
    EXPECT_EQ(image::medium_atari, state_.medium_type);  // kept until the next selection
    // Still ten rows: Refresh has to empty the list before filling it, or the rows would double.
    EXPECT_EQ(10, ui_.window.list_count(drive_list));
    EXPECT_FALSE(ui_.window.pressed(refresh));
}

TEST_F(MainWindowTest, OpenImageFile) {
    start("");
    std::string name = dir_.file("a_rather_long_image_name_here.img");
    test::write_file(name, std::vector<std::uint8_t>(1048576));
    ui_.prompts.file_choices.push_back({name});
    click(open_image);
    ASSERT_EQ(1u, ui_.prompts.file_dialogs.size());
    EXPECT_EQ("img", ui_.prompts.file_dialogs[0].default_extension);
    EXPECT_EQ("Img Files (*.img;*.raw)", ui_.prompts.file_dialogs[0].filters[0].description);
    EXPECT_EQ("File selected", ui_.window.text(line_selected));
    // 1048576 bytes / 512 are 2048 sectors, and 8 cylinders leave 256 to each.
    EXPECT_EQ("Sector count: 2048", ui_.window.text(line_count));
    EXPECT_EQ("2048", ui_.window.text(sector_count));
    EXPECT_EQ("8", ui_.window.text(cylinders));
    // The line shows the last 25 characters of the path, so the end of a long file name stays
    // visible.
    EXPECT_EQ(name.substr(name.size() - 25), ui_.window.text(line_name));
    EXPECT_FALSE(ui_.window.pressed(open_image));

    ui_.prompts.file_choices.push_back({dir_.file("gone.img")});
    click(open_image);
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    const std::string gone = dir_.file("gone.img");
    EXPECT_EQ((ui::Message{"File open failed.\n" + gone + ": No such file or directory", "Error", ui::Icon::warning,
                           ui::Buttons::ok}),
              ui_.prompts.messages[0]);
    // A failed open leaves the info lines of the image opened before.
    EXPECT_EQ("File selected", ui_.window.text(line_selected));
}

// The format buttons follow the image's header, whatever was checked before:
// an HDF taken as RAW would put its header on sector 0 of a card.
TEST_F(MainWindowTest, OpeningAnImageSetsTheFormatItsHeaderStates) {
    start("");
    const std::string hdf = dir_.file("card.hdf");
    std::vector<std::uint8_t> bytes(image::hdf_header_size + 64 * 512);
    // 16 sectors, 4 heads and 1 cylinder are 64 sectors, the same amount of data that follows the
    // header in the file.
    const image::HdfHeader header = image::fill_hdf_header(image::hdf, 16, 4, 1);
    std::memcpy(bytes.data(), header.data(), header.size());
    test::write_file(hdf, bytes);
    const std::string raw = dir_.file("card.img");
    test::write_file(raw, std::vector<std::uint8_t>(64 * 512));

    struct Case {
        // checked is the button set before the image is opened, expected the one that has to be
        // set afterwards. Each case begins with the wrong one, so a button left untouched fails.
        int checked;
        std::string path;
        int expected;
        std::int32_t header_offset;
    };
    for (const Case& c : {Case{format_raw, hdf, format_hdf, 128}, Case{format_hdf256, hdf, format_hdf, 128},
                          Case{format_hdf, raw, format_raw, 0}}) {
        ui_.window.set_checked(format_raw, c.checked == format_raw);
        ui_.window.set_checked(format_hdf, c.checked == format_hdf);
        ui_.window.set_checked(format_hdf256, c.checked == format_hdf256);
        window_.open_image_path(ui_.ui, c.path);
        SCOPED_TRACE(c.path);
        for (int id : {format_raw, format_hdf, format_hdf256})
            EXPECT_EQ(id == c.expected, ui_.window.checked(id)) << id;
        EXPECT_EQ(c.header_offset, state_.header_offset);
        // Both files give 64 sectors: the header's bytes are skipped by header_offset and not
        // counted as data.
        EXPECT_EQ("64", ui_.window.text(sector_count));
    }
    EXPECT_TRUE(ui_.prompts.messages.empty());
}

TEST_F(MainWindowTest, AnImageDroppedOnTheWindowOpensAsOpenImageFileWould) {
    start("");
    EXPECT_TRUE(window_.takes_files(ui::window_itself));
    EXPECT_FALSE(window_.takes_files(drive_list));
    std::string name = dir_.file("dropped.img");
    test::write_file(name, std::vector<std::uint8_t>(1048576));
    // Only the first of several dropped files is opened. second.img does not exist, so trying it
    // would have brought up a message.
    window_.files_dropped(ui_.ui, ui::window_itself, {name, dir_.file("second.img")});
    EXPECT_TRUE(ui_.prompts.file_dialogs.empty());
    EXPECT_TRUE(ui_.prompts.messages.empty());
    EXPECT_EQ("File selected", ui_.window.text(line_selected));
    EXPECT_EQ("Sector count: 2048", ui_.window.text(line_count));
    EXPECT_EQ(name, state_.medium_path);
    EXPECT_FALSE(ui_.window.pressed(open_image));

    window_.files_dropped(ui_.ui, ui::window_itself, {dir_.file("gone.img")});
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ("File open failed.\n" + dir_.file("gone.img") + ": No such file or directory", ui_.prompts.messages[0].text);
}

TEST_F(MainWindowTest, QuitAndEscEndTheProgram) {
    start("");
    EXPECT_TRUE(click(quit));
    EXPECT_TRUE(click(cancel));
    EXPECT_FALSE(click(size_chs));
}

TEST_F(MainWindowTest, FileTransferAsksAboutLargeDrives) {
    // The limit itself does not raise the question: 4000001 sectors do, 4000000 do not.
    for (std::uint32_t size : {4000001u, 4000000u}) {
        start("");
        // The drive is put straight into the state, with no file behind it. Past the question the
        // open therefore fails, and its message shows that the question was left out.
        state_.drive_number = 2;
        state_.drive_sectors[2] = size;
        ui_.prompts.messages.clear();
        ui_.prompts.answers.push_back(ui::Answer::cancel);
        click(file_transfer);
        // Without the question the browser tries to open the (missing) drive.
        ASSERT_EQ(1u, ui_.prompts.messages.size()) << size;
        EXPECT_EQ(size > 4000000 ? "Probably PC disk!" : "Access to drive denied", ui_.prompts.messages[0].text);
        // For 4000000 sectors the question is not asked, so the queued answer could be left over.
        ui_.prompts.answers.clear();
    }
}

}  // namespace
}  // namespace retrodisk::app
