/*
 * Routes the dialog's events to the partition functions or to the file side, which share one
 * session. Choosing a partition row stores it in the session and has the file side open it. File
 * commands, drops and drags are passed on only while the session holds a medium. Cancel and close
 * release that medium, and the handoff left in the session goes back to the caller.
 */
#include "app/gemdos_browser.h"

#include "app/dragged_files.h"
#include "app/gemdos_browser_ids.h"
#include "app/gemdos_partition_side.h"
#include "app/main_window.h"

namespace retrodisk::app {

namespace ids = gemdos_ids;

bool GemdosBrowser::open(ui::Ui& ui) { return open_browser_handle(ui, session_); }

void GemdosBrowser::init(ui::Ui& ui) {
    // run_gemdos_browser opens the handle beforehand, so this opens one only if the session has
    // none; if that fails, no partitions are listed.
    if (!session_.disk.medium && !open(ui)) return;
    list_root_partitions(ui, session_);
}

void GemdosBrowser::choose_partition(ui::Ui& ui, int row) {
    // A row without a partition leaves the earlier selection and the file side untouched.
    if (!session_.disk.has_partition(row)) return;
    session_.selected_partition = row;
    file_side_.open_partition(ui, session_);
}

bool GemdosBrowser::command(ui::Ui& ui, int id, int code) {
    switch (id) {
        case ids::cancel:
        case ids::close:
            session_.disk.medium.reset();
            return true;
        case ids::partition_list:
            if (code == 1) choose_partition(ui, ui.window.list_caret(ids::partition_list));
            return false;
        case ids::partitions_label:
            extract_selected_partition(ui, session_);
            return false;
        case ids::seek:
            seek_lost_partitions(ui, session_);
            return false;
        case ids::write_pt:
            write_table_from_scan(ui, session_);
            return false;
        case ids::pt_from_file:
            restore_table_from_file(ui, session_);
            return false;
        default:
            break;
    }
    if (session_.disk.medium && file_side_.handles(id)) file_side_.command(ui, session_, id, code);
    return false;
}

bool GemdosBrowser::takes_files(int id) const { return id == ids::file_list; }

void GemdosBrowser::files_dropped(ui::Ui& ui, int, const std::vector<std::string>& paths) {
    if (session_.disk.medium) file_side_.add_paths(ui, paths);
}

std::vector<std::string> GemdosBrowser::files_dragged(ui::Ui& ui, int, const std::string& folder) {
    // The folder is read only once extraction has returned true.
    if (!session_.disk.medium || !file_side_.extract_selection_into(ui, folder)) return {};
    return folder_contents(folder);
}

PartitionHandoff run_gemdos_browser(ui::Ui& ui, image::ProgramState& state) {
    GemdosBrowser browser(state);
    if (!browser.open(ui)) return {};
    ui.dialogs.run_modal(ui::DialogTemplate::gemdos_browser, browser);
    return browser.session().handoff;
}

}  // namespace retrodisk::app
