/*
 * Runs the file side of the GemDos browser against a small FAT volume built in memory, with a
 * memory window and scripted prompts in place of a screen. The usual path is that sample_volume
 * makes the image, Browser hands it to a session as its one partition, pick opens it and click
 * sends the command a button would. Results are then read from the list rows, the text lines, the
 * recorded messages and a temporary folder that plays the PC side. An image has to be altered
 * before Browser takes its medium, and answers to prompts have to be queued before the click that
 * asks.
 */
#include "app/gemdos_file_side.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/gemdos_browser.h"
#include "app/gemdos_browser_ids.h"
#include "gemdos/gemdos_texts.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"
#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::app {
namespace {

namespace ids = gemdos_ids;
using test::FatImage;

// A volume with folders A/B, a file and a volume label in the root.
FatImage sample_volume() {
    // The volume is 100 sectors of 512 bytes. Folder A takes cluster 2, folder B cluster 3 and
    // README.TXT cluster 4; the usage figures expected further down count on these three clusters.
    FatImage image({512, 1, 1, 64, 1, 100});
    FatImage::put_entry(image.root_entry(0), "DISK       ", 0x08, 0, 0);
    FatImage::put_entry(image.root_entry(1), "README  TXT", 0, 4, 5);
    FatImage::put_entry(image.root_entry(2), "A          ", 0x10, 2, 0);
    image.put_chain({4}, {'h', 'e', 'l', 'l', 'o'});
    image.make_folder(2, 0);
    // The first two 32-byte entries of a FAT subfolder are "." and "..", so the first entry of its
    // own starts at byte 64.
    FatImage::put_entry(image.cluster(2) + 64, "B          ", 0x10, 3, 0);
    image.make_folder(3, 2);
    // An empty file: size 0 goes with start cluster 0, as a FAT file without data owns no cluster.
    FatImage::put_entry(image.cluster(3) + 64, "DEEP    TXT", 0, 0, 0);
    return image;
}

// Members are built in the order of their declaration, so state has to stay ahead of session,
// whose constructor takes it.
struct Browser {
    explicit Browser(const FatImage& image) : session(state) {
        session.disk.medium = image.medium();
        // One partition from sector 0 over the whole image, so sector numbers in the partition and
        // in the image are the same.
        session.disk.partitions = {{{0, image.l.total}}};
        // The hook captures this, so a Browser that was copied or moved would count its pauses in
        // the old object.
        side.error_pause = [this] { ++pauses; };
        side.destination = temp.path().string();
    }
    void pick() {
        session.selected_partition = 0;
        side.open_partition(ui.ui, session);
    }
    void click(int id, int code = 0) { side.command(ui.ui, session, id, code); }
    // Adds the row to the selection; rows selected earlier stay selected until a range call with
    // false takes them out.
    void select(int row) { ui.window.list_select_range(ids::file_list, row, row, true); }
    std::vector<std::string> rows() const { return ui.window.rows(ids::file_list); }
    std::string text(int id) const { return ui.window.text(id); }
    const ui::Message& last_message() const { return ui.prompts.messages.back(); }

