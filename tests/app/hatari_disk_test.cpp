// A hard disk made by hatari's atari-hd-image, opened in the window as a user
// would: Open Image file, then File transfer into the GemDos browser, which lists
// its partition and the root; a file dropped on the list lands where mtools
// finds it.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/gemdos_browser.h"
#include "app/gemdos_browser_ids.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "support/shell.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::app {
namespace {

namespace ids = gemdos_ids;
using test::run_command;
using test::shell_quoted;

TEST(HatariDisk, TheGemDosBrowserListsItsPartitionAndAddsToIt) {
    if (run_command("command -v atari-hd-image mtype sfdisk").status != 0)
        GTEST_SKIP() << "atari-hd-image, mtools or sfdisk missing";
    test::ScopedEnv env("RETRODISK_DRIVES", "");
    test::TempDir temp;
    const std::string disk = temp.file("hatari.img");
    ASSERT_EQ(0, run_command("atari-hd-image 32 " + shell_quoted(disk)).status);
    // The start and size of its one partition, as sfdisk reads the table.
    test::CommandResult entry = run_command(
        "sfdisk -d " + shell_quoted(disk) +
        " | awk -F'[=,]' '/start=/ && $6 !~ /^ *0$/ { gsub(/ /, \"\"); printf \"%s %s\", $2, $4 }'");
    std::uint64_t start = 0, size = 0;
    ASSERT_EQ(2, std::sscanf(entry.output.c_str(), "%lu %lu", &start, &size)) << entry.output;
    const std::string note = temp.file("NOTE.TXT");
    test::write_file(note, {'h', 'i', '\n'});

    image::ProgramState state;
    ui::MemoryUi ui;
    ui.window.make_sorted_list(main_ids::drive_list);
    MainWindow main(state);
    main.init(ui.ui);
    main.open_image_path(ui.ui, disk);
    ASSERT_TRUE(ui.prompts.messages.empty());
    std::vector<std::string> partitions, root_before, root_after;
    std::string path_line;
    ui.dialogs.script = [&](ui::DialogTemplate which, ui::DialogController& c, ui::Ui& dialog) {
        ASSERT_EQ(ui::DialogTemplate::gemdos_browser, which);
        partitions = ui.dialogs.dialog_window.rows(ids::partition_list);
        dialog.window.list_set_current(ids::partition_list, 0);
        c.command(dialog, ids::partition_list, ids::list_selection_changed);
        path_line = dialog.window.text(ids::path_line);
        root_before = ui.dialogs.dialog_window.rows(ids::file_list);
        c.files_dropped(dialog, ids::file_list, {note});
        root_after = ui.dialogs.dialog_window.rows(ids::file_list);
    };
    main.command(ui.ui, main_ids::file_transfer, 0);
    EXPECT_TRUE(ui.prompts.messages.empty()) << ui.prompts.messages.front().text;
    EXPECT_EQ((std::vector<std::string>{"BigDOS prim.: " + std::to_string(size / 2) + " KB"}), partitions);
    EXPECT_EQ("ROOT", path_line);
    root_before.push_back("NOTE    .TXT  3");
    EXPECT_EQ(root_before, root_after);

    const std::string at = shell_quoted(disk + "@@" + std::to_string(start * 512));
    EXPECT_EQ("hi\n", run_command("mtype -i " + at + " ::NOTE.TXT").output);
}

}  // namespace
}  // namespace retrodisk::app
