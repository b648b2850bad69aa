// The browser's "PC > Pel.", "Erase sel." and "Guess geo." buttons on the
// in-memory window, with scripted multi-file choices.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/pelmor_browser_actions.h"
#include "app/pelmor_browser_ids.h"
#include "pelmor/pelmor_texts.h"
#include "support/pelmor_fixture.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"
#include "app/main_window_edits.h"
#include "unit/pelmor/zx_test_files.h"

namespace retrodisk::app {
namespace {

namespace ids = pelmor_ids;
using test::Bytes;

// The left operand is taken as a copy, so a block such as loader can appear twice in one
// expression. Blocks are joined end to end, which is how a tape file holds them.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The selection list shows names filled up to 15 places with spaces. A longer name would be cut to
// 15 by resize.
std::string padded(const std::string& name) {
    std::string text = name;
    text.resize(15, ' ');
    return text;
}

// A 16-bit disk, 4 x 2 geometry: every area i at cylinder 1 + 8 i with 64 units.
class PelmorImportTest : public ::testing::Test {
protected:
    // Cylinder 0 lies in front of the areas, and each area fills 8 cylinders of 8 sectors. Area 35
    // starts at cylinder 281 and ends with 288, so 289 cylinders, or 2312 sectors, hold everything
    // exactly.
    PelmorImportTest() : disk_(false, false, 8, (1 + 36 * 8) * 8) {
        for (int i = 0; i < 36; ++i) {
            // A row number is the place of its letter in this string, which is why the tests pick
            // row 18 for S. With 2 catalogue sectors, an empty area has 62 units free, or 31 KB.
            disk_.set_area(i, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[i], static_cast<std::uint16_t>(1 + 8 * i), 2, 64);
        }
        state_.drive_number = image::image_file;
        state_.medium_path = dir_.file("disk.img");
        state_.medium_type = image::medium_pelmor;
        state_.sectors_per_track = 4;
        state_.heads = 2;
        // The image is written while the areas are empty. A test that adds files to disk_ must
        // write it again before browsing.
        test::write_file(state_.medium_path, disk_.raw());
    }

    void browse(const std::function<void(ui::DialogController&, ui::Ui&)>& script) {
        ui_.dialogs.script = [&](ui::DialogTemplate, ui::DialogController& c, ui::Ui& ui) { script(c, ui); };
        run_pelmor_browser(ui_.ui, state_, keep_);
    }

    static void pick(ui::DialogController& c, ui::Ui& ui, int list, int row) {
        ui.window.list_set_current(list, row);
        c.command(ui, list, ids::list_selection_changed);
    }

    // Returns the full path, ready for a scripted choice or a drop. Using a name again replaces
    // the earlier content.
    std::string pc_file(const std::string& name, const Bytes& bytes) {
        std::string path = dir_.file(name);
        test::write_file(path, bytes);
        return path;
    }

    ui::MemoryWindow& dialog() { return ui_.dialogs.dialog_window; }