    image::ProgramState state;
    GemdosBrowserSession session;
    GemdosFileSide side;
    ui::MemoryUi ui;
    test::TempDir temp;
    int pauses = 0;
};

// Three clusters of 512 bytes are in use, 1536 bytes, which is shown as 1 KB because the usage
// line drops fractions. The volume label gets a row of its own, marked VOL.
TEST(GemdosFileSide, PickingAPartitionListsItsRootAndUsage) {
    Browser b(sample_volume());
    b.pick();
    EXPECT_EQ((std::vector<std::string>{"DISK    .     VOL", "README  .TXT  5", "A       .     DIR"}), b.rows());
    EXPECT_EQ("ROOT", b.text(ids::path_line));
    EXPECT_EQ("Used: 1 KB  Free: 45 KB", b.text(ids::usage_line));
}

TEST(GemdosFileSide, OpenDirAndDirUpMoveOneLevelAtATime) {
    Browser b(sample_volume());
    b.pick();
    b.select(1);  // a file: nothing happens
    b.click(ids::file_list, ids::list_double_click);
    EXPECT_EQ("ROOT", b.text(ids::path_line));
    // Row 1 is still selected from the step before, and Open dir goes by the first selected row.
    // That is the file README.TXT, so the folder in row 2 is not entered.
    b.select(2);  // the folder is not the first selected row
    b.click(ids::open_dir);
    EXPECT_EQ("ROOT", b.text(ids::path_line));
    b.ui.window.list_select_range(ids::file_list, 0, 2, false);
    b.select(2);
    b.click(ids::file_list, ids::list_double_click);
    EXPECT_EQ("/A/", b.text(ids::path_line));
    EXPECT_EQ(std::vector<std::string>{"B       .     DIR"}, b.rows());
    b.select(0);
    b.click(ids::open_dir);
    EXPECT_EQ("/A/B/", b.text(ids::path_line));
    // The usage line is blanked by hand to see who writes it: going up from /A/B/ to /A/ leaves it
    // blank, and only the step back to the root fills it again.
    b.ui.window.set_text(ids::usage_line, "");
    b.click(ids::dir_up);
    EXPECT_EQ("/A/", b.text(ids::path_line));
    EXPECT_EQ("", b.text(ids::usage_line));
    b.click(ids::dir_up);
    EXPECT_EQ("ROOT", b.text(ids::path_line));
    EXPECT_EQ(3u, b.rows().size());
    EXPECT_NE("", b.text(ids::usage_line));
    b.click(ids::dir_up);  // at the root: nothing
    EXPECT_EQ("ROOT", b.text(ids::path_line));
}

TEST(GemdosFileSide, AFolderThatCannotBeReadKeepsTheCurrentDirectory) {
    FatImage image = sample_volume();
    // A FAT entry of 0 marks a free cluster, so folder A starts on a cluster that belongs to no
    // chain. The open has to fail before the current directory or the list changes, which is why
    // depth stays 0 and the three root rows remain.
    image.set_fat(2, 0);  // the chain of A points nowhere
    Browser b(image);
    b.pick();
    b.select(2);
    b.click(ids::open_dir);
    EXPECT_EQ("ROOT", b.text(ids::path_line));
    EXPECT_EQ(0, b.side.current_directory().depth);
    EXPECT_EQ(3u, b.rows().size());
}

// The volume stays open while the list shows rows of another form. Row 2 is selected because entry
// 2 of the real listing is folder A: code that went by the row number alone would enter A or
// extract it into the temporary folder.
TEST(GemdosFileSide, RowsThatAreNotTheListingAreNeverTakenForEntries) {
    Browser b(sample_volume());
    b.pick();
    b.ui.window.list_reset(ids::file_list);
    b.ui.window.list_add(ids::file_list, "63  31 MB Ext");
    b.ui.window.list_add(ids::file_list, "99  1 MB Ext");
    b.ui.window.list_add(ids::file_list, "200  1 MB Ext");
    b.select(2);
    b.click(ids::open_dir);
    b.click(ids::extract);
    EXPECT_EQ("ROOT", b.text(ids::path_line));
    EXPECT_TRUE(std::filesystem::is_empty(b.temp.path()));
}

TEST(GemdosFileSide, SelectAllAndExtractEverything) {
    Browser b(sample_volume());
    b.click(ids::select_all);  // an empty list: nothing
    b.pick();
    b.click(ids::select_all);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), b.ui.window.list_selection(ids::file_list));
    b.click(ids::extract);
    EXPECT_EQ(test::read_file(b.temp.file("README.TXT")), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_TRUE(std::filesystem::exists(b.temp.file("A/B/DEEP.TXT")));
    // Select all takes in the volume label too, but a label has no data, so Extract passes over it
    // and makes no PC file.
    EXPECT_FALSE(std::filesystem::exists(b.temp.file("DISK")));
    // Extract went down into A and B to reach DEEP.TXT, yet the list and the path line still show
    // the root. The selection is gone, so a second Extract needs a new one.
    EXPECT_EQ(3u, b.rows().size());
    EXPECT_TRUE(b.ui.window.list_selection(ids::file_list).empty());
    EXPECT_EQ("ROOT", b.text(ids::path_line));
    EXPECT_EQ(0, b.pauses);
}

