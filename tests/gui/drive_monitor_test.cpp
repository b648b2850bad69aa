// The Main window's drive list following disks that come and go.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/main_window_ids.h"
#include "gui/desktop.h"
#include "gui_test_helpers.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::gui {
namespace {

using namespace app::main_ids;

// Makes a file of exactly `sectors` x 512 bytes by writing its last byte, so `sectors` must be at
// least 1.
void make_file(const std::string& path, std::uint32_t sectors) {
    std::ofstream out(path, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(sectors) * 512 - 1);
    out.put('\0');
}

// The desktop is not started here, because the test first has to make its files and set the drive
// list.
class DriveEvents : public ::testing::Test {
protected:
    test::TempDir dir_;
    ui::MemoryPrompts prompts_;
    Desktop desktop_{&prompts_};
};

// What the drive monitor calls on an event, through the real widgets.
TEST_F(DriveEvents, ListIsProbedAgainAndTheSelectionFollowsItsDrive) {
    make_file(dir_.file("a"), 100);
    make_file(dir_.file("b"), 300);
    {
        test::ScopedEnv env("RETRODISK_DRIVES", dir_.file("b"));
        desktop_.start();
    }
    // Row 0 is "b" for now, the drive whose selection is followed through both changes.
    test::click_row(desktop_.window(), drive_list, 0);
    ASSERT_EQ(0, desktop_.state().drive_number);

    // With "a" listed ahead of it, "b" moves from row 0 to row 1, and the selection has to move
    // along.
    test::ScopedEnv env("RETRODISK_DRIVES", dir_.file("a") + ":" + dir_.file("b"));
    desktop_.drives_changed();
    // 100 sectors are 51200 bytes, and the size is cut to whole megabytes, hence 0 MB.
    EXPECT_EQ("0: 100 sectors = 0 MB", desktop_.window().list_text(drive_list, 0));
    EXPECT_EQ(1, desktop_.state().drive_number);
    EXPECT_EQ(1, desktop_.window().list_caret(drive_list));
    EXPECT_EQ("Drive 1 selected", desktop_.window().text(line_selected));

    // Now "b" is missing from the list, so there is no drive left for the selection to follow.
    test::ScopedEnv gone("RETRODISK_DRIVES", dir_.file("a"));
    desktop_.drives_changed();
    EXPECT_EQ(image::no_medium, desktop_.state().drive_number);
    EXPECT_EQ(" ", desktop_.window().text(line_selected));
    EXPECT_EQ("1:  - - - -", desktop_.window().list_text(drive_list, 1));
}

// End to end with the kernel's events: run under a display with
// RETRODISK_LIVE_DRIVE_EVENTS=1, as root (it attaches a loop device).
TEST(DriveEventsLive, AttachedLoopDeviceAppearsInTheList) {
    if (std::getenv("RETRODISK_LIVE_DRIVE_EVENTS") == nullptr) GTEST_SKIP() << "live drive events not asked for";
    test::TempDir dir;
    make_file(dir.file("card.img"), 2048);
    // losetup -f prints the first unused loop device. An empty answer or a failed start skips the
    // test below.
    FILE* free_loop = ::popen("losetup -f 2>/dev/null", "r");
    char name[64] = {};
    const bool found = free_loop != nullptr && std::fgets(name, sizeof(name), free_loop) != nullptr;
    if (free_loop != nullptr) ::pclose(free_loop);
    if (!found) GTEST_SKIP() << "no loop device here";
    std::string loop(name);
    // Cuts the line end that fgets keeps, since the name goes into the drive list and into shell
    // commands.
    loop.erase(loop.find_last_not_of("\n") + 1);

    test::ScopedEnv env("RETRODISK_DRIVES", loop);
    ui::MemoryPrompts prompts;
    Desktop desktop{&prompts};
    desktop.start();
    // A loop device with no file attached is listed with 0 sectors, unlike an empty row with its
    // dashes.
    ASSERT_EQ("0: 0 sectors = 0 MB", desktop.window().list_text(drive_list, 0));

    const std::string attach = "losetup " + loop + " " + dir.file("card.img");
    ASSERT_EQ(0, std::system(attach.c_str())) << "another program took " << loop;
    // Bounded wait for the kernel's change event; nothing polls the list.
    const bool seen = QTest::qWaitFor(
        [&] { return desktop.window().list_text(drive_list, 0) == "0: 2048 sectors = 1 MB"; }, 30000);
    // Detached before the result is judged, and while the folder with card.img still exists.
    std::system(("losetup -d " + loop).c_str());
    EXPECT_TRUE(seen) << desktop.window().list_text(drive_list, 0);
}

}  // namespace
}  // namespace retrodisk::gui
