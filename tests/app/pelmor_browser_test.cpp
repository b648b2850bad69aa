/*
 * Checks the disk browser dialog from opening to closing, on an in-memory window and small disk
 * images in a temporary folder. A test first shapes the fixture's disk, then browse() writes it
 * out and runs a script as the dialog, picking rows and pressing buttons and reading lists, labels
 * and prompts back. The keep object and the program state outlive each opening, so what the
 * browser remembers can be checked after it closes. The last test goes through the main window
 * instead, to see an area's range arrive in its fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/pelmor_browser_ids.h"
#include "support/pelmor_fixture.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"
#include "app/main_window_edits.h"

namespace retrodisk::app {
namespace {

namespace ids = pelmor_ids;
namespace fs = std::filesystem;

// The export writes into the current directory; tests move it into their folder.
class ScopedCurrentDir {
public:
    // The old directory is saved in the initializer list, before the body changes it. The
    // destructor restores it even when a test ends early on a failed ASSERT.
    explicit ScopedCurrentDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCurrentDir() { fs::current_path(old_); }

private:
    fs::path old_;
};

// The pattern counts up from seed and wraps at 256: with seed 2, byte 0 is 2 and byte 254 is 0. A
// different seed for each file lets a test tell whose bytes were exported.
std::vector<std::uint8_t> bytes(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i + seed);
    return data;
}

class PelmorBrowserTest : public ::testing::Test {
protected:
    // Eight sectors per cylinder must match the 4 sectors times 2 heads set in state_ below,
    // because the browser finds an area's sectors through that geometry. The image ends after 400
    // sectors, which is 50 cylinders.
    PelmorBrowserTest() : disk_(false, false, 8, 400) {
        disk_.set_area(0, 'A', 1, 2, 60);
        disk_.set_area(1, 'B', 10, 2, 200);
        disk_.set_area(2, 'C', 300, 2, 10);  // its catalogue lies past the end of the image
        // The three files take 14, 3 and 1 units of 512 bytes; 6912 bytes are 13.5 units, rounded
        // up. The space line expected in the tests follows from these sizes.
        disk_.add_file(1, "GAME", 3, 16384, 0, bytes(6912, 1));
        disk_.add_file(1, "LOADER", 0, 0, 1234, bytes(1234, 2));
        disk_.add_file(1, "MORE", 3, 40000, 0, bytes(100, 3));
        state_.drive_number = image::image_file;
        state_.medium_path = dir_.file("disk.img");
        state_.medium_type = image::medium_pelmor;
        state_.sectors_per_track = 4;
        state_.heads = 2;
    }

    // Opens the browser on the disk and runs the script inside it.
    void browse(const std::function<void(ui::DialogController&, ui::Ui&)>& script) {
        // The image is written at this point, so changes a test makes to disk_ beforehand are in
        // it.
        test::write_file(state_.medium_path, disk_.raw());
        // The references captured here stay valid because the dialog runs its script before
        // run_pelmor_browser returns.
        ui_.dialogs.script = [&](ui::DialogTemplate which, ui::DialogController& c, ui::Ui& ui) {
            EXPECT_EQ(ui::DialogTemplate::pelmor_browser, which);
            script(c, ui);
        };
        run_pelmor_browser(ui_.ui, state_, keep_);
    }

    static void pick(ui::DialogController& c, ui::Ui& ui, int list, int row) {
        ui.window.list_set_current(list, row);
        // The controller learns of the new row through this notification, so both steps are needed
        // for a pick.
        c.command(ui, list, ids::list_selection_changed);
    }

    ui::MemoryWindow& dialog() { return ui_.dialogs.dialog_window; }

    test::TempDir dir_;
    test::PelmorFixture disk_;
    image::ProgramState state_;
    // Carries the current area, the stems and their counters from one opening to the next.
    PelmorBrowserKeep keep_;
    ui::MemoryUi ui_;
};

TEST_F(PelmorBrowserTest, OpeningListsTheAreasAndTheStems) {
    keep_.headerless_stem = "xy";
    browse([](ui::DialogController&, ui::Ui&) {});
    auto rows = dialog().rows(ids::area_list);
    // There is a row for each of the 36 possible areas, though the disk defines three. Sizes are
    // units of 512 bytes turned into KB, so 60 units show as 30 KB.
    ASSERT_EQ(36u, rows.size());
    EXPECT_EQ("A:  30 KB", rows[0]);
    EXPECT_EQ("B:  100 KB", rows[1]);
    EXPECT_EQ("C:  5 KB", rows[2]);
    EXPECT_EQ("", rows[3]);  // an area table without entry 3
    EXPECT_EQ("xy", dialog().text(ids::headerless_stem));
    // The test does not set this stem, so this is the value a fresh keep starts with.
    EXPECT_EQ("re", dialog().text(ids::rename_stem));
    EXPECT_TRUE(dialog().rows(ids::selection_list).empty());
    EXPECT_TRUE(ui_.prompts.messages.empty());
}

TEST_F(PelmorBrowserTest, AMediumThatCannotBeOpenedIsReported) {
    state_.medium_path = dir_.file("missing.img");
    // browse() would create the image first, so the browser is started directly on a path that has
    // no file.
    run_pelmor_browser(ui_.ui, state_, keep_);
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ((ui::Message{"Access to drive denied", "Admin ?", ui::Icon::warning, ui::Buttons::ok}),
              ui_.prompts.messages[0]);
    EXPECT_TRUE(ui_.dialogs.opened.empty());
}

TEST_F(PelmorBrowserTest, PickingAnAreaListsItsCatalogueAndSpace) {
    // HIDDEN adds one unit to the 14 + 3 + 1 already stored. Emptying slot 2 takes both MORE and
    // HIDDEN off the list, but the space line still counts all 19 units: 9.5 KB, shown as 9.
    disk_.add_file(1, "HIDDEN", 3, 1, 0, bytes(10, 4));
    disk_.slot(1, 2)[1] = 0;  // slot 2 empty: slot 3 is not listed
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 1);
        EXPECT_EQ((std::vector<std::string>{"GAME             C 16384,6912", "LOADER           B 0    ,1234"}),
                  dialog().rows(ids::catalogue_list));
        // units 2..20 used after the catalogue's 2 sectors, 179 free; 512-byte units
        EXPECT_EQ("Used: 9 KB, Free: 89 KB", dialog().text(ids::space_line));
        EXPECT_EQ(1, keep_.current_area);

        pick(c, ui, ids::area_list, 0);
        EXPECT_TRUE(dialog().rows(ids::catalogue_list).empty());
        // Area A has no files: 60 units less the 2 catalogue sectors leave 58, or 29 KB.
        EXPECT_EQ("Used: 0 KB, Free: 29 KB", dialog().text(ids::space_line));
        pick(c, ui, ids::area_list, 3);  // an empty row picks nothing
        EXPECT_EQ(0, keep_.current_area);
    });
    EXPECT_TRUE(ui_.prompts.messages.empty());
}

TEST_F(PelmorBrowserTest, ACatalogueThatCannotBeReadIsReportedAndNotListed) {
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        // Area B goes first so that there is a list and a space line which the failed read of C
        // must clear.
        pick(c, ui, ids::area_list, 1);
        pick(c, ui, ids::area_list, 2);
        EXPECT_TRUE(dialog().rows(ids::catalogue_list).empty());
        EXPECT_EQ("", dialog().text(ids::space_line));
    });
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ("Catalogue of area C not read!", ui_.prompts.messages[0].text);
    EXPECT_EQ("Read error", ui_.prompts.messages[0].caption);
}

TEST_F(PelmorBrowserTest, SelectionHoldsUpTo32PicksAndClears) {
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 1);
        // These are 33 picks for 32 places. The last, i = 32, would add MORE and is dropped; place
        // 31 comes from i = 31, and 31 % 3 = 1 is LOADER.
        for (int i = 0; i < 33; ++i) pick(c, ui, ids::catalogue_list, i % 3);
        auto picked = dialog().rows(ids::selection_list);
        ASSERT_EQ(32u, picked.size());
        EXPECT_EQ("GAME           ", picked[0]);
        EXPECT_EQ("LOADER         ", picked[31]);
        c.command(ui, ids::clear_selection, 0);
        EXPECT_TRUE(dialog().rows(ids::selection_list).empty());
        pick(c, ui, ids::catalogue_list, 2);
        EXPECT_EQ((std::vector<std::string>{"MORE           "}), dialog().rows(ids::selection_list));
    });
}

TEST_F(PelmorBrowserTest, SaveSelectionExportsIntoTheCurrentDirectory) {
    test::TempDir out;
    // Declared after out, so the old directory is restored before out is destroyed.
    ScopedCurrentDir cwd(out.path());
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 1);
        pick(c, ui, ids::catalogue_list, 0);
        pick(c, ui, ids::catalogue_list, 1);
        c.command(ui, ids::save_selection, 0);
        // Both picks go onto one tape named after the first, hence 1 TAP for two names.
        EXPECT_EQ("1 TAP, 0 Z80/bin file saved.", dialog().text(ids::transfer_line));
        // The names stay until the next pick, which starts a new selection.
        EXPECT_EQ(2, dialog().list_count(ids::selection_list));
        // The single scripted answer serves the next save. The save after it finds none left and
        // goes through as accepted.
        ui_.prompts.answers = {ui::Answer::cancel};
        c.command(ui, ids::save_selection, 0);  // the same files again: No keeps the tape
        EXPECT_EQ("0 TAP, 0 Z80/bin file saved.", dialog().text(ids::transfer_line));
        c.command(ui, ids::save_selection, 0);  // Yes replaces it
        EXPECT_EQ("1 TAP, 0 Z80/bin file saved.", dialog().text(ids::transfer_line));
        dialog().set_checked(ids::save_bin, true);
        c.command(ui, ids::save_selection, 0);
        EXPECT_EQ("0 TAP, 2 Z80/bin file saved.", dialog().text(ids::transfer_line));
        pick(c, ui, ids::catalogue_list, 2);
        EXPECT_EQ((std::vector<std::string>{"MORE           "}), dialog().rows(ids::selection_list));
    });
    // On tape a file is a 19-byte header block and a data block with a flag and a checksum byte
    // added, and a two-byte length precedes each block. That gives 21 + 6916 for GAME and 21 +
    // 1238 for LOADER, 8196 bytes in all.
    EXPECT_EQ(2u + 6912 + 2 + 2 + 19 + 2 + 1234 + 2 + 2 + 19, test::read_file(out.file("GAME.tap")).size());
    EXPECT_EQ(bytes(1234, 2), test::read_file(out.file("LOADER.bin")));
    // One question for each save that met the existing tape; the new bin files ask nothing.
    ASSERT_EQ(2u, ui_.prompts.messages.size());
    for (const ui::Message& m : ui_.prompts.messages) EXPECT_NE(std::string::npos, (m.caption + m.text).find("GAME.tap"));
}

TEST_F(PelmorBrowserTest, ExitAndCancelCloseTheDialog) {
    for (int id : {ids::exit, ids::cancel}) {
        browse([id](ui::DialogController& c, ui::Ui& ui) {
            // command() returns true when the dialog should close, so an ordinary button has to
            // give false.
            EXPECT_FALSE(c.command(ui, ids::clear_selection, 0));
            EXPECT_TRUE(c.command(ui, id, 0));
        });
    }
}

// The Main window opens the browser; "Pelmors:" hands the current area's range
// back into "Sectors from start:" and "Sector count:", also at a later opening.
TEST_F(PelmorBrowserTest, PelmorsLabelHandsTheAreaToTheMainWindow) {
    test::ScopedEnv drives("RETRODISK_DRIVES", "");
    MainWindow main(state_);
    main.init(ui_.ui);
    // 4 x 2 x 50 makes 400 sectors, the size of the image.
    type_raw_geometry(ui_.window, 4, 2, 50);
    state_.drive_number = image::image_file;
    state_.medium_path = dir_.file("disk.img");
    state_.medium_type = image::medium_pelmor;
    test::write_file(state_.medium_path, disk_.raw());

    ui_.dialogs.script = [](ui::DialogTemplate, ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 1);
        c.command(ui, ids::areas_label, 0);
        c.command(ui, ids::exit, 0);
    };
    main.command(ui_.ui, main_ids::file_transfer, 0);
    // Area B starts at cylinder 10, and 10 cylinders of 8 sectors make 80. Its 200 units are
    // handed over as the count.
    EXPECT_EQ("80", ui_.window.text(main_ids::start_sector));
    EXPECT_EQ("200", ui_.window.text(main_ids::sector_count));

    // Reset, so that the 80 expected below has to come from the second opening.
    ui_.window.set_text(main_ids::start_sector, "0");
    ui_.dialogs.script = [](ui::DialogTemplate, ui::DialogController& c, ui::Ui& ui) {
        c.command(ui, ids::areas_label, 0);  // area B is still the current one
    };
    main.command(ui_.ui, main_ids::file_transfer, 0);
    EXPECT_EQ("80", ui_.window.text(main_ids::start_sector));

    ui_.dialogs.script = [](ui::DialogTemplate, ui::DialogController&, ui::Ui&) {};
    ui_.window.set_text(main_ids::start_sector, "0");
    main.command(ui_.ui, main_ids::file_transfer, 0);  // no click: nothing handed over
    EXPECT_EQ("0", ui_.window.text(main_ids::start_sector));
}

}  // namespace
}  // namespace retrodisk::app
