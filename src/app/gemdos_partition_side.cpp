/*
 * Carries out the operations on partitions and on sector 0 for the browser dialog. They share the
 * session: open_browser_handle puts the disk into it, list_root_partitions fills its partition
 * list, and the others read or replace that list. Operations that write to the medium obtain write
 * access just before writing, after the user has chosen a file. When a table has been written, the
 * new medium type is copied back to the program state and the partition list is shown again.
 */
#include "app/gemdos_partition_side.h"

#include <string>
#include <vector>

#include "app/gemdos_browser_ids.h"
#include "gemdos/gemdos_texts.h"
#include "image/medium_texts.h"
#include "image/write_access.h"

namespace retrodisk::app {
namespace {

namespace ids = gemdos_ids;

ui::FileDialog image_file_dialog(ui::FileDialog::Kind kind) {
    ui::FileDialog dialog;
    dialog.kind = kind;
    dialog.filters = {{"Img Files (*.img;*.raw)", "*.img;*.raw"}, {"All Files (*.*)", "*.*"}};
    dialog.default_extension = "img";
    // An image to open has to exist, while one to save may be new and asks before replacing a
    // file.
    dialog.must_exist = kind != ui::FileDialog::Kind::save;
    dialog.confirm_replace = kind == ui::FileDialog::Kind::save;
    return dialog;
}

// Adds the rows in the order of disk.partitions, so that a row number in the list can serve as
// selected_partition.
void show_partitions(ui::Window& w, const gemdos::Disk& disk) {
    w.list_reset(ids::partition_list);
    for (const auto& row : disk.partitions) w.list_add(ids::partition_list, gemdos::partition_row_text(row));
}

}  // namespace

bool open_browser_handle(ui::Ui& ui, GemdosBrowserSession& session) {
    std::optional<gemdos::Disk> disk = gemdos::open_disk(session.state);
    if (disk) {
        // The session's disk is replaced only on success; after a failure it is what it was
        // before.
        session.disk = std::move(*disk);
        return true;
    }
    ui.prompts.message_box(image::access_denied_message());
    return false;
}

bool obtain_write_access(ui::Ui& ui, GemdosBrowserSession& session) {
    // Dereferences the medium, so open_browser_handle must have succeeded first.
    return image::obtain_write_access(session.state, *session.disk.medium, ui.prompts);
}

void list_root_partitions(ui::Ui& ui, GemdosBrowserSession& session) {
    // The old row number would point into a list that is about to change; -1 stands for no
    // selection.
    session.selected_partition = -1;
    const bool read = gemdos::read_partition_list(session.disk);
    show_partitions(ui.window, session.disk);
    if (!read) ui.prompts.message_box(gemdos::sector_unread_message(0));
}

// Borrows the directory list and the path line for its output. The file side notices that the rows
// are not its own and ignores selections among them until it lists a directory again.
gemdos::SeekOutcome seek_lost_partitions(ui::Ui& ui, GemdosBrowserSession& session) {
    auto& w = ui.window;
    w.list_reset(ids::file_list);
    ui.activity.wait_cursor();
    gemdos::SeekWatch watch;
    // The callbacks hold references to the Ui and its window, which is enough because the watch
    // ends with this function.
    watch.stop_requested = [&ui] { return ui.activity.abort_requested(); };
    // The path line shows the marks as a growing row of ":".
    watch.progress = [&w](std::size_t marks) { w.set_text(ids::path_line, std::string(marks, ':')); };
    watch.found = [&w](const gemdos::SeekResult& found) {
        w.list_add(ids::file_list, gemdos::seek_row_text(found));
        w.repaint();
    };
    gemdos::SeekOutcome outcome = gemdos::seek(session.disk, session.state.medium_sectors, watch);
    ui.activity.arrow_cursor();
    if (outcome.read_failed) ui.prompts.message_box(gemdos::sector_unread_message(outcome.failed_sector));
    return outcome;
}

ActionResult write_table_from_scan(ui::Ui& ui, GemdosBrowserSession& session) {
    // Sector 0 is written: asked first, as the command line asks.
    if (ui.prompts.message_box(gemdos::sector0_write_question("Write PT")) != ui::Answer::ok)
        return ActionResult::cancelled;
    auto path = ui.prompts.choose_file(image_file_dialog(ui::FileDialog::Kind::save));
    if (!path) return ActionResult::cancelled;
    if (!obtain_write_access(ui, session)) return ActionResult::failed;
    const gemdos::TableWrite outcome = gemdos::write_table(session.disk, *path);
    if (auto message = gemdos::table_write_message(outcome)) {
        ui.prompts.message_box(*message);
        return ActionResult::failed;
    }
    // This outcome can come without a message, so it needs its own test; otherwise it would fall
    // through and be reported as done.
    if (outcome == gemdos::TableWrite::backup_unopened) return ActionResult::failed;  // nothing written to the medium
    // The Main window chooses the browser by this type, so it must follow the table now on the
    // medium.
    session.state.medium_type = session.disk.medium_type;
    show_partitions(ui.window, session.disk);
    return ActionResult::done;
}

ActionResult restore_table_from_file(ui::Ui& ui, GemdosBrowserSession& session) {
    auto path = ui.prompts.choose_file(image_file_dialog(ui::FileDialog::Kind::open));
    if (!path) return ActionResult::cancelled;
    const gemdos::SavedSectorCheck check = gemdos::check_saved_sector(*path);
    // A status of written from the check means that the saved sector may be restored. A file that
    // fails the check never asks for write access and goes straight to its message.
    if (check.status == gemdos::TableRestore::written && !obtain_write_access(ui, session)) return ActionResult::failed;
    const gemdos::TableRestore outcome =
        check.status == gemdos::TableRestore::written ? gemdos::restore_table(session.disk, *path) : check.status;
    if (auto message = gemdos::table_restore_message(outcome, *path, check)) {
        ui.prompts.message_box(*message);
        return ActionResult::failed;
    }
    session.state.medium_type = session.disk.medium_type;
    // Restoring can change the byte order found on the medium as well as its type, so both go back
    // to the program state.
    session.state.medium_swapped = session.disk.medium_swapped;
    show_partitions(ui.window, session.disk);
    return ActionResult::done;
}

ActionResult extract_selected_partition(ui::Ui& ui, GemdosBrowserSession& session) {
    // Also catches the -1 of no selection, which would otherwise become a huge index in the cast
    // below.
    if (!session.disk.has_partition(session.selected_partition)) return ActionResult::cancelled;
    const gemdos::Partition partition =
        session.disk.partitions[static_cast<std::size_t>(session.selected_partition)].partition;
    // Set before the file dialog, so the range reaches the Main window even when the user cancels
    // the copy. With a first sector of 2048 and a count of 4096 these two numbers are handed over.
    session.handoff = {true, static_cast<std::uint32_t>(partition.first_sector), partition.sector_count};
    auto path = ui.prompts.choose_file(image_file_dialog(ui::FileDialog::Kind::save));
    if (!path) return ActionResult::cancelled;
    ui.window.repaint();
    ui.activity.wait_cursor();
    const gemdos::PartitionCopy copy =
        gemdos::extract_partition_file(session.disk, session.selected_partition, *path, session.state.swap_bytes);
    ui.activity.arrow_cursor();
    if (copy.status == gemdos::PartitionCopy::Status::done) return ActionResult::done;
    if (copy.status == gemdos::PartitionCopy::Status::no_partition) return ActionResult::cancelled;
    if (auto message = gemdos::partition_copy_message(copy)) ui.prompts.message_box(*message);
    return ActionResult::failed;
}

}  // namespace retrodisk::app