TEST(GemdosFileSide, ExtractReportsFilesItCannotWrite) {
    FatImage image = sample_volume();
    // 5000 bytes need ten clusters of 512 bytes, but the chain of cluster 4 has just one.
    FatImage::put_entry(image.root_entry(1), "README  TXT", 0, 4, 5000);  // longer than its chain
    Browser b(image);
    b.pick();
    std::filesystem::create_directory(b.temp.file("A"));
    std::filesystem::create_directory(b.temp.file("A/B"));
    std::filesystem::create_directory(b.temp.file("A/B/DEEP.TXT"));  // a folder where the file goes
    b.click(ids::select_all);
    b.click(ids::extract);
    // The rows are worked through from the top, so README.TXT fails first and DEEP.TXT, inside A,
    // last. A failure does not end the extract: both files are tried, and each adds one pause.
    EXPECT_EQ((ui::Message{"File open error.", "DEEP.TXT", ui::Icon::error}), b.last_message());
    EXPECT_EQ(2, b.pauses);
    EXPECT_EQ("Error!", b.text(ids::info_line2));
}

TEST(GemdosFileSide, DestDirTakesAFolderThatOpens) {
    Browser b(sample_volume());
    // The choices are used in order: a cancelled dialog, a folder that does not exist, then one
    // that does. The first two leave the destination alone.
    b.ui.prompts.folder_choices = {std::nullopt, b.temp.file("missing"), b.temp.path().parent_path().string()};
    for (int i = 0; i < 2; ++i) {
        b.click(ids::dest_dir);
        EXPECT_EQ(b.temp.path().string(), b.side.destination);
    }
    b.click(ids::dest_dir);
    EXPECT_EQ(b.temp.path().parent_path().string(), b.side.destination);
}

// The check for an open partition comes ahead of the file dialog, so the user is not asked for
// files that could not be added.
TEST(GemdosFileSide, AddFilesAndNewFolderNeedAPartition) {
    Browser b(sample_volume());
    b.click(ids::add_files);
    b.click(ids::new_folder);
    ASSERT_EQ(2u, b.ui.prompts.messages.size());
    EXPECT_EQ("No partition", b.last_message().caption);
    EXPECT_TRUE(b.ui.prompts.file_dialogs.empty());
}

// A refused file does not stop the ones after it: new.prg is added, readme.txt clashes with
// README.TXT because names are compared in upper case, and gone.txt cannot be opened. The last
// message has the PC folder as its caption, not the file name.
TEST(GemdosFileSide, AddFilesRefreshesTheListAndNamesRefusals) {
    Browser b(sample_volume());
    b.pick();
    test::write_file(b.temp.file("new.prg"), {1, 2, 3});
    test::write_file(b.temp.file("readme.txt"), {1});
    b.ui.prompts.file_choices = {{b.temp.file("new.prg"), b.temp.file("readme.txt"), b.temp.file("gone.txt")}};
    b.click(ids::add_files);
    ASSERT_EQ(1u, b.ui.prompts.file_dialogs.size());
    EXPECT_EQ(ui::FileDialog::Kind::open_multiple, b.ui.prompts.file_dialogs[0].kind);
    EXPECT_EQ((std::vector<ui::Message>{{"Name exists!", "Name already in Dir.", ui::Icon::warning},
                                        {"File open error ", b.temp.path().string(), ui::Icon::warning}}),
              b.ui.prompts.messages);
    EXPECT_EQ("A       .     DIR", b.rows()[2]);
    EXPECT_EQ("NEW     .PRG  3", b.rows()[3]);
    // The three bytes of NEW.PRG take a whole cluster. Four clusters make 2048 bytes, shown as 2
    // KB, and the free space falls from 45 KB to 44 KB.
    EXPECT_EQ("Used: 2 KB  Free: 44 KB", b.text(ids::usage_line));
}

