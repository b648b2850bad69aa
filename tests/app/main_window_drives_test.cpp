// The drive list following disks that come and go (what the drive monitor calls).
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::app {
namespace {

using namespace main_ids;

// The path list in RETRODISK_DRIVES decides the drives, and the place of a path in it is the drive
// number and the row. env_ is declared ahead of window_, so the variable is set before the window
// is built.
class DrivesChanged : public ::testing::Test {
protected:
    DrivesChanged() : env_("RETRODISK_DRIVES", ""), window_(state_) {
        ui_.window.make_sorted_list(drive_list);
        // Three different sizes, 128, 256 and 512 sectors, so that medium_sectors tells which disk
        // the state refers to.
        for (auto [name, kib] : {std::pair{"a", 64}, {"b", 128}, {"c", 256}})
            test::write_file(dir_.file(name), std::vector<std::uint8_t>(static_cast<std::size_t>(kib) * 1024));
    }
    std::string drives(std::initializer_list<const char*> names) {
        std::string list;
        for (const char* name : names) {
            if (!list.empty()) list += ':';
            list += dir_.file(name);
        }
        return list;
    }
    void start(const std::string& list) {
        test::ScopedEnv env("RETRODISK_DRIVES", list);
        window_.init(ui_.ui);
    }
    // Setting the current row only moves the caret; the window learns of the choice from the
    // command sent after it.
    void select_row(int row) {
        ui_.window.list_set_current(drive_list, row);
        window_.command(ui_.ui, drive_list, 1);
    }
    void change_to(const std::string& list) {
        test::ScopedEnv env("RETRODISK_DRIVES", list);
        window_.drives_changed(ui_.ui);
    }
    // A cleared line holds one space, not an empty string.
    void expect_cleared() {
        EXPECT_EQ(image::no_medium, state_.drive_number);
        for (int id : {line_selected, line_holds, line_count, line_name}) EXPECT_EQ(" ", ui_.window.text(id)) << id;
    }

    test::TempDir dir_;
    test::ScopedEnv env_;
    image::ProgramState state_;
    ui::MemoryUi ui_;
    MainWindow window_;
};

TEST_F(DrivesChanged, NewDiskIsListedAndTheSelectionStays) {
    start(drives({"a"}));
    select_row(0);
    change_to(drives({"a", "b"}));
    // 256 sectors are 128 KB, which rounds down to 0 MB. The list keeps its ten rows, as a new
    // disk fills a placeholder row.
    EXPECT_EQ("1: 256 sectors = 0 MB", ui_.window.list_text(drive_list, 1));
    EXPECT_EQ(10, ui_.window.list_count(drive_list));
    EXPECT_EQ(0, state_.drive_number);
    EXPECT_EQ(0, ui_.window.list_caret(drive_list));
    EXPECT_EQ("Drive 0 selected", ui_.window.text(line_selected));
    EXPECT_EQ(128u, state_.medium_sectors);  // the selected drive's, not the last one probed
}

TEST_F(DrivesChanged, SelectedDiskThatMovesKeepsItsSelection) {
    start(drives({"a", "b"}));
    select_row(1);
    // Disk b goes from place 1 to place 3. The name x has no file but still takes up number 2. The
    // selection follows the path: going by the old number would have picked a, with 128 sectors.
    change_to(drives({"c", "a", "x", "b"}));
    EXPECT_EQ(3, state_.drive_number);
    EXPECT_EQ(3, ui_.window.list_caret(drive_list));
    EXPECT_EQ("Drive 3 selected", ui_.window.text(line_selected));
    EXPECT_EQ(256u, state_.medium_sectors);
}

TEST_F(DrivesChanged, SelectionIsClearedWhenTheDiskGoesOrChangesSize) {
    start(drives({"a", "b"}));
    select_row(1);
    change_to(drives({"a"}));
    expect_cleared();
    EXPECT_EQ("1:  - - - -", ui_.window.list_text(drive_list, 1));

    // Another card in the same reader: same path, other size.
    select_row(0);
    // The file shrinks from 128 to 8 sectors. A match by path alone would keep the selection with
    // a sector count that no longer holds.
    test::write_file(dir_.file("a"), std::vector<std::uint8_t>(4096));
    change_to(drives({"a"}));
    expect_cleared();
}

// The image c is not in the drive list at all, so its absence there must not count as a disk that
// went away. The list itself is still brought up to date.
TEST_F(DrivesChanged, OpenImageFileIsKept) {
    start(drives({"a"}));
    window_.open_image_path(ui_.ui, dir_.file("c"));
    const auto number = state_.drive_number;
    const auto sectors = state_.medium_sectors;
    change_to(drives({"a", "b"}));
    EXPECT_EQ(number, state_.drive_number);
    EXPECT_EQ(sectors, state_.medium_sectors);
    EXPECT_EQ("1: 256 sectors = 0 MB", ui_.window.list_text(drive_list, 1));
}

}  // namespace
}  // namespace retrodisk::app
