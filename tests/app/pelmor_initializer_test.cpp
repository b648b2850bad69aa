/*
 * Drives the dialog that lays out a new disk, checking both the figures it shows and the bytes it
 * writes. Tests put a geometry into the shared program state, let the controller work out a
 * proposal, then press buttons and read the sizes back from an in-memory window. Tests that
 * perform the initialization point the state at a temporary file filled with 0xEE, so that written
 * data stands out. The last two call the writing step directly on a medium that is too short and
 * open the dialog through the main window.
 */
#include "app/pelmor_initializer.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/pelmor_initializer_ids.h"
#include "pelmor/disk_initializer.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::app {
namespace {

using namespace init_ids;

class PelmorInitializerTest : public ::testing::Test {
protected:
    // initializer_ works on this same state_, so a change a test makes later is seen at the next
    // init or click.
    PelmorInitializerTest() : initializer_(state_) {}

    // Heads come before sectors per track in the arguments. A second call acts as a new opening on
    // the same window.
    void open(std::int32_t heads, std::int32_t spt, std::int32_t cylinders, image::ImageFormat format = image::raw) {
        state_.heads = heads;
        state_.sectors_per_track = spt;
        state_.cylinders = cylinders;
        state_.image_format = format;
        initializer_.init(ui_.ui);
    }
    // The result is true when the dialog should close.
    bool click(int id, int code = 0) { return initializer_.command(ui_.ui, id, code); }
    void select(int area) {
        // Setting the row alone is not a selection for the controller; the click passes on the
        // notification.
        ui_.window.list_set_current(area_list, area);
        click(area_list, selection_changed);
    }
    std::string text(int id) const { return ui_.window.text(id); }
    std::string row(int area) const { return ui_.window.list_text(area_list, area); }

    // An image file of the 16-bit example disk, selected as the medium.
    std::string select_image(std::size_t bytes = 4096) {
        const std::string path = dir_.file("disk.img");
        test::write_file(path, std::vector<std::uint8_t>(bytes, 0xEE));
        state_.drive_number = image::image_file;
        state_.medium_path = path;
        return path;
    }
    bool untouched(const std::string& path) const {
        const auto bytes = test::read_file(path);
        // all_of is also true for an empty file, so the callers create one with content first.
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xEE; });
    }

    test::TempDir dir_;
    image::ProgramState state_;
    ui::MemoryUi ui_;
    // Built from state_, so it has to be declared after it.
    PelmorInitializer initializer_;
};

TEST_F(PelmorInitializerTest, OpensWithTheProposal) {
    state_.sector_factor = 4;  // left by a browser
    open(16, 63, 1000);
    // The leftover factor of 4 must not reach the proposal, so opening sets it back to 1.
    EXPECT_EQ(1, state_.sector_factor);
    // A cylinder is 16 * 63 = 1008 sectors, or 504 KB. The capacity is 1000 of them; the place
    // leaves out cylinder 0, since the data starts at 1, and 999 * 504 = 503496.
    EXPECT_EQ("504000 KB", text(total_capacity));
    EXPECT_EQ("503496 KB", text(pelmor_place));
    EXPECT_EQ("1", text(data_at_edit));
    ASSERT_EQ(36, ui_.window.list_count(area_list));
    // A gets 59 cylinders, 59 * 504 = 29736 KB, and the last area gets 15. Together the areas take
    // 998 of the 999 cylinders, which leaves one, 504 KB, free.
    EXPECT_EQ("A - 29736 KB  3888", row(0));
    EXPECT_EQ("9 -  7560 KB   976", row(35));
    EXPECT_EQ("502992", text(total_sizes));
    EXPECT_EQ("504", text(free_kb));
}

TEST_F(PelmorInitializerTest, SelectionShowsDataSizeShareAndSlots) {
    open(16, 63, 1000);
    select(0);
    // A catalogue sector holds 16 slots, so 3888 slots take 243 sectors, or 121.5 KB. 29736 less
    // 121.5 is 29614.5, shown without the fraction.
    EXPECT_EQ("29614", text(data_size));
    EXPECT_EQ("59", text(share));
    EXPECT_EQ("3888", text(cat_slots));
}