TEST(GemdosFileSide, NewFolderMessages) {
    Browser b(sample_volume());
    b.pick();
    // Each name fails a different check: empty, nothing but spaces, eleven characters without a
    // dot where eight is the limit, and a name that folder A already has.
    const std::pair<const char*, ui::Message> cases[] = {
        {"", {"Invalid filename!", "Enter something", ui::Icon::error}},
        {"         ", {"Invalid filename!", "All the spaces...", ui::Icon::error}},
        {"LONGERTHAN8", {"Invalid filename!", "Must have dot before ext.", ui::Icon::error}},
        {"A", {"Name exists!", "Name already in Dir.", ui::Icon::error}},
    };
    for (const auto& [text, message] : cases) {
        b.ui.window.set_text(ids::folder_name, text);
        b.click(ids::new_folder);
        EXPECT_EQ(message, b.last_message()) << text;
    }
    // The info line holds the name in its directory form, eight characters and three for the
    // extension without a dot, padded with spaces. "A" has therefore become eleven characters.
    EXPECT_EQ("A          ", b.text(ids::info_line));
    const std::size_t shown = b.ui.prompts.messages.size();
    b.ui.window.set_text(ids::folder_name, "TEST.DIR");
    b.click(ids::new_folder);
    // Success is silent: the count of messages stays as it was, and the new row and the info line
    // are the only signs.
    EXPECT_EQ(shown, b.ui.prompts.messages.size());
    EXPECT_EQ("TEST    .DIR  DIR", b.rows().back());
    EXPECT_EQ("TEST    DIR", b.text(ids::info_line));
}

TEST(GemdosFileSide, RefusedPartitionShowsWhyAndLeavesNoVolume) {
    FatImage image = sample_volume();
    // Byte 13 of a FAT boot sector is the number of sectors per cluster. With 0 no cluster could
    // be located, so the partition is refused with the reason as the message text, and neither a
    // volume nor rows are left behind.
    image.bytes[13] = 0;
    Browser b(image);
    b.pick();
    EXPECT_EQ((ui::Message{"The boot sector gives 0 sectors per cluster.", "Partition refused", ui::Icon::warning}),
              b.last_message());
    EXPECT_FALSE(b.side.volume_open());
    EXPECT_TRUE(b.rows().empty());
}

// Files dropped on the file list are added as Add files adds them; rows dragged
// out are extracted into the drag's folder, which then offers what landed there.
TEST(GemdosFileSide, DroppedFilesAreAddedAndDraggedRowsExtracted) {
    FatImage image = sample_volume();
    image::ProgramState state;
    GemdosBrowser browser(state);
    browser.session().disk.medium = image.medium();
    browser.session().disk.partitions = {{{0, image.l.total}}};
    ui::MemoryUi ui;
    test::TempDir temp;
    EXPECT_TRUE(browser.takes_files(ids::file_list));
    EXPECT_TRUE(browser.gives_files(ids::file_list));
    EXPECT_FALSE(browser.takes_files(ids::partition_list));
    EXPECT_FALSE(browser.gives_files(ids::partition_list));

    test::write_file(temp.file("new.prg"), {1, 2, 3});
    // Without a partition a drop gets the same refusal as the Add files button, and NEW.PRG is not
    // added.
    browser.files_dropped(ui.ui, ids::file_list, {temp.file("new.prg")});
    ASSERT_EQ(1u, ui.prompts.messages.size());
    EXPECT_EQ("No partition", ui.prompts.messages[0].caption);

    browser.choose_partition(ui.ui, 0);
    browser.files_dropped(ui.ui, ids::file_list, {temp.file("new.prg"), temp.file("gone.txt")});
    EXPECT_TRUE(ui.prompts.file_dialogs.empty());
    EXPECT_EQ((ui::Message{"File open error ", temp.path().string(), ui::Icon::warning}), ui.prompts.messages.back());
    const std::vector<std::string> rows = ui.window.rows(ids::file_list);
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("NEW     .PRG  3", rows[3]);
    EXPECT_EQ("Used: 2 KB  Free: 44 KB", ui.window.text(ids::usage_line));

    const std::string drag = temp.file("drag");
    std::filesystem::create_directory(drag);
    EXPECT_TRUE(browser.files_dragged(ui.ui, ids::file_list, drag).empty());  // nothing selected
    // Rows 2 and 3 are folder A and the NEW.PRG added by the drop above.
    ui.window.list_select_range(ids::file_list, 2, 3, true);
    // A PC file of the same name in the drag's folder stays unless the question says otherwise.
    test::write_file(temp.file("drag/NEW.PRG"), {9});
    ui.prompts.answers = {ui::Answer::cancel};
    // The result has one path for each dragged row, not for the files inside A. NEW.PRG is in it
    // although the answer was to keep the PC file, since a file of that name is there to offer.
    EXPECT_EQ((std::vector<std::string>{temp.file("drag/A"), temp.file("drag/NEW.PRG")}),
              browser.files_dragged(ui.ui, ids::file_list, drag));
    EXPECT_EQ(gemdos::replace_pc_file_question("NEW.PRG"), ui.prompts.messages.back());
    EXPECT_EQ((std::vector<std::uint8_t>{9}), test::read_file(temp.file("drag/NEW.PRG")));
    EXPECT_TRUE(std::filesystem::exists(temp.file("drag/A/B/DEEP.TXT")));
    // Dragged again: "Yes to all" at the first question replaces DEEP.TXT and NEW.PRG.
    const std::size_t shown = ui.prompts.messages.size();
    ui.prompts.answers = {ui::Answer::yes_to_all};
    // The rows are selected anew because an extract clears the selection. Row 2 comes first, so
    // the question is about DEEP.TXT in folder A, and its answer also covers NEW.PRG.
    ui.window.list_select_range(ids::file_list, 2, 3, true);
    browser.files_dragged(ui.ui, ids::file_list, drag);
    ASSERT_EQ(shown + 1, ui.prompts.messages.size());
    EXPECT_EQ(gemdos::replace_pc_file_question("DEEP.TXT"), ui.prompts.messages.back());
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), test::read_file(temp.file("drag/NEW.PRG")));
    // The destination of Extract stays as it was.
    EXPECT_NE(drag, browser.file_side().destination);
}

