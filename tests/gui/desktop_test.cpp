/*
 * Runs a whole Desktop through its real widgets and compares what the labels, edits and lists show
 * with the state behind them. The fixture hands it prompts held in memory, and start() sets the
 * drive list from the environment before the window comes up. Tests then click, type or choose
 * rows and read the window back by control id. Nothing is on the window before start(), so every
 * test calls it first.
 */
#include "gui/desktop.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <fstream>

#include "app/main_window_ids.h"
#include "gui/controls.h"
#include "gui_test_helpers.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::gui {
namespace {

using namespace app::main_ids;
using test::click;

// A sparse file of `sectors` sectors, with bytes written at given offsets.
void make_medium(const std::string& path, std::uint32_t sectors, std::size_t at = 0, const std::string& bytes = {}) {
    // The byte put at the last offset gives the file its length, so `sectors` must be at least 1.
    // The cast comes before the multiplication so that a large count is not cut to 32 bits.
    std::ofstream out(path, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(sectors) * 512 - 1);
    out.put('\0');
    if (!bytes.empty()) {
        // Written after the length is set, so bytes inside the medium replace zeros and leave the
        // size as it is.
        out.seekp(static_cast<std::streamoff>(at));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// `desktop_` is given the address of `prompts_`, so `prompts_` has to stay declared ahead of it.
class DesktopTest : public ::testing::Test {
protected:
    void start(const std::string& drives = "") {
        // This object lives until start() returns. A test that has the drive list read again later
        // sets the variable once more, as the refresh test does.
        test::ScopedEnv env("RETRODISK_DRIVES", drives);
        // Set before start(), so links the window opens end up in `opened_` where a test can
        // compare them.
        desktop_.dialogs().opener = [this](const std::string& url) { opened_.push_back(url); };
        desktop_.start();
    }
    QtWindow& window() { return desktop_.window(); }
    std::string text(int id) { return window().text(id); }

    test::TempDir dir_;
    ui::MemoryPrompts prompts_;
    Desktop desktop_{&prompts_};
    std::vector<std::string> opened_;
};

TEST_F(DesktopTest, StartsWithTheEditsAndButtonsOfAFreshRun) {
    start();
    EXPECT_EQ("1", text(sectors_per_track));
    EXPECT_EQ("2", text(heads));
    EXPECT_EQ("3", text(cylinders));
    EXPECT_EQ("0", text(start_sector));
    EXPECT_EQ("RWinfo", text(status));
    EXPECT_TRUE(window().checked(format_raw));
    EXPECT_FALSE(window().checked(format_hdf));
    EXPECT_FALSE(window().checked(format_hdf256));
    // The list has ten rows even with no drives; a row without a drive shows its number and
    // dashes.
    EXPECT_EQ(10, window().list_count(drive_list));
    EXPECT_EQ("0:  - - - -", window().list_text(drive_list, 0));
    // The state keeps its own start geometry until an operation reads the edits.
    EXPECT_EQ(32, desktop_.state().sectors_per_track);
    EXPECT_EQ(8, desktop_.state().heads);
    EXPECT_EQ(1, desktop_.state().cylinders);
    EXPECT_EQ(std::string("Drive imaging, file transfer & partition extract V ") + RETRODISK_VERSION_SHORT,
              desktop_.frame().windowTitle().toStdString());
    EXPECT_TRUE(desktop_.frame().isVisible());
}

TEST_F(DesktopTest, ProgressBarAndColoursAreWhereTheWindowPutsThem) {
    start();
    auto* bar = dynamic_cast<QProgressBar*>(window().control(progress));
    // The cast gives null for another kind of widget, and the assert ends the test before `bar` is
    // used.
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(QRect(10, 260, 400, 14), bar->geometry());
    EXPECT_EQ(0, bar->minimum());
    EXPECT_EQ(49, bar->maximum());
    EXPECT_EQ(QColor(0xD9, 0xD9, 0xD9), desktop_.frame().palette().color(QPalette::Window));
    EXPECT_EQ(QColor(Qt::black), window().control(status)->palette().color(QPalette::WindowText));
    desktop_.activity().progress_step();
    desktop_.activity().progress_step();
    // Two steps give 2, so one step moves the bar by one.
    EXPECT_EQ(2, bar->value());
    desktop_.activity().progress_reset();
    EXPECT_EQ(0, bar->value());
}

TEST_F(DesktopTest, SizeChsTakesTheEditsAsTyped) {
    start();
    click(window(), size_chs);
    // 1 sector x 2 heads x 3 cylinders of the fresh edits gives 6.
    EXPECT_EQ("Sec. count set: 6", text(line_count));
    EXPECT_EQ("6", text(sector_count));
    EXPECT_EQ("0", text(start_sector));
}

TEST_F(DesktopTest, LbaTurnsTheGeometryInto32SectorsAnd8Heads) {
    start();
    test::type_into(window(), sectors_per_track, "63");
    test::type_into(window(), heads, "16");
    test::type_into(window(), cylinders, "1000");
    test::type_into(window(), sector_count, "77");
    click(window(), lba);
    EXPECT_EQ("32", text(sectors_per_track));
    EXPECT_EQ("8", text(heads));
    // 63 x 16 x 1000 is 1008000 sectors. Divided by 32 x 8 = 256 that is 3937.5, and the half
    // cylinder is dropped.
    EXPECT_EQ("3937", text(cylinders));
    // The conversion works from the geometry alone and leaves the sector count as typed.
    EXPECT_EQ("77", text(sector_count));
}

TEST_F(DesktopTest, GeometryEditsTakeDigitsOnly) {
    start();
    test::type_into(window(), cylinders, "1x2-3");
    // The text is typed key by key, so the letter and the dash are refused while the digits round
    // them stay.
    EXPECT_EQ("123", text(cylinders));
}

TEST_F(DesktopTest, DriveRowsComeFromTheDriveListAndARowSelectsItsDrive) {
    std::string first = dir_.file("card0.img");
    std::string second = dir_.file("card1.img");
    make_medium(first, 2048);
    // These three letters are the partition id inside the first table entry, which starts one byte
    // earlier at 0x1C6. The rest of the entry stays zero, and the medium is still recognised by
    // the id.
    make_medium(second, 20480, 0x1C7, "GEM");
    // A colon separates the drives, and their order gives the row numbers.
    start(first + ":" + second);
    // 2048 sectors of 512 bytes are 1048576 bytes, which is 1 MB.
    EXPECT_EQ("0: 2048 sectors = 1 MB", window().list_text(drive_list, 0));
    EXPECT_EQ("1: 20480 sectors = 10 MB", window().list_text(drive_list, 1));
    EXPECT_EQ("2:  - - - -", window().list_text(drive_list, 2));

    test::click_row(window(), drive_list, 1);
    EXPECT_EQ("Drive 1 selected", text(line_selected));
    EXPECT_EQ("GemDos", text(line_holds));
    // The count line is cleared to a single space while the name line is cleared to an empty
    // string, so the two expectations differ.
    EXPECT_EQ(" ", text(line_count));
    EXPECT_EQ("", text(line_name));
    EXPECT_EQ("20480", text(sector_count));
    EXPECT_EQ("0", text(start_sector));
    EXPECT_EQ("32", text(sectors_per_track));
    EXPECT_EQ("2", text(heads));
    // 20480 / (32 x 2) = 320. A drive of this size gets 2 heads, where the 2048-sector image file
    // further down gets 8.
    EXPECT_EQ("320", text(cylinders));
    EXPECT_EQ(1, desktop_.state().drive_number);
    EXPECT_EQ(image::medium_atari, desktop_.state().medium_type);
}

TEST_F(DesktopTest, RefreshForgetsTheSelectedDrive) {
    std::string card = dir_.file("card0.img");
    make_medium(card, 2048);
    start(card);
    test::click_row(window(), drive_list, 0);
    ASSERT_EQ(0, desktop_.state().drive_number);
    {
        // The same card is listed again, so the selection is lost through the refresh itself and
        // not because the drive has gone.
        test::ScopedEnv env("RETRODISK_DRIVES", card);
        click(window(), refresh);
    }
    EXPECT_EQ(image::no_medium, desktop_.state().drive_number);
    EXPECT_EQ(" ", text(line_selected));
    EXPECT_EQ(10, window().list_count(drive_list));
    // The button must come back up once its command is done.
    EXPECT_FALSE(dynamic_cast<PictureButton*>(window().control(refresh))->pressed());
}

TEST_F(DesktopTest, OpenImageFileTakesTheChosenFile) {
    std::string image = dir_.file("spectrum-card.img");
    make_medium(image, 2048);
    start();
    // The answer is queued before the click, since the checks right after the click already expect
    // the file to be open.
    prompts_.file_choices.push_back({image});
    click(window(), open_image);
    ASSERT_EQ(1u, prompts_.file_dialogs.size());
    const ui::FileDialog& asked = prompts_.file_dialogs[0];
    EXPECT_EQ("img", asked.default_extension);
    ASSERT_EQ(2u, asked.filters.size());
    EXPECT_EQ("Img Files (*.img;*.raw)", asked.filters[0].description);
    EXPECT_TRUE(asked.must_exist);
    EXPECT_EQ("File selected", text(line_selected));
    EXPECT_EQ("Sector count: 2048", text(line_count));
    EXPECT_EQ("2048", text(sector_count));
    EXPECT_EQ("32", text(sectors_per_track));
    EXPECT_EQ("8", text(heads));
    // 2048 / (32 x 8) = 8.
    EXPECT_EQ("8", text(cylinders));
    // The label shows the last 25 characters of the path, which leaves room for the whole
    // 17-character file name. The path must be at least that long for substr to work.
    EXPECT_EQ(image.substr(image.size() - 25), text(line_name));
    EXPECT_EQ(image::image_file, desktop_.state().drive_number);
    EXPECT_FALSE(dynamic_cast<PictureButton*>(window().control(open_image))->pressed());
}

TEST_F(DesktopTest, OpenImageFileReportsAFileThatCannotBeOpened) {
    start();
    // No file of this name is made in the folder, so the open fails with the system's own message.
    prompts_.file_choices.push_back({dir_.file("gone.img")});
    click(window(), open_image);
    ASSERT_EQ(1u, prompts_.messages.size());
    EXPECT_EQ("File open failed.\n" + dir_.file("gone.img") + ": No such file or directory", prompts_.messages[0].text);
    EXPECT_EQ("Error", prompts_.messages[0].caption);
    // A failed open leaves the state without a medium.
    EXPECT_EQ(image::no_medium, desktop_.state().drive_number);
}

TEST_F(DesktopTest, ImageNamedAtStartOpensAsOpenImageFileWould) {
    std::string image = dir_.file("disk.hdf");
    make_medium(image, 4096);
    start();
    desktop_.open_image_path(image);
    EXPECT_EQ("File selected", text(line_selected));
    EXPECT_EQ("Sector count: 4096", text(line_count));
    // The path is given directly, so no file dialog may have been asked for.
    EXPECT_TRUE(prompts_.file_dialogs.empty());
}

TEST_F(DesktopTest, HelpOpensTheHelpPageAndHomesiteTheMakersPage) {
    start();
    click(window(), help);
    click(window(), homesite);
    ASSERT_EQ(2u, opened_.size());
    // rfind with position 0 looks at the very start of the string, so a result of 0 means that the
    // address begins with the prefix.
    EXPECT_EQ(0u, opened_[0].rfind("file://", 0));
    EXPECT_NE(std::string::npos, opened_[0].find("help/help.htm"));
    EXPECT_EQ(RETRODISK_HOMESITE, opened_[1]);
}

TEST_F(DesktopTest, QuitAndEscEndTheProgram) {
    start();
    click(window(), quit);
    EXPECT_TRUE(desktop_.quit_requested());
    EXPECT_FALSE(desktop_.frame().isVisible());

    // The first Desktop has already quit, so Esc is tried on a second one with prompts of its own.
    ui::MemoryPrompts prompts;
    Desktop other(&prompts);
    {
        test::ScopedEnv env("RETRODISK_DRIVES", "");
        other.start();
    }
    QTest::keyClick(&other.frame(), Qt::Key_Escape);
    EXPECT_TRUE(other.quit_requested());
}

}  // namespace
}  // namespace retrodisk::gui
