/*
 * Drives the GEMDOS browser without a screen: each test writes a small Atari disk image to a
 * temporary folder, points the program state at it and runs a script inside the modal dialog. The
 * script sends commands to the controller as a front end would, with answers and file choices
 * queued beforehand in the in-memory prompts. Results are checked in three places: the texts and
 * rows of the dialog, the messages and file dialogs recorded by the prompts, and the bytes of the
 * image file read back from disk. A choice must be queued before the command that asks for it.
 */
#include "app/gemdos_browser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/gemdos_browser_ids.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "image/byte_order.h"
#include "image/byte_swap.h"
#include "gemdos/gemdos_texts.h"
#include "support/faulty_storage.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"
#include "unit/gemdos/fat_fixture.h"

namespace retrodisk::app {
namespace {

namespace ids = gemdos_ids;
using test::FatImage;

// In sectors. The volume's place and its table entry both use it, so the two agree: 64 x 512 puts
// the volume at byte 32768.
constexpr std::uint32_t partition_start = 64;

// An Atari disk: sector 0 with one GEM entry, a FAT16 volume at sector 64 whose
// root holds the folder GAMES and a file.
std::vector<std::uint8_t> atari_disk() {
    FatImage volume({512, 1, 1, 64, 1, 100, std::uint64_t{partition_start} * 512});
    FatImage::put_entry(volume.root_entry(0), "GAMES      ", 0x10, 2, 0);
    volume.make_folder(2, 0);
    // Entry and chain must agree: the file starts at cluster 3 and its 5 bytes are the "hello" put
    // there. GAMES has cluster 2.
    FatImage::put_entry(volume.root_entry(1), "README  TXT", 0, 3, 5);
    volume.put_chain({3}, {'h', 'e', 'l', 'l', 'o'});
    // One 12-byte table entry: the flag byte 1 marks it as in use, then come the three letters of
    // the type and the start and size in sectors, both big-endian.
    std::uint8_t* entry = volume.bytes.data() + 0x1C6;
    entry[0] = 1;
    std::memcpy(entry + 1, "GEM", 3);
    put_be32(entry + 4, partition_start);
    put_be32(entry + 8, 100);
    return volume.bytes;
}

class GemdosBrowserTest : public ::testing::Test {
protected:
    // Selects the image file as Open Image file would have.
    void select_image(const std::vector<std::uint8_t>& bytes, std::int32_t header = 0,
                      image::MediumType type = image::medium_atari) {
        // The file is written before the state names it, and medium_sectors leaves the header out:
        // a 128-byte header in front of the disk does not change the count.
        test::write_file(image_path, bytes);
        state.drive_number = image::image_file;
        state.medium_path = image_path;
        state.header_offset = header;
        state.medium_type = type;
        state.medium_sectors = static_cast<std::uint32_t>((bytes.size() - static_cast<std::size_t>(header)) / 512);
    }
    // Runs the browser; `steps` acts inside the open dialog.
    void run(const std::function<void(GemdosBrowser&, ui::Ui&)>& steps) {
        // The script runs while run_gemdos_browser is inside its modal dialog, so `steps` sees a
        // live session. The cast to a reference throws if another controller was opened.
        ui.dialogs.script = [&](ui::DialogTemplate, ui::DialogController& c, ui::Ui& dialog) {
            steps(dynamic_cast<GemdosBrowser&>(c), dialog);
        };
        run_gemdos_browser(ui.ui, state);
    }
    ui::MemoryWindow& dialog() { return ui.dialogs.dialog_window; }
    std::vector<std::string> rows(int id) { return dialog().rows(id); }
    static void pick(GemdosBrowser& b, ui::Ui& u, int row) {
        // Sets the row and then sends notification code 1 (selection changed) by hand, which is
        // what makes the browser open the partition.
        u.window.list_set_current(ids::partition_list, row);
        b.command(u, ids::partition_list, 1);
    }
    std::vector<std::uint8_t> sector0() {
        // Read from the file each time, past any header, so that the tests compare what reached
        // the disk and not what the browser holds in memory.
        auto bytes = test::read_file(image_path);
        return {bytes.begin() + state.header_offset, bytes.begin() + state.header_offset + 512};
    }