TEST(GemdosFileSide, ExtractAsksBeforeReplacingPcFilesAndLeavesNoTemporaryFile) {
    const std::vector<std::uint8_t> older{'o', 'l', 'd'};
    const std::vector<std::uint8_t> hello{'h', 'e', 'l', 'l', 'o'};
    struct Case {
        // Answers are used one per question, in the order of extraction: README.TXT from row 1,
        // then DEEP.TXT from folder A.
        std::vector<ui::Answer> answers;
        std::size_t questions;
        bool readme_replaced;
    };
    // README.TXT and A/B/DEEP.TXT exist: No keeps a file, Yes replaces it, and
    // Yes to all ends the questions of this extract.
    for (const Case& c : {Case{{ui::Answer::cancel, ui::Answer::cancel}, 2, false},
                          Case{{ui::Answer::ok, ui::Answer::cancel}, 2, true},
                          Case{{ui::Answer::yes_to_all}, 1, true}}) {
        Browser b(sample_volume());
        b.pick();
        std::filesystem::create_directories(b.temp.file("A/B"));
        test::write_file(b.temp.file("README.TXT"), older);
        test::write_file(b.temp.file("A/B/DEEP.TXT"), older);
        b.ui.prompts.answers.assign(c.answers.begin(), c.answers.end());
        b.click(ids::select_all);
        b.click(ids::extract);
        std::size_t questions = 0;
        // Other messages may be recorded too, so only those with the yes, all and no buttons count
        // as questions.
        for (const auto& m : b.ui.prompts.messages) questions += m.buttons == ui::Buttons::yes_all_no ? 1 : 0;
        EXPECT_EQ(c.questions, questions);
        EXPECT_EQ(c.readme_replaced ? hello : older, test::read_file(b.temp.file("README.TXT")));
        // A single question means Yes to all, the one case in which DEEP.TXT is replaced. The
        // DEEP.TXT of the volume is empty, so a replaced file differs from "old".
        EXPECT_EQ(c.questions == 1, test::read_file(b.temp.file("A/B/DEEP.TXT")) != older);
        // The iterator does not return "." and "..", so a name that starts with a dot can only be
        // a file the extract left behind.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(b.temp.path()))
            EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();
    }
}

}  // namespace
}  // namespace retrodisk::app
