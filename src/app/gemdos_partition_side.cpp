#include "app/gemdos_partition_side.h"

#include <string>
#include <vector>

#include "app/gemdos_browser_ids.h"
#include "gemdos/browser_medium.h"
#include "gemdos/partition_extract.h"
#include "gemdos/partition_repair.h"
#include "gemdos/partition_table.h"
#include "image/storage.h"

namespace retrodisk::app {
namespace {

namespace ids = gemdos_ids;

void show_error(ui::Ui& ui, const std::string& text) {
    ui.prompts.message_box({text, "Error", ui::Icon::warning, ui::Buttons::ok});
}

std::string read_error_text(std::uint64_t sector) { return "Read error at sector " + std::to_string(sector); }

ui::FileDialog image_file_dialog(ui::FileDialog::Kind kind) {
    ui::FileDialog dialog;
    dialog.kind = kind;
    dialog.filters = {{"Img Files (*.img;*.raw)", "*.img;*.raw"}, {"All Files (*.*)", "*.*"}};
    dialog.default_extension = "img";
    dialog.must_exist = kind != ui::FileDialog::Kind::save;
    dialog.confirm_replace = kind == ui::FileDialog::Kind::save;
    return dialog;
}

void show_partitions(ui::Window& w, GemdosBrowserSession& session, bool atari_only) {
    gemdos::ListingInput input{session.state.medium_type, session.state.medium_swapped, atari_only};
    auto listed = gemdos::list_partitions(session.root_sector, *session.medium, input);
    w.list_reset(ids::partition_list);
    session.partitions.clear();
    for (const auto& row : listed) {
        session.partitions.push_back(row.partition);
        w.list_add(ids::partition_list, gemdos::partition_row_text(row));
    }
}

}  // namespace

bool open_browser_handle(ui::Ui& ui, GemdosBrowserSession& session) {
    session.medium = gemdos::open_browser_medium(session.state);
    if (session.medium) return true;
    ui.prompts.message_box({"Access to drive denied", "Admin ?", ui::Icon::warning, ui::Buttons::ok});
    return false;
}

void list_root_partitions(ui::Ui& ui, GemdosBrowserSession& session) {
    session.selected_partition = -1;
    session.root_sector = {};
    ui.window.list_reset(ids::partition_list);
    session.partitions.clear();
    if (!gemdos::read_root_sector(*session.medium, session.root_sector)) {
        show_error(ui, read_error_text(0));
        return;
    }
    show_partitions(ui.window, session, false);
}

gemdos::SeekOutcome seek_lost_partitions(ui::Ui& ui, GemdosBrowserSession& session) {
    auto& w = ui.window;
    w.list_reset(ids::file_list);
    session.seek_results = {};
    ui.activity.wait_cursor();
    gemdos::SeekWatch watch;
    watch.stop_requested = [&ui] { return ui.activity.abort_requested(); };
    watch.progress = [&w](const std::string& marks) { w.set_text(ids::path_line, marks); };
    watch.found = [&w](const gemdos::SeekResult& found) {
        w.list_add(ids::file_list, gemdos::seek_row_text(found));
        w.repaint();
    };
    gemdos::SeekOutcome outcome = gemdos::seek_partitions(*session.medium, session.state.medium_sectors, watch);
    session.seek_results = gemdos::seek_results(outcome);
    ui.activity.arrow_cursor();
    if (outcome.read_failed) show_error(ui, read_error_text(outcome.failed_sector));
    return outcome;
}

ActionResult write_table_from_scan(ui::Ui& ui, GemdosBrowserSession& session) {
    auto path = ui.prompts.choose_file(image_file_dialog(ui::FileDialog::Kind::save));
    if (!path) return ActionResult::cancelled;
    // Created empty, then reopened so that what is written can be read back.
    std::unique_ptr<image::Storage> backup = image::create_storage(*path);
    if (backup) backup = image::open_storage(*path, platform::Access::read_write);
    if (!backup) return ActionResult::failed;  // nothing written to the medium
    auto written = gemdos::write_partition_table(*session.medium, session.root_sector, session.state.medium_swapped,
                                                 session.seek_results, *backup);
    backup.reset();
    if (written == gemdos::RootWrite::backup_failed) {
        show_error(ui, "Backup file write failed.");
        return ActionResult::failed;
    }
    if (written == gemdos::RootWrite::write_failed) {
        show_error(ui, "Write of sector 0 failed.");
        return ActionResult::failed;
    }
    session.state.medium_type = image::medium_atari;
    show_partitions(ui.window, session, true);
    return ActionResult::done;
}

ActionResult restore_table_from_file(ui::Ui& ui, GemdosBrowserSession& session) {
    auto path = ui.prompts.choose_file(image_file_dialog(ui::FileDialog::Kind::open));
    if (!path) return ActionResult::cancelled;
    auto file = image::open_storage(*path, platform::Access::read);
    if (!file) {
        show_error(ui, "File open failed.");
        return ActionResult::failed;
    }
    auto restored = gemdos::restore_partition_table(*session.medium, session.root_sector,
                                                    session.state.medium_swapped, *file);
    file.reset();
    if (restored.status == gemdos::RootRestore::Status::file_unread) {
        show_error(ui, "File read failed.");
        return ActionResult::failed;
    }
    if (!restored.written()) {
        show_error(ui, "Write of sector 0 failed.");
        return ActionResult::failed;
    }
    session.state.medium_type = restored.classified.medium_type;
    session.state.medium_swapped = restored.classified.swapped;
    session.medium->set_layout(gemdos::browser_layout(session.state));
    show_partitions(ui.window, session, true);
    return ActionResult::done;
}

ActionResult extract_selected_partition(ui::Ui& ui, GemdosBrowserSession& session) {
    if (session.selected_partition < 0 ||
        static_cast<std::size_t>(session.selected_partition) >= session.partitions.size()) {
        return ActionResult::cancelled;
    }
    const gemdos::Partition partition = session.partitions[static_cast<std::size_t>(session.selected_partition)];
    session.state.partition_handoff = {true, static_cast<std::uint32_t>(partition.first_sector), partition.sector_count};
    auto path = ui.prompts.choose_file(image_file_dialog(ui::FileDialog::Kind::save));
    if (!path) return ActionResult::cancelled;
    auto out = image::create_storage(*path);
    if (!out) {
        show_error(ui, "File open failed.");
        return ActionResult::failed;
    }
    ui.window.repaint();
    ui.activity.wait_cursor();
    auto outcome = gemdos::extract_partition(*session.medium, partition, session.state.swap_bytes, *out);
    out.reset();
    ui.activity.arrow_cursor();
    switch (outcome.status) {
        case gemdos::ExtractOutcome::Status::done: return ActionResult::done;
        case gemdos::ExtractOutcome::Status::read_failed: show_error(ui, read_error_text(outcome.failed_sector)); break;
        case gemdos::ExtractOutcome::Status::write_failed: show_error(ui, "File write failed."); break;
    }
    return ActionResult::failed;
}

}  // namespace retrodisk::app
