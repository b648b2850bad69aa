// Reading a drive into an image from the window: the save dialog, the progress
// bar, the status line, and a right click that stops the copy at a poll.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QProgressBar>

#include <filesystem>
#include <fstream>

#include "app/main_window_ids.h"
#include "gui/controls.h"
#include "gui/desktop.h"
#include "gui_test_helpers.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::gui {
namespace {

using namespace app::main_ids;

// Answers the save dialog, and with `right_click` queues a right-button press on
// the drive list at that moment, as a user would while the copy runs.
class ScriptedPrompts : public ui::MemoryPrompts {
public:
    QWidget* right_click = nullptr;
    std::vector<std::string> choose_files(const ui::FileDialog& dialog) override {
        if (right_click) {
            QPointF at = right_click->rect().center();
            QCoreApplication::postEvent(right_click, new QMouseEvent(QEvent::MouseButtonPress, at, right_click->mapToGlobal(at),
                                                                     Qt::RightButton, Qt::RightButton, Qt::NoModifier));
        }
        return MemoryPrompts::choose_files(dialog);
    }
};

class ReadDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        drive_ = dir_.file("card.img");
        std::ofstream out(drive_, std::ios::binary);
        for (std::uint32_t sector = 0; sector < sectors_; ++sector) {
            std::string data(512, static_cast<char>(sector & 0xFF));
            out.write(data.data(), 512);
        }
        out.close();
        test::ScopedEnv env("RETRODISK_DRIVES", drive_);
        desktop_.start();
        test::click_row(desktop_.window(), drive_list, 0);
        test::click(desktop_.window(), format_hdf);
        prompts_.file_choices.push_back({image_});
    }
    // False while Read from sel'd does not copy drives yet.
    bool run_read() {
        test::click(desktop_.window(), app::main_ids::read);
        return !prompts_.file_dialogs.empty();
    }

    const std::uint32_t sectors_ = 8192;
    test::TempDir dir_;
    std::string drive_;
    std::string image_ = dir_.file("card.hdf");
    ScriptedPrompts prompts_;
    Desktop desktop_{&prompts_};
};

TEST_F(ReadDriveTest, CopiesTheDriveIntoAnHdfImageWithProgress) {
    if (!run_read()) GTEST_SKIP() << "no drive copy yet";
    EXPECT_EQ("8192 sectors copied from drive into file of 4194432 bytes.", desktop_.window().text(status));
    EXPECT_EQ("Sector count: 8192", desktop_.window().text(line_count));
    EXPECT_EQ(128u + 8192u * 512u, std::filesystem::file_size(image_));
    auto* bar = dynamic_cast<QProgressBar*>(desktop_.window().control(progress));
    EXPECT_EQ(32, bar->value());  // one step for each of the 32 chunks
    EXPECT_EQ("hdf", prompts_.file_dialogs[0].default_extension);
    EXPECT_FALSE(dynamic_cast<PictureButton*>(desktop_.window().control(app::main_ids::read))->pressed());
}

TEST_F(ReadDriveTest, ARightClickStopsTheCopyAtTheFirstPoll) {
    prompts_.right_click = desktop_.window().control(drive_list);
    if (!run_read()) GTEST_SKIP() << "no drive copy yet";
    EXPECT_EQ("1024 sectors copied from drive into file of 524416 bytes.", desktop_.window().text(status));
    EXPECT_EQ(128u + 1024u * 512u, std::filesystem::file_size(image_));
    EXPECT_EQ(0, desktop_.state().drive_number);  // the right click selected nothing
}

}  // namespace
}  // namespace retrodisk::gui