TEST_F(PelmorInitializerTest, ButtonsChangeTheSelectedAreaAndItsRow) {
    open(16, 63, 1000);
    const auto rows = ui_.window.rows(area_list);
    click(area_larger);  // nothing selected: nothing happens
    click(cat_more);
    EXPECT_EQ(rows, ui_.window.rows(area_list));

    select(0);
    click(area_larger);
    // One step is one cylinder, 504 KB. It uses up the free cylinder, so the total now equals the
    // place.
    EXPECT_EQ("A - 30240 KB  3888", row(0));
    EXPECT_EQ(0, ui_.window.list_caret(area_list));
    EXPECT_EQ("30118", text(data_size));
    EXPECT_EQ("503496", text(total_sizes));
    EXPECT_EQ("0", text(free_kb));
    click(area_larger);
    EXPECT_EQ("-504", text(free_kb));  // the buttons do not look at the free space

    click(cat_more);
    // One step is one catalogue sector, which is 16 slots.
    EXPECT_EQ("3904", text(cat_slots));
    EXPECT_EQ("A - 30744 KB  3904", row(0));
    EXPECT_EQ(36, ui_.window.list_count(area_list));

    select(18);  // S sits at the cap
    click(area_larger);
    // S has 65 cylinders of 504 KB. One more would make 33264 KB, above the 32768 KB at which S
    // stops with plain sectors in the big-sector test. Its slots are at their limit too.
    EXPECT_EQ("S - 32760 KB  4064", row(18));
    click(cat_more);
    EXPECT_EQ("4064", text(cat_slots));
}

TEST_F(PelmorInitializerTest, AnAreaSmallerThanItsCatalogueShowsNoDataSize) {
    open(1, 243, 50);
    select(8);  // I: no cylinders, no catalogue entry sector proposed
    EXPECT_EQ("I -     0 KB     0", row(8));
    EXPECT_EQ("0", text(data_size));
    click(cat_fewer);  // a proposed 0 becomes 1
    EXPECT_EQ("16", text(cat_slots));
    // One catalogue sector in an area of 0 KB would give a negative size, and the dialog shows 0
    // instead.
    EXPECT_EQ("0", text(data_size));
    // An area without cylinders stays at 0 and does not wrap round.
    click(area_smaller);
    EXPECT_EQ("I -     0 KB    16", row(8));
}

TEST_F(PelmorInitializerTest, StartingGeometryShowsNoPlaceAndNoShare) {
    // The only cylinder is the one in front of the data, so nothing is left for areas.
    open(8, 32, 1);
    EXPECT_EQ("0 KB", text(pelmor_place));
    select(0);
    EXPECT_EQ("0", text(share));
    EXPECT_EQ("0", text(data_size));
}

TEST_F(PelmorInitializerTest, DataAtMovesTheAreas) {
    open(16, 63, 1000);
    // A start at cylinder 0 is not accepted, and the field is corrected to 1.
    ui_.window.set_text(data_at_edit, "0");
    click(data_at_label);
    EXPECT_EQ("1", text(data_at_edit));
    EXPECT_EQ("503496 KB", text(pelmor_place));

    ui_.window.set_text(data_at_edit, "257");
    click(data_at_label);
    EXPECT_EQ("257", text(data_at_edit));  // the field keeps what was typed
    // This is still the figure for a start at cylinder 1.
    EXPECT_EQ("503496 KB", text(pelmor_place));

    select(0);
    ui_.window.set_text(data_at_edit, "5");
    click(data_at_label);
    // Cylinders 5 to 999 are 995, or 501480 KB, while the areas keep their 998 cylinders. That is
    // three too many: -1512 KB.
    EXPECT_EQ("501480 KB", text(pelmor_place));
    EXPECT_EQ("-1512", text(free_kb));
    EXPECT_EQ("A - 29736 KB  3888", row(0));  // sizes kept
    EXPECT_EQ(5, initializer_.layout().data_start_cylinder);
    const auto rows = ui_.window.rows(area_list);
    click(area_larger);  // the selection went with the re-fill
    EXPECT_EQ(rows, ui_.window.rows(area_list));
}

TEST_F(PelmorInitializerTest, BigSectorsLayOutAgainOnTheNewGeometry) {
    open(16, 63, 1000);
    ui_.window.set_checked(big_sectors, true);
    click(big_sectors);
    // The disk is cut again into cylinders of 8 * 32 = 256 sectors. 1008000 / 256 is 3937.5, so
    // the half cylinder is lost and the capacity becomes 3937 * 128 = 503936 KB.
    EXPECT_EQ(8, state_.heads);
    EXPECT_EQ(32, state_.sectors_per_track);
    EXPECT_EQ(3937, state_.cylinders);
    // The full sector count is kept, not the 1007872 that 3937 whole cylinders would give.
    EXPECT_EQ(1008000u, state_.medium_sectors);
    EXPECT_EQ(2, state_.sector_factor);
    EXPECT_EQ("503936 KB", text(total_capacity));
    EXPECT_EQ("S - 45440 KB  4064", row(18));  // 355 cylinders: past the old cap

    // Clearing the box brings back the factor but not the 16 x 63 geometry. S then stops at 256
    // cylinders of 128 KB.
    ui_.window.set_checked(big_sectors, false);
    click(big_sectors);
    EXPECT_EQ(1, state_.sector_factor);
    EXPECT_EQ(3937, state_.cylinders);
    EXPECT_EQ("S - 32768 KB  4064", row(18));
}

