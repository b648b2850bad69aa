// The Main window opens the browsers and the initializer as real modal dialogs.
#include <gtest/gtest.h>

#include <fstream>

#include "app/main_window_ids.h"
#include "gui/desktop.h"
#include "gui_test_helpers.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::gui {
namespace {

using namespace app::main_ids;

// A modal dialog holds up the click that opens it, so each test registers its checks with
// on_dialog() first and clicks afterwards. By the time the click returns, the dialog has been
// looked at and closed, and the captured values can be compared.
class DialogsFromTheMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::ScopedEnv env("RETRODISK_DRIVES", "");
        desktop_.start();
    }
    // Runs `look` on the dialog once it is open, then closes it with Esc.
    void on_dialog(std::function<void(QtWindow&)> look) {
        desktop_.dialogs().on_open = [this, look](ui::DialogTemplate which, QtWindow& window) {
            opened_.push_back(which);
            // The zero timer fires once the dialog's event loop runs, so `look` sees the open
            // dialog. Esc comes last because the window must still be there for `look`, and
            // because the click would otherwise not return.
            QTimer::singleShot(0, [&window, look] {
                look(window);
                QTest::keyClick(&window.frame(), Qt::Key_Escape);
            });
        };
    }

    test::TempDir dir_;
    ui::MemoryPrompts prompts_;
    Desktop desktop_{&prompts_};
    std::vector<ui::DialogTemplate> opened_;
};

TEST_F(DialogsFromTheMainWindow, FileTransferOpensTheGemDosBrowserOnAnAtariDisk) {
    std::string image = dir_.file("atari.img");
    {
        std::string disk(4096 * 512, '\0');
        // Start and size are big-endian: 0 0 0 64 is sector 64, and 0 0 8 0 is 8 x 256 = 2048
        // sectors. That is the 1024 KB expected below.
        const char entry[] = {'\x01', 'G', 'E', 'M', 0, 0, 0, 64, 0, 0, 8, 0};  // sectors 64.., 2048 of them
        disk.replace(0x1C6, sizeof entry, entry, sizeof entry);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is opened as an image.
        std::ofstream(image, std::ios::binary).write(disk.data(), static_cast<std::streamsize>(disk.size()));
    }
    desktop_.open_image_path(image);
    ASSERT_EQ("GemDos", desktop_.window().text(line_holds));
    std::vector<std::string> partitions;
    on_dialog([&](QtWindow& window) {
        for (int row = 0; row < window.list_count(304); ++row) partitions.push_back(window.list_text(304, row));
    });
    test::click(desktop_.window(), file_transfer);
    EXPECT_EQ(std::vector<ui::DialogTemplate>{ui::DialogTemplate::gemdos_browser}, opened_);
    EXPECT_EQ(std::vector<std::string>{"Primary: 1024 KB"}, partitions);
    // Back in the Main window, which takes commands again.
    test::click(desktop_.window(), size_chs);
    EXPECT_EQ("Sec. count set: 4096", desktop_.window().text(line_count));  // 32 x 8 x 16 of the image
}

TEST_F(DialogsFromTheMainWindow, InitOpensTheInitializerWithTheAreas) {
    int rows = 0;
    on_dialog([&](QtWindow& window) { rows = window.list_count(202); });
    test::click(desktop_.window(), init);
    EXPECT_EQ(std::vector<ui::DialogTemplate>{ui::DialogTemplate::pelmor_initializer}, opened_);
    EXPECT_EQ(36, rows);
    // Opening the initializer and leaving it with Esc does not touch the edits of the Main window.
    EXPECT_EQ("1", desktop_.window().text(sectors_per_track));
}

}  // namespace
}  // namespace retrodisk::gui