    test::TempDir dir_;
    test::PelmorFixture disk_;
    image::ProgramState state_;
    PelmorBrowserKeep keep_;
    ui::MemoryUi ui_;
};

TEST_F(PelmorImportTest, ImportsEveryChosenFileAndListsTheStoredNames) {
    // The tape holds the same file twice and then a data block without a header, so it yields one
    // plain name, one name clash and one block that has no name at all.
    const Bytes loader = test::tape_header(3, "loader", 10, 16384, 0) + test::tape_block(0xFF, Bytes(10, 1));
    const Bytes tape = loader + loader + test::tape_block(0xFF, Bytes(20, 2));
    // Two choices succeed; the others are an unknown extension, a missing file and a screen one
    // byte over 6912. Import carries on after a refusal, since big.scr at the end still gets its
    // own message.
    ui_.prompts.file_choices.push_back({pc_file("screen.scr", Bytes(6912, 3)), pc_file("game.tap", tape),
                                        pc_file("notes.doc", {1}), dir_.file("gone.bin"),
                                        pc_file("big.scr", Bytes(6913))});
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 18);  // S
        // Area S is still empty here, and this pick leaves no name in the selection checked below.
        pick(c, ui, ids::catalogue_list, 0);
        // Three characters are typed but two count: the stored name begins with xy, and keep_
        // holds xy after the dialog closes.
        dialog().set_text(ids::headerless_stem, "xyz");
        dialog().set_text(ids::rename_stem, "");
        c.command(ui, ids::import_files, 0);
        // The second loader clashes with the first, so its name is made from the rename stem, the
        // counter and the tape's name: nothing, 1 and game give 1game. The headerless block is
        // named the same way from xy, 1 and game. Refused files add no name.
        EXPECT_EQ((std::vector<std::string>{padded("screen"), padded("loader"), padded("1game"), padded("xy1game")}),
                  dialog().rows(ids::selection_list));
        // The line keeps the name of the last file tried, even though that one was refused.
        EXPECT_EQ("big.scr", dialog().text(ids::transfer_line));
        // The current area's list and space line show the new file
        EXPECT_EQ((std::vector<std::string>{"screen           C 16384,6912"}), dialog().rows(ids::catalogue_list));
        // 6912 bytes round up to 14 units, 7 KB, leaving 48 of the 62 units, 24 KB. The other
        // three imported files do not count here, so the current area does not decide where a file
        // is stored.
        EXPECT_EQ("Used: 7 KB, Free: 24 KB", dialog().text(ids::space_line));
        // The next pick starts a new selection
        pick(c, ui, ids::catalogue_list, 0);
        EXPECT_EQ((std::vector<std::string>{padded("screen")}), dialog().rows(ids::selection_list));
    });
    ASSERT_EQ(1u, ui_.prompts.file_dialogs.size());
    const ui::FileDialog& fd = ui_.prompts.file_dialogs[0];
    EXPECT_EQ(ui::FileDialog::Kind::open_multiple, fd.kind);
    EXPECT_TRUE(fd.must_exist);
    ASSERT_EQ(2u, fd.filters.size());
    EXPECT_EQ("ZX Files (*.scr;*.sna;*.tap;*.tzx;*.z80;*.szx) *.bin", fd.filters[0].description);
    EXPECT_EQ("*.scr;*.sna;*.tap;*.tzx;*.z80;*.szx;*.bin", fd.filters[0].pattern);
    EXPECT_EQ("*.*", fd.filters[1].pattern);
    ASSERT_EQ(3u, ui_.prompts.messages.size());
    EXPECT_EQ((ui::Message{"not a ZX file kind, skipped", "notes.doc", ui::Icon::warning, ui::Buttons::ok}),
              ui_.prompts.messages[0]);
    // Each refusal names the PC file on its second line.
    EXPECT_EQ((ui::Message{"File load error!\n" + dir_.file("gone.bin"), "Problem", ui::Icon::warning, ui::Buttons::ok}),
              ui_.prompts.messages[1]);
    EXPECT_EQ((ui::Message{"Incorrect SCR file!\n" + dir_.file("big.scr"), "File format error", ui::Icon::warning,
                           ui::Buttons::ok}),
              ui_.prompts.messages[2]);
    // The stems and counters outlive the dialog
    EXPECT_EQ("xy", keep_.headerless_stem);
    EXPECT_EQ("", keep_.rename_stem);
    // A counter holds the last number used, not the next one: xy1game leaves it at 1, and the
    // headerless block of the second opening becomes xy2game.
    EXPECT_EQ(1, keep_.headerless_counter);
    EXPECT_EQ(1, keep_.rename_counter);

    // A later opening shows them and counts on
    ui_.prompts.file_choices.push_back({pc_file("game.tap", test::tape_block(0xFF, Bytes(20, 2)))});
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        // These texts come from keep_, as the dialog itself is a new one.
        EXPECT_EQ("xy", dialog().text(ids::headerless_stem));
        EXPECT_EQ("", dialog().text(ids::rename_stem));
        c.command(ui, ids::import_files, 0);
        EXPECT_EQ((std::vector<std::string>{padded("xy2game")}), dialog().rows(ids::selection_list));
    });
}