TEST_F(PelmorInitializerTest, ExitAndCancelClose) {
    open(16, 63, 1000);
    EXPECT_FALSE(click(area_list, 2));
    // exit is the button's id from init_ids here, not the C library function.
    EXPECT_TRUE(click(exit));
    EXPECT_TRUE(click(cancel));
}

TEST_F(PelmorInitializerTest, PerformInitAsksFirstAndWritesTheShownLayout) {
    const std::string path = select_image(40 * 4 * 512);  // the whole medium of 1 x 4 x 40
    open(1, 4, 40);
    ui_.prompts.answers = {ui::Answer::cancel};
    // False means the dialog stays open after the question is turned down.
    EXPECT_FALSE(click(perform));
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ((ui::Message{"Are you sure?", "DATA LOSS DANGER!", ui::Icon::question, ui::Buttons::ok_cancel}),
              ui_.prompts.messages[0]);
    EXPECT_TRUE(untouched(path));

    select(0);
    click(area_larger);
    EXPECT_FALSE(click(perform));  // OK: written, the dialog stays open
    EXPECT_EQ(2u, ui_.prompts.messages.size());
    const auto disk = test::read_file(path);
    // The expected table is built from the layout as it stands after the click, so an enlarged A
    // has to reach the disk as well.
    const auto table = pelmor::build_area_table(initializer_.layout());
    EXPECT_TRUE(std::equal(table.begin(), table.end(), disk.begin()));
    // Offset 1024 is sector 2, where a copy of the table goes.
    EXPECT_TRUE(std::equal(table.begin(), table.end(), disk.begin() + 1024));
    EXPECT_EQ(3 * 4, disk[4]);  // A grown from 2 to 3 cylinders of 4 sectors
    EXPECT_FALSE(ui_.activity.waiting);
}

TEST_F(PelmorInitializerTest, PerformInitRefusesLayoutsOverThePlace) {
    const std::string path = select_image();
    // The file is far smaller than this geometry. That does not matter, since a refused layout is
    // not written.
    open(16, 63, 1000);
    select(0);
    // The first step takes the last free cylinder and the second goes 504 KB over, the amount
    // named in the refusal.
    click(area_larger);
    click(area_larger);
    EXPECT_FALSE(click(perform));
    ASSERT_EQ(1u, ui_.prompts.messages.size());  // no question first
    EXPECT_EQ(pelmor::init_refusal_caption, ui_.prompts.messages[0].caption);
    EXPECT_NE(std::string::npos, ui_.prompts.messages[0].text.find("504 KB over"));

    open(8, 32, 100);  // a new opening on a disk that ends before cylinder 255
    ui_.window.set_text(data_at_edit, "255");
    click(data_at_label);
    click(perform);
    ASSERT_EQ(2u, ui_.prompts.messages.size());
    EXPECT_NE(std::string::npos, ui_.prompts.messages[1].text.find("past the end of the disk"));
    EXPECT_TRUE(untouched(path));
}

TEST_F(PelmorInitializerTest, PerformInitWithoutAccessClosesTheDialog) {
    state_.drive_number = image::image_file;
    state_.medium_path = dir_.file("missing.img");
    open(1, 4, 40);
    // Without access the click returns true, so here the dialog closes.
    EXPECT_TRUE(click(perform));
    EXPECT_EQ((ui::Message{"Access to drive denied", "Admin ?", ui::Icon::warning, ui::Buttons::ok}),
              ui_.prompts.messages.back());
}

