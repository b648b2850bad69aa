/*
 * Answers the controls of the Main window and keeps its fields in step with the program state. A
 * drive or an image file is selected first, which recognizes the medium and fills in geometry,
 * sector count and format. Most commands then read the fields back into state_, work on it, and
 * show the result again. The browsers, the initializer and the read, write and create handlers all
 * receive that same state. A browser can also return a sector range, which file_transfer puts into
 * the fields for a later operation.
 */
#include "app/main_window.h"

#include <chrono>
#include <thread>

#include "app/main_window_fields.h"
#include "app/main_window_ids.h"
#include "image/drive_list.h"
#include "image/image_file_storage.h"
#include "image/medium_texts.h"
#include "image/recognition.h"
#include "image/transfer_checks.h"

namespace retrodisk::app {

using namespace main_ids;

namespace {

// Shows the pressed picture of a button while a handler runs.
class Pressed {
public:
    // The picture is released in the destructor, so each early return of a handler restores the
    // button without code of its own.
    Pressed(ui::Window& window, int id) : window_(window), id_(id) { window_.set_pressed(id_, true); }
    ~Pressed() { window_.set_pressed(id_, false); }
    // A copy would release the button when it was destroyed, while the handler was still running.
    Pressed(const Pressed&) = delete;
    Pressed& operator=(const Pressed&) = delete;

private:
    ui::Window& window_;
    int id_;
};

}  // namespace

void MainWindow::init(ui::Ui& ui) {
    auto& w = ui.window;
    w.set_text(sectors_per_track, "1");
    w.set_text(heads, "2");
    w.set_text(cylinders, "3");
    w.set_text(start_sector, "0");
    fill_drive_list(ui);
    ui.activity.progress_reset();
    w.set_checked(format_raw, true);
    w.set_checked(verify, true);  // every write is read back unless the user says not to
}

// Only appends rows; a caller that fills the list again has to reset it first, as refresh does.
void MainWindow::fill_drive_list(ui::Ui& ui) {
    for (const auto& row : image::list_drives(state_)) ui.window.list_add(drive_list, row);
}

// Several ids share their name with a member function, such as refresh, init and file_transfer.
// Inside the class the member is found first, so these labels need main_ids:: in front.
bool MainWindow::command(ui::Ui& ui, int id, int code) {
    switch (id) {
        case main_ids::quit:
        case main_ids::cancel: return true;
        case main_ids::help: ui.dialogs.open_url("help/help.htm"); break;
        case main_ids::homesite: ui.dialogs.open_url(RETRODISK_HOMESITE); break;
        case main_ids::refresh: refresh(ui); break;
        case main_ids::drive_list:
            // Code 1 is a changed selection in a list box; other notifications of the drive list
            // are ignored.
            if (code == 1) select_drive_row(ui);
            break;
        case main_ids::open_image: open_image_file(ui); break;
        case main_ids::read: {
            Pressed p(ui.window, main_ids::read);
            on_read_from_selected(ui, state_);
            break;
        }
        case main_ids::write: {
            Pressed p(ui.window, main_ids::write);
            on_write_to_selected(ui, state_);
            break;
        }
        case main_ids::create_image: on_create_image(ui, state_); break;
        case main_ids::size_chs: this->size_chs(ui); break;
        case main_ids::lba: lba_geometry(ui); break;
        case main_ids::init: init_pelmor(ui); break;
        case main_ids::file_transfer: this->file_transfer(ui); break;
        default: break;
    }
    return false;
}

void MainWindow::refresh(ui::Ui& ui) {
    Pressed p(ui.window, main_ids::refresh);
    ui.window.list_reset(drive_list);
    fill_drive_list(ui);
    for (int id : {line_selected, line_holds, line_count, line_name}) ui.window.set_text(id, " ");
    // The rows were rebuilt and the lines cleared, so the earlier selection must not remain the
    // target of a later command.
    state_.drive_number = image::no_medium;
    ui.window.repaint();
    // The pressed picture lasts until p is destroyed on return, so this wait keeps it visible even
    // when listing the drives is quick.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void MainWindow::select_drive_row(ui::Ui& ui) {
    auto& w = ui.window;
    std::string row = w.list_text(drive_list, w.list_caret(drive_list));
    // The drive number is the first character of the row, so only 0 to 9 can be selected. A row
    // starting with 3 gives drive 3; an empty row or one starting with a letter changes nothing.
    if (row.empty() || row[0] < '0' || row[0] > '9') return;
    int d = row[0] - '0';
    w.set_text(line_selected, std::string("Drive ") + row[0] + " selected");
    w.set_text(line_holds, " ");
    std::array<std::uint8_t, 512> sector0{};
    // Must come before the lines below: the product id, the sector count and the recognition all
    // depend on what selecting the drive puts into state_ and sector0.
    image::select_drive(state_, d, sector0);
    w.set_text(line_count, " ");
    w.set_text(line_name, state_.drive_product_id[static_cast<std::size_t>(d)]);
    w.set_text(sector_count, std::to_string(state_.medium_sectors));
    w.set_text(start_sector, "0");
    image::Recognition r = image::recognize_drive_sector(state_, sector0.data());
    // Shown after the recognition, which works on the same state and may have changed the
    // geometry.
    show_geometry(w, state_);
    w.set_text(line_holds, r.holds);
    apply_format_buttons(w, r.buttons);
}

void MainWindow::open_image_file(ui::Ui& ui) {
    Pressed p(ui.window, open_image);
    // The format buttons decide only which file filter the dialog offers. The format used for the
    // image is taken from the file itself in open_image_path.
    read_format_buttons(ui.window, state_);
    ui::FileDialog dialog;
    dialog.kind = ui::FileDialog::Kind::open;
    dialog.must_exist = true;
    if (state_.image_format == image::raw) {
        dialog.filters = {{"Img Files (*.img;*.raw)", "*.img;*.raw"}, {"All Files (*.*)", "*.*"}};
        dialog.default_extension = "img";
    } else {
        dialog.filters = {{"Hdf Files (*.hdf)", "*.hdf"}, {"All Files (*.*)", "*.*"}};
        dialog.default_extension = "hdf";
    }
    auto path = ui.prompts.choose_file(dialog);
    if (!path) return;
    open_image_path(ui, *path);
}

void MainWindow::files_dropped(ui::Ui& ui, int, const std::vector<std::string>& paths) {
    // One image at a time: the first of several files dropped together.
    if (paths.empty()) return;
    Pressed p(ui.window, open_image);
    open_image_path(ui, paths.front());
}

// Shared by the dialog and by dropped files. The drive selection and the lines about the medium
// change only after the image has been opened.
void MainWindow::open_image_path(ui::Ui& ui, const std::string& path) {
    auto& w = ui.window;
    read_format_buttons(w, state_);
    // The image's own header decides its format, as the command line reads it:
    // an HDF image taken as RAW would show its header as sector 0 and shift
    // every sector a write puts on a card.
    const image::ImageFileFormat found = image::read_image_format(path);
    if (!found.opened) {
        ui.prompts.message_box(image::with_reason(image::file_open_failed_message(), found.reason));
        return;
    }
    // The format has to be in the state before open_image_file is called, since that call gets
    // only the state and the path.
    state_.image_format = found.format;
    apply_format_buttons(w, {found.format == image::raw, found.format == image::hdf,
                             found.format == image::hdf256});
    image::ImageOpen opened = image::open_image_file(state_, path);
    if (!opened.opened) {
        ui.prompts.message_box(image::file_open_failed_message());
        return;
    }
    w.set_text(line_selected, "File selected");
    show_geometry(w, state_);
    w.set_text(sector_count, std::to_string(state_.medium_sectors));
    w.set_text(line_name, " ");
    w.set_text(start_sector, "0");
    w.set_text(line_holds, opened.recognition.holds);
    apply_format_buttons(w, opened.recognition.buttons);
    // Takes the mark off the drive list, because the selected medium is now a file and no longer a
    // drive.
    w.list_set_current(drive_list, -1);
    w.set_text(line_count, "Sector count: " + std::to_string(state_.medium_sectors));
    w.set_text(line_name, opened.path_tail);
}

void MainWindow::size_chs(ui::Ui& ui) {
    read_geometry(ui.window, state_);
    // The count becomes the product of the three geometry fields: the starting values 1, 2 and 3
    // give 6 sectors. It replaces the count found when the medium was selected.
    state_.medium_sectors = state_.geometry().sector_count32();
    ui.window.set_text(line_count, "Sec. count set: " + std::to_string(state_.medium_sectors));
    ui.window.set_text(sector_count, std::to_string(state_.medium_sectors));
    state_.start_sector = 0;
    ui.window.set_text(start_sector, "0");
}

void MainWindow::lba_geometry(ui::Ui& ui) {
    read_geometry(ui.window, state_);
    state_.medium_sectors = state_.geometry().sector_count32();
    // Recomputes the cylinders for 32 sectors and 8 heads, 256 sectors to a cylinder, from the
    // count the old geometry gave. For example, 1024000 sectors become 4000 cylinders.
    image::Geometry lba{32, 8, 0};
    lba.cylinders = lba.cylinders_of(state_.medium_sectors);
    state_.set_geometry(lba);
    show_geometry(ui.window, state_);
}

// The browsers and the initializer need random access: a compressed image is
// refused with the command that decompresses it.
bool MainWindow::refuse_compressed(ui::Ui& ui) {
    if (state_.drive_number != image::image_file) return false;
    // No text means that the image needs no decompression and the command may go on.
    auto text = image::decompress_first_text(state_.medium_path);
    if (!text) return false;
    ui.prompts.message_box({*text, "Error", ui::Icon::error, ui::Buttons::ok});
    return true;
}

void MainWindow::init_pelmor(ui::Ui& ui) {
    if (refuse_compressed(ui)) return;
    read_format_buttons(ui.window, state_);
    read_geometry(ui.window, state_);
    run_pelmor_initializer(ui, state_);
    // The initializer works on the shared state, so the fields are shown again in case it changed
    // the geometry.
    show_geometry(ui.window, state_);
}

void MainWindow::file_transfer(ui::Ui& ui) {
    auto& w = ui.window;
    Pressed p(w, main_ids::file_transfer);
    // Checked before any field is read, so a refused image leaves the state as it was.
    if (refuse_compressed(ui)) return;
    read_geometry(w, state_);
    state_.swap_bytes = w.checked(swap);
    if (!image::large_drive_confirmed(state_, ui.prompts)) return;
    // Cleared before the browser runs, so that a true value afterwards can only come from this
    // run.
    state_.geometry_guessed = false;
    read_format_buttons(w, state_);
    PartitionHandoff handoff;
    if (state_.medium_type == image::medium_pelmor) {
        handoff = run_pelmor_browser(ui, state_, pelmor_keep_);
        if (state_.geometry_guessed) {
            // The cylinders are worked out from the medium's sector count and the guessed
            // geometry, so that the three fields fit the size of the medium.
            state_.cylinders = state_.geometry().cylinders_of(state_.medium_sectors);
            show_geometry(w, state_);
        }
    } else {
        handoff = run_gemdos_browser(ui, state_);
    }
    // Without a range handed back, the fields keep what the user had in them. With one, the start
    // goes into the state and its field, while the count is written to its field only.
    if (handoff.set) {
        w.set_text(line_count, " ");
        state_.start_sector = handoff.first_sector;
        w.set_text(start_sector, std::to_string(handoff.first_sector));
        w.set_text(sector_count, std::to_string(handoff.sector_count));
    }
}

}  // namespace retrodisk::app