    // Declared before image_path, whose initializer calls temp.file: members are initialized in
    // this order.
    test::TempDir temp;
    std::string image_path = temp.file("disk.img");
    image::ProgramState state;
    ui::MemoryUi ui;
};

TEST_F(GemdosBrowserTest, NoMediumMeansAccessDeniedAndNoDialog) {
    // The state is as constructed, with no medium selected, so the browser has to stop at the
    // message before any dialog opens.
    run_gemdos_browser(ui.ui, state);
    ASSERT_EQ(1u, ui.prompts.messages.size());
    EXPECT_EQ((ui::Message{"Access to drive denied", "Admin ?", ui::Icon::warning, ui::Buttons::ok}),
              ui.prompts.messages[0]);
    EXPECT_TRUE(ui.dialogs.opened.empty());
}

TEST_F(GemdosBrowserTest, ListsPartitionsAndOpensTheChosenOne) {
    for (std::int32_t header : {0, 128}) {  // HDF images browse like RAW ones
        // The header is filled with 0x11 bytes, so a browser that ignored header_offset would look
        // for the table in the wrong place.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(header), 0x11);
        auto disk = atari_disk();
        bytes.insert(bytes.end(), disk.begin(), disk.end());
        select_image(bytes, header);
        run([&](GemdosBrowser& b, ui::Ui& u) {
            // 100 sectors x 512 bytes are 51200 bytes, or 50 KB. Listing a partition does not
            // select it: the selection is still -1 until the pick.
            EXPECT_EQ(std::vector<std::string>{"Primary: 50 KB"}, rows(ids::partition_list));
            EXPECT_EQ(-1, b.session().selected_partition);
            pick(b, u, 0);
            EXPECT_EQ(0, b.session().selected_partition);
            EXPECT_EQ("ROOT", dialog().text(ids::path_line));
            EXPECT_EQ(2, dialog().list_count(ids::file_list));
            EXPECT_TRUE(b.command(u, ids::close, 0));
        });
        EXPECT_TRUE(ui.prompts.messages.empty()) << ui.prompts.messages.front().text;
    }
}

TEST_F(GemdosBrowserTest, SeekShowsRowsAndProgressAndTheRowsAreNoDirectory) {
    select_image(atari_disk());
    run([&](GemdosBrowser& b, ui::Ui& u) {
        pick(b, u, 0);
        b.command(u, ids::seek, 0);
        // The row gives the start sector and the size in whole megabytes, so the 50 KB volume
        // shows as 0 MB.
        EXPECT_EQ(std::vector<std::string>{"64  0 MB"}, rows(ids::file_list));
        EXPECT_EQ(64u, b.session().disk.seek_results[0].start);
        // The scan read nothing after the partition: 50 x 64 / 164 marks.
        std::string progress = dialog().text(ids::path_line);
        EXPECT_EQ(std::string(19, ':'), progress);
        // Row 0 of the scan where GAMES stood: Open Dir must not take it for the folder.
        u.window.list_select_range(ids::file_list, 0, 0, true);
        b.command(u, ids::open_dir, 0);
        EXPECT_EQ(progress, dialog().text(ids::path_line));
        EXPECT_EQ(std::vector<std::string>{"64  0 MB"}, rows(ids::file_list));
    });
}

TEST_F(GemdosBrowserTest, RightButtonStopsTheSeek) {
    select_image(atari_disk());
    // No partition is picked here, as Seek works on the whole disk. The stop comes with one mark
    // drawn and no row listed, and the wait cursor must be gone afterwards.
    ui.activity.abort_at_poll = 1;
    run([&](GemdosBrowser& b, ui::Ui& u) {
        b.command(u, ids::seek, 0);
        EXPECT_TRUE(rows(ids::file_list).empty());
        EXPECT_EQ(":", dialog().text(ids::path_line));
        EXPECT_FALSE(ui.activity.waiting);
    });
}

TEST_F(GemdosBrowserTest, WritePtSavesTheOldSectorAndPtFromFilePutsItBack) {
    auto disk = atari_disk();
    // 48 bytes are the four 12-byte entries, 0x1C6 to 0x1F5. The volume itself stays, so Seek can
    // still find it. The 0x42 below lies outside the table and must turn up in the backup too.
    std::memset(disk.data() + 0x1C6, 0, 48);  // the table was lost
    disk[0] = 0x42;
    select_image(disk, 0, image::medium_unknown);
    const std::vector<std::uint8_t> lost(disk.begin(), disk.begin() + 512);
    std::string backup = temp.file("pt.img");
    run([&](GemdosBrowser& b, ui::Ui& u) {
        EXPECT_TRUE(rows(ids::partition_list).empty());
        b.command(u, ids::seek, 0);
        // "Are you sure?" comes first; Cancel ends it before the backup file is chosen.
        ui.prompts.answers.push_back(ui::Answer::cancel);
        b.command(u, ids::write_pt, 0);
        EXPECT_TRUE(ui.prompts.file_dialogs.empty());
        EXPECT_EQ(lost, sector0());
        b.command(u, ids::write_pt, 0);  // OK, then the file dialog is cancelled
        EXPECT_FALSE(std::filesystem::exists(backup));
        EXPECT_EQ(lost, sector0());
        // With a file chosen, the old sector goes to the backup, the table is rebuilt from the
        // Seek result, and the partition list and medium type follow.
        ui.prompts.file_choices.push_back({backup});
        b.command(u, ids::write_pt, 0);
        const ui::Message sure{"Are you sure?", "Write PT", ui::Icon::question, ui::Buttons::ok_cancel};
        EXPECT_EQ((std::vector<ui::Message>{sure, sure, sure}), ui.prompts.messages);
        ui.prompts.messages.clear();
        EXPECT_EQ(lost, test::read_file(backup));
        EXPECT_EQ(std::vector<std::string>{"Primary: 50 KB"}, rows(ids::partition_list));
        EXPECT_EQ(image::medium_atari, state.medium_type);
        // The start 64 is 0x40 and the size 100 is 0x64, each as four big-endian bytes after the
        // flag and "GEM".
        EXPECT_EQ(0, std::memcmp(sector0().data() + 0x1C6, "\x01GEM\0\0\0\x40\0\0\0\x64", 12));

        const std::string missing = temp.file("missing.img");
        ui.prompts.file_choices.push_back({missing});
        b.command(u, ids::pt_from_file, 0);
        ASSERT_EQ(1u, ui.prompts.messages.size());
        EXPECT_EQ((ui::Message{"File open failed.\n" + missing + ": No such file or directory", "Error",
                               ui::Icon::warning, ui::Buttons::ok}),
                  ui.prompts.messages[0]);

        // The saved sector holds neither a table nor a boot sector: it is refused
        // and the new table stays.
        const std::vector<std::uint8_t> table = sector0();
        ui.prompts.file_choices.push_back({backup});
        b.command(u, ids::pt_from_file, 0);
        ASSERT_EQ(2u, ui.prompts.messages.size());
        EXPECT_EQ(gemdos::not_saved_sector_message(backup, 512), ui.prompts.messages[1]);
        EXPECT_EQ(table, sector0());

        // With a boot-record signature it is a sector 0, and goes back.
        auto saved = lost;
        // These two bytes are the only difference from the sector refused above. They also change
        // the medium type to PC MBR, and the partition list is empty again.
        saved[510] = 0x55;
        saved[511] = 0xAA;
        const std::string signed_backup = temp.file("signed.img");
        test::write_file(signed_backup, saved);
        ui.prompts.file_choices.push_back({signed_backup});
        b.command(u, ids::pt_from_file, 0);
        EXPECT_EQ(saved, sector0());
        EXPECT_TRUE(rows(ids::partition_list).empty());
        EXPECT_EQ(image::medium_pc_mbr, state.medium_type);
    });
    ASSERT_GE(ui.prompts.file_dialogs.size(), 2u);
    // The first Write PT was cancelled before any file dialog, so entry 0 is the save dialog of
    // the second one, recorded although it was cancelled.
    const ui::FileDialog& save = ui.prompts.file_dialogs[0];
    EXPECT_EQ(ui::FileDialog::Kind::save, save.kind);
    EXPECT_EQ("img", save.default_extension);
    EXPECT_EQ("Img Files (*.img;*.raw)", save.filters.at(0).description);
    EXPECT_EQ("*.*", save.filters.at(1).pattern);
}

TEST_F(GemdosBrowserTest, FailedWritesOfSectorZeroAreReported) {
    select_image(atari_disk());
    std::vector<std::uint8_t> saved(512, 0);  // a recognisable sector 0: an MBR
    saved[0x1FE] = 0x55;
    saved[0x1FF] = 0xAA;
    test::write_file(temp.file("saved.img"), saved);
    run([&](GemdosBrowser& b, ui::Ui& u) {
        b.command(u, ids::seek, 0);
        // Exchanged only after Seek, which needs the real image to find the partition. The new
        // medium works on a copy of the bytes and fails its writes from the start.
        b.session().disk.medium = test::make_faulty_medium(test::read_file(image_path), {.write_fails_at = 0}).medium;
        ui.prompts.file_choices.push_back({temp.file("backup.img")});
        b.command(u, ids::write_pt, 0);
        ui.prompts.file_choices.push_back({temp.file("saved.img")});
        b.command(u, ids::pt_from_file, 0);
        const ui::Message failed{"Write of sector 0 failed.", "Error", ui::Icon::warning, ui::Buttons::ok};
        // One question but two failures: PT from file asks nothing here, while Write PT asks
        // first. The partition list must still show the table that was not replaced.
        EXPECT_EQ((std::vector<ui::Message>{gemdos::sector0_write_question("Write PT"), failed, failed}),
                  ui.prompts.messages);
        EXPECT_EQ(std::vector<std::string>{"Primary: 50 KB"}, rows(ids::partition_list));
    });
    const auto disk = atari_disk();
    EXPECT_EQ(std::vector<std::uint8_t>(disk.begin(), disk.begin() + 512), sector0());
}

// The browser reads through a read-only handle; Add files, a drop and New folder
// ask for write access as they start. A medium that cannot be opened for writing
// (here: gone since the browser opened it) refuses them with the path and the
// reason, and refuses again until it can be opened.
TEST_F(GemdosBrowserTest, WritesAskForWriteAccessAsTheyStart) {
    select_image(atari_disk());
    const std::string pc = temp.file("NEW.PRG");
    test::write_file(pc, {1, 2, 3});
    run([&](GemdosBrowser& b, ui::Ui& u) {
        pick(b, u, 0);
        EXPECT_TRUE(b.session().disk.medium->storage().read_only());
        const std::vector<std::uint8_t> bytes = test::read_file(image_path);
        // The handle the browser already holds keeps working after the removal, but opening the
        // path again fails, which is how write access is refused here.
        std::filesystem::remove(image_path);
        ui.prompts.file_choices.push_back({pc});
        b.command(u, ids::add_files, 0);
        b.files_dropped(u, ids::file_list, {pc});
        dialog().set_text(ids::folder_name, "NEWDIR");
        b.command(u, ids::new_folder, 0);
        const ui::Message refused{"The medium is read-only\n" + image_path + ": No such file or directory", "Error",
                                  ui::Icon::error, ui::Buttons::ok};
        // One refusal each for Add files, the drop and New folder, with the same text, and the
        // file list keeps its two rows.
        EXPECT_EQ((std::vector<ui::Message>(3, refused)), ui.prompts.messages);
        EXPECT_EQ(2, dialog().list_count(ids::file_list));

        // Back in place, the medium is opened for writing and the folder made.
        test::write_file(image_path, bytes);
        // The folder name is still in its field from the refused try. The message count stays at
        // 3, and the session now holds a writable medium.
        b.command(u, ids::new_folder, 0);
        EXPECT_EQ(3u, ui.prompts.messages.size());
        EXPECT_FALSE(b.session().disk.medium->storage().read_only());
        EXPECT_EQ(3, dialog().list_count(ids::file_list));
    });
    EXPECT_NE(atari_disk(), test::read_file(image_path));
}

TEST_F(GemdosBrowserTest, PartitionExtractHandsTheRangeToTheMainWindow) {
    auto disk = atari_disk();
    // Free clusters of the volume carry a pattern, so that a swap shows.
    for (std::size_t i = (partition_start + 20) * 512; i < disk.size(); ++i) disk[i] = static_cast<std::uint8_t>(i * 7);
    select_image(disk);
    MainWindow main(state);
    std::string out = temp.file("part.img");

    // No row chosen: the label does nothing.
    ui.dialogs.script = [&](ui::DialogTemplate, ui::DialogController& c, ui::Ui& u) { c.command(u, ids::partitions_label, 0); };
    const std::string start_before = ui.window.text(main_ids::start_sector);
    main.file_transfer(ui.ui);
    EXPECT_TRUE(ui.prompts.file_dialogs.empty());
    EXPECT_EQ(start_before, ui.window.text(main_ids::start_sector));

    // A row chosen and the save dialog cancelled: the range still reaches the Main window.
    ui.dialogs.script = [&](ui::DialogTemplate, ui::DialogController& c, ui::Ui& u) {
        pick(dynamic_cast<GemdosBrowser&>(c), u, 0);
        c.command(u, ids::partitions_label, 0);
    };
    // No file choice is queued, so the save dialog counts as cancelled. The start and count fields
    // must be filled all the same, and the line count blanked.
    main.file_transfer(ui.ui);
    EXPECT_EQ("64", ui.window.text(main_ids::start_sector));
    EXPECT_EQ("100", ui.window.text(main_ids::sector_count));
    EXPECT_EQ(" ", ui.window.text(main_ids::line_count));

    // The script set above stays in place, so each pass picks the partition and clicks the label
    // again; only the swap box and the queued file name are new.
    for (bool swap : {false, true}) {
        ui.window.set_checked(main_ids::swap, swap);
        ui.prompts.file_choices.push_back({out});
        main.file_transfer(ui.ui);
        // Sectors 64 to 163, bytes 32768 to 83967 of the image. The swap is applied to the
        // expected bytes only in the second pass, which also has to replace the file left by the
        // first.
        std::vector<std::uint8_t> expected(disk.begin() + partition_start * 512,
                                           disk.begin() + (partition_start + 100) * 512);
        if (swap) image::swap_words_in_place(expected.data(), expected.size());
        EXPECT_EQ(expected, test::read_file(out)) << swap;
    }
    EXPECT_TRUE(ui.prompts.messages.empty());
}

}  // namespace
}  // namespace retrodisk::app