// Files dropped on the catalogue or the selection import as "PC > Pel." would,
// with the stems as typed; rows dragged out export the selection into the
// drag's folder.
TEST_F(PelmorImportTest, DroppedFilesImportAndDraggedRowsExport) {
    test::TempDir out;
    browse([&](ui::DialogController& c, ui::Ui& ui) {
        for (int list : {ids::catalogue_list, ids::selection_list}) {
            EXPECT_TRUE(c.takes_files(list));
            EXPECT_TRUE(c.gives_files(list));
        }
        EXPECT_FALSE(c.takes_files(ids::area_list));
        EXPECT_FALSE(c.gives_files(ids::area_list));
        pick(c, ui, ids::area_list, 18);
        dialog().set_text(ids::headerless_stem, "dd");
        // The path arrives with the drop, so no file dialog opens; the test checks that at its
        // end.
        c.files_dropped(ui, ids::catalogue_list, {pc_file("screen.scr", Bytes(6912, 3))});
        EXPECT_EQ((std::vector<std::string>{"screen           C 16384,6912"}), dialog().rows(ids::catalogue_list));
        EXPECT_EQ((std::vector<std::string>{padded("screen")}), dialog().rows(ids::selection_list));
        // The imported names are shown, not picked: nothing to drag yet.
        EXPECT_TRUE(c.files_dragged(ui, ids::selection_list, out.path().string()).empty());
        // This pick replaces the names on show with a real selection. The drags below export it
        // without using it up.
        pick(c, ui, ids::catalogue_list, 0);
        dialog().set_checked(ids::save_bin, true);  // the bytes as stored
        const std::vector<std::string> dragged = c.files_dragged(ui, ids::catalogue_list, out.path().string());
        // The returned paths are the files written into the drag's folder, one for each selected
        // name in bin mode.
        ASSERT_EQ(1u, dragged.size());
        EXPECT_EQ(Bytes(6912, 3), test::read_file(dragged[0]));
        // Dragged again into that folder: the file there stays unless the question says otherwise.
        test::write_file(dragged[0], Bytes(3, 9));
        // The three bytes just written tell the outcomes apart: they survive a cancel, and the
        // 6912 stored bytes replace them after an OK.
        ui_.prompts.answers = {ui::Answer::cancel};
        c.files_dragged(ui, ids::catalogue_list, out.path().string());
        EXPECT_EQ(Bytes(3, 9), test::read_file(dragged[0]));
        ui_.prompts.answers = {ui::Answer::ok};
        c.files_dragged(ui, ids::catalogue_list, out.path().string());
        EXPECT_EQ(Bytes(6912, 3), test::read_file(dragged[0]));
    });
    EXPECT_TRUE(ui_.prompts.file_dialogs.empty());
    // The first drag found no screen.bin in the folder and asked nothing, so two questions remain
    // for the later two.
    EXPECT_EQ((std::vector<ui::Message>(2, pelmor::replace_pc_file_question("screen.bin"))), ui_.prompts.messages);
    EXPECT_EQ("dd", keep_.headerless_stem);
}

TEST_F(PelmorImportTest, CancelledChoiceChangesNothing) {
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 1);
        // Put in by hand as a marker: an import that cleared the selection before looking at the
        // choice would lose it.
        dialog().list_add(ids::selection_list, "kept");
        // No file choice is scripted, so the file dialog comes back empty, as after a cancel.
        c.command(ui, ids::import_files, 0);
        EXPECT_EQ((std::vector<std::string>{"kept"}), dialog().rows(ids::selection_list));
        EXPECT_EQ("", dialog().text(ids::transfer_line));
    });
    EXPECT_TRUE(ui_.prompts.messages.empty());
}

TEST_F(PelmorImportTest, EraseTakesOnlyLastFilesInThePickedOrder) {
    disk_.add_file(1, "ONE", 3, 0, 0, Bytes(600, 1));
    disk_.add_file(1, "TWO", 3, 0, 0, Bytes(600, 2));
    disk_.add_file(1, "THREE", 3, 0, 0, Bytes(600, 3));
    // The constructor wrote the image before these files were added, so it has to be written
    // again.
    test::write_file(state_.medium_path, disk_.raw());
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 1);
        // TWO is tried while THREE still follows it and is refused; THREE is then the last file
        // and goes. The refusal does not stop the rest of the selection.
        pick(c, ui, ids::catalogue_list, 1);
        pick(c, ui, ids::catalogue_list, 2);
        c.command(ui, ids::erase_selection, 0);
        EXPECT_EQ("1 files erased.", dialog().text(ids::transfer_line));
        EXPECT_EQ(2, dialog().list_count(ids::catalogue_list));
        EXPECT_EQ(2, dialog().list_count(ids::selection_list));  // until the next pick
        // Now the last file is picked first. Erasing TWO makes ONE the last, so both can go, and
        // the area is back at 62 free units.
        pick(c, ui, ids::catalogue_list, 1);
        pick(c, ui, ids::catalogue_list, 0);
        c.command(ui, ids::erase_selection, 0);
        EXPECT_EQ("2 files erased.", dialog().text(ids::transfer_line));
        EXPECT_EQ(0, dialog().list_count(ids::catalogue_list));
        EXPECT_EQ("Used: 0 KB, Free: 31 KB", dialog().text(ids::space_line));
    });
    ASSERT_EQ(1u, ui_.prompts.messages.size());
    EXPECT_EQ((ui::Message{"Not last file!", padded("TWO"), ui::Icon::warning, ui::Buttons::ok}),
              ui_.prompts.messages[0]);
}