TEST_F(PelmorInitializerTest, LargeDrivesAskProbablyPcDisk) {
    const std::string path = dir_.file("drive0");
    test::write_file(path, std::vector<std::uint8_t>(160 * 512, 0xEE));
    state_.drive_number = 0;
    state_.drive_device_paths[0] = path;
    state_.drive_sectors[0] = 4000001;
    open(1, 4, 40);
    // The answers are used in order: OK to the first question, cancel to the one about a PC disk.
    ui_.prompts.answers = {ui::Answer::ok, ui::Answer::cancel};
    click(perform);
    ASSERT_EQ(2u, ui_.prompts.messages.size());
    EXPECT_EQ((ui::Message{"Probably PC disk!", "Warning!", ui::Icon::warning, ui::Buttons::ok_cancel}),
              ui_.prompts.messages[1]);
    EXPECT_TRUE(untouched(path));

    // 4000000 sectors is the largest count that passes without the second question, and one more
    // brings it up.
    state_.drive_sectors[0] = 4000000;
    click(perform);
    EXPECT_EQ(3u, ui_.prompts.messages.size());  // only "Are you sure?"
    EXPECT_EQ('A', test::read_file(path)[0]);
}

TEST_F(PelmorInitializerTest, EightBitLayoutOnADriveUsesTheEvenBytes) {
    const std::string path = dir_.file("drive0");
    test::write_file(path, std::vector<std::uint8_t>(160 * 512, 0xEE));
    state_.drive_number = 0;
    state_.drive_device_paths[0] = path;
    open(1, 4, 40, image::hdf256);
    click(perform);
    const auto disk = test::read_file(path);
    const auto table = pelmor::build_area_table(initializer_.layout());
    // Each table byte goes to an even position with a zero after it, so 256 table bytes fill one
    // 512-byte sector.
    for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(table[i], disk[2 * i]) << i;
        ASSERT_EQ(0, disk[2 * i + 1]) << i;
    }
    EXPECT_EQ('J', disk[2 * 0xDE]);
    // Area B's letter is at table offset 6, which doubles to 12; with the 1024 bytes in front of
    // sector 2 it is byte 1036.
    EXPECT_EQ('B', disk[2 * 512 + 2 * 6]);  // the copy in medium sector 2 (drive sector 2)
}

TEST_F(PelmorInitializerTest, WriteFailureSaysTheDiskIsIncomplete) {
    open(1, 4, 40);
    auto storage = std::make_unique<image::MemoryStorage>();
    // The layout describes 1 x 4 x 40 = 160 sectors, and this medium ends after 20. Calling
    // write_layout directly lets the test supply such a medium.
    storage->fixed_size = 20 * 512;  // a drive that ends inside the layout
    image::Medium medium(std::move(storage), {});
    EXPECT_EQ(InitOutcome::write_failed, write_layout(ui_.prompts, ui_.activity, medium, initializer_.layout()));
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ(ui::Icon::error, ui_.prompts.messages[0].icon);
    EXPECT_NE(std::string::npos, ui_.prompts.messages[0].text.find("incomplete"));
    // The waiting state has to end on the failing path as well.
    EXPECT_FALSE(ui_.activity.waiting);
}

TEST(PelmorInitializerFromMainWindow, InitShowsTheGeometryAgainAfterBigSectors) {
    test::ScopedEnv drives("RETRODISK_DRIVES", "");
    image::ProgramState state;
    ui::MemoryUi ui;
    MainWindow main_window(state);
    main_window.init(ui.ui);
    ui.window.set_text(main_ids::sectors_per_track, "63");
    ui.window.set_text(main_ids::heads, "16");
    ui.window.set_text(main_ids::cylinders, "1000");
    std::string capacity;
    ui.dialogs.script = [&](ui::DialogTemplate, ui::DialogController& dialog, ui::Ui& dialog_ui) {
        // Copied before the box is ticked, while the 16 x 63 x 1000 geometry from the main window
        // still holds.
        capacity = dialog_ui.window.text(total_capacity);
        dialog_ui.window.set_checked(big_sectors, true);
        dialog.command(dialog_ui, big_sectors, 0);
        dialog.command(dialog_ui, exit, 0);
    };
    main_window.command(ui.ui, main_ids::init, 0);
    ASSERT_EQ(1u, ui.dialogs.opened.size());
    EXPECT_EQ(ui::DialogTemplate::pelmor_initializer, ui.dialogs.opened[0]);
    EXPECT_EQ("504000 KB", capacity);
    // The main window's fields take over the geometry that the dialog left in the state.
    EXPECT_EQ("32", ui.window.text(main_ids::sectors_per_track));
    EXPECT_EQ("8", ui.window.text(main_ids::heads));
    EXPECT_EQ("3937", ui.window.text(main_ids::cylinders));
    // Closing keeps the factor for the main window; opening the dialog again would set it back to
    // 1.
    EXPECT_EQ(2, state.sector_factor);
}

}  // namespace
}  // namespace retrodisk::app