// The browser reads through a read-only handle; import and erase ask for write
// access as they start, and a medium that cannot be opened for writing refuses
// them with the path and the reason.
TEST_F(PelmorImportTest, ImportAndEraseAskForWriteAccessAsTheyStart) {
    disk_.add_file(1, "ONE", 3, 0, 0, Bytes(600, 1));
    test::write_file(state_.medium_path, disk_.raw());
    const std::string code = pc_file("code.bin", Bytes(10, 7));
    browse([&](ui::DialogController& c, ui::Ui& ui) {
        pick(c, ui, ids::area_list, 1);
        // On POSIX the browser's open handle still works after the path is removed, while opening
        // the path again for writing fails. The reason in the message is the system's own text for
        // a missing file.
        std::filesystem::remove(state_.medium_path);
        ui_.prompts.file_choices.push_back({code});
        c.command(ui, ids::import_files, 0);
        c.files_dropped(ui, ids::catalogue_list, {code});
        pick(c, ui, ids::catalogue_list, 0);
        c.command(ui, ids::erase_selection, 0);
    });
    const ui::Message refused{"The medium is read-only\n" + state_.medium_path + ": No such file or directory",
                              "Error", ui::Icon::error, ui::Buttons::ok};
    // One refusal each for the import button, the drop and the erase.
    EXPECT_EQ((std::vector<ui::Message>(3, refused)), ui_.prompts.messages);
}

// The Main window takes over a guessed geometry when the browser closes.
TEST_F(PelmorImportTest, GuessHandsTheGeometryToTheMainWindow) {
    // The image is 4 cylinders of 34 sectors, 136 in all. The areas start at sectors 34, 68 and
    // 102.
    test::PelmorFixture disk(false, false, 34, 34 * 4);  // laid out as 17 x 2
    disk.set_area(0, 'A', 1, 2, 10);
    disk.set_area(1, 'B', 2, 2, 10);
    disk.set_area(2, 'C', 3, 2, 10);
    test::write_file(state_.medium_path, disk.raw());
    test::ScopedEnv drives("RETRODISK_DRIVES", "");
    MainWindow main(state_);
    main.init(ui_.ui);
    // This geometry has 256 sectors per cylinder and would put area B at sector 512, past the end
    // of the image. The reading of area B below therefore needs the guessed one.
    type_raw_geometry(ui_.window, 32, 8, 1);
    state_.drive_number = image::image_file;
    state_.medium_path = dir_.file("disk.img");
    state_.medium_type = image::medium_pelmor;
    // The cylinder count expected at the end follows from this total: 136 / 34 = 4.
    state_.medium_sectors = 34 * 4;
    ui_.dialogs.script = [this](ui::DialogTemplate, ui::DialogController& c, ui::Ui& ui) {
        // This highlights the row without picking it, so that the guess has a highlight to remove.
        dialog().list_set_current(ids::area_list, 0);
        c.command(ui, ids::guess_geometry, 0);
        EXPECT_EQ("34 guess... ", dialog().text(ids::transfer_line));
        EXPECT_EQ(0, dialog().list_count(ids::catalogue_list));
        EXPECT_TRUE(dialog().list_selection(ids::area_list).empty());
        // The new geometry holds at once: area B is found at sector 68
        pick(c, ui, ids::area_list, 1);
        // Area B has 10 units; less the 2 catalogue sectors, 8 are left, or 4 KB.
        EXPECT_EQ("Used: 0 KB, Free: 4 KB", dialog().text(ids::space_line));
    };
    main.command(ui_.ui, main_ids::file_transfer, 0);
    EXPECT_EQ("17", ui_.window.text(main_ids::sectors_per_track));
    EXPECT_EQ("2", ui_.window.text(main_ids::heads));
    EXPECT_EQ("4", ui_.window.text(main_ids::cylinders));
    EXPECT_TRUE(ui_.prompts.messages.empty());
}

TEST_F(PelmorImportTest, NotGuessedKeepsTheGeometry) {
    browse([this](ui::DialogController& c, ui::Ui& ui) {
        c.command(ui, ids::guess_geometry, 0);  // laid out with 8 sectors per cylinder: below 32
        EXPECT_EQ("Not guessed.", dialog().text(ids::transfer_line));
    });
    EXPECT_FALSE(state_.geometry_guessed);
    EXPECT_EQ(4, state_.sectors_per_track);
    EXPECT_EQ(2, state_.heads);
}

}  // namespace
}  // namespace retrodisk::app
