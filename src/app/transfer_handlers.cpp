// Read from sel'd, Write to sel'd and Create img.: the Main window's side of the
// transfers between drives and image files, and of the image-file tools.
#include "app/main_window.h"
#include "app/main_window_fields.h"
#include "app/main_window_ids.h"
#include "image/drive_to_image.h"
#include "image/image_to_medium.h"
#include "image/image_tools.h"
#include "image/transfer_options.h"
#include "image/medium_texts.h"
#include "image/transfer_checks.h"
#include "image/transfer_texts.h"

namespace retrodisk::app {
namespace {

using image::TransferKind;

const ui::FileFilter all_files{"All Files (*.*)", "*.*"};
const ui::FileFilter img_files{"Img Files (*.img;*.raw)", "*.img;*.raw"};
const ui::FileFilter hdf_files{"Hdf Files (*.hdf)", "*.hdf"};
// Images kept compressed: read into (by the chosen name's ending) and written from.
const ui::FileFilter compressed_saved{"Compressed Images (*.gz;*.xz;*.zst)", "*.gz;*.xz;*.zst"};
// Offers more endings than the save filter: .bz2 and .zip appear only when an image is opened to
// be written to a medium.
const ui::FileFilter compressed_opened{"Compressed Images (*.gz;*.xz;*.zst;*.bz2;*.zip)", "*.gz;*.xz;*.zst;*.bz2;*.zip"};

// The window's activity, with the rate and time left of a transfer shown on the
// status line behind the running text.
class StatusLineActivity final : public ui::Activity {
public:
    // Passes everything except progress_text straight on to the window's activity. It keeps a
    // reference to ui, so it must not outlive the handler that creates it.
    StatusLineActivity(ui::Ui& ui, std::string running) : ui_(ui), running_(std::move(running)) {}
    void progress_reset() override { ui_.activity.progress_reset(); }
    void progress_step() override { ui_.activity.progress_step(); }
    bool abort_requested() override { return ui_.activity.abort_requested(); }
    void wait_cursor() override { ui_.activity.wait_cursor(); }
    void arrow_cursor() override { ui_.activity.arrow_cursor(); }
    void progress_text(const std::string& text) override {
        // The line is built from running_ each time instead of being appended to the text on show,
        // so new figures replace the old ones.
        ui_.window.set_text(main_ids::status, running_ + "  " + text);
        ui_.window.repaint();
    }

private:
    ui::Ui& ui_;
    std::string running_;
};

// Puts the specific filter first and "All Files" last. Callers that add a compressed filter rely
// on "All Files" being the last entry.
ui::FileDialog file_dialog(ui::FileDialog::Kind kind, const ui::FileFilter& filter, const char* extension) {
    ui::FileDialog dialog;
    dialog.kind = kind;
    dialog.filters = {filter, all_files};
    dialog.default_extension = extension;
    return dialog;
}

// The image file of a drive transfer: RAW as .img, HDF and HDF 256 as .hdf.
ui::FileDialog image_dialog(ui::FileDialog::Kind kind, std::int32_t format) {
    return format == image::raw ? file_dialog(kind, img_files, "img") : file_dialog(kind, hdf_files, "hdf");
}

// Shows the running line once both files are open.
image::TransferStarted show_running(ui::Ui& ui, TransferKind kind, bool to_drive) {
    // The returned callback captures ui by reference, so it may be called only while the handler
    // that asked for it is still running.
    return [&ui, kind, to_drive] {
        ui.window.set_text(main_ids::status, image::running_text(kind, to_drive));
        ui.window.repaint();
    };
}

// Message boxes and the final status line of a finished (or failed) transfer.
void report(ui::Ui& ui, TransferKind kind, const image::TransferResult& result, bool to_drive,
            std::uint64_t left_out = 0) {
    // A transfer that never ran leaves the status line alone; its messages are still shown below.
    if (result.ran())
        ui.window.set_text(main_ids::status, image::status_text(kind, result, to_drive) +
                                                 (left_out > 0 ? image::left_out_text(left_out) : ""));
    for (const auto& message : image::result_messages(kind, result)) ui.prompts.message_box(message);
    // Done on every path, so a failed transfer doesn't leave the wait cursor behind.
    ui.activity.arrow_cursor();
}

// Reads the selected drive into an image file. The buttons are read before the dialog opens
// because the format decides its filter and extension, so a cancelled dialog still leaves
// image_format and swap_bytes updated.
void read_drive(ui::Ui& ui, image::ProgramState& state) {
    read_format_buttons(ui.window, state);
    state.swap_bytes = ui.window.checked(main_ids::swap);
    ui::FileDialog dialog = image_dialog(ui::FileDialog::Kind::save, state.image_format);
    // Inserting before the last entry keeps "All Files" at the end: for a RAW image the order is
    // Img, Compressed, All Files.
    dialog.filters.insert(dialog.filters.end() - 1, compressed_saved);
    dialog.confirm_replace = true;
    auto path = ui.prompts.choose_file(dialog);
    if (!path) return;
    ui.window.repaint();
    // This function also runs when nothing is selected, since its caller singles out only image
    // files. The path is then empty.
    const std::string drive = state.drive_selected() ? image::selected_medium_path(state) : std::string();
    image::TransferOptions options;
    options.rescue = ui.window.checked(main_ids::rescue);
    StatusLineActivity activity(ui, image::running_text(TransferKind::read, true));
    auto result = image::read_drive_to_image(state, drive, *path, activity,
                                             show_running(ui, TransferKind::read, true), options);
    report(ui, TransferKind::read, result, true);
}

// Conversion RAW <-> HDF, or with SWAP L/H a byte-swapped copy, of the selected
// image file. Its own header decides its format: the buttons must agree with it,
// and a swapped copy of an HDF image keeps the header as it is.
void image_tools(ui::Ui& ui, image::ProgramState& state) {
    read_format_buttons(ui.window, state);
    // The format is taken from the file itself and then compared with the buttons. Past the
    // refusal below, image_format can be used as the format of the source.
    const image::ImageFileFormat found = image::read_image_format(state.medium_path);
    if (!found.opened) {
        ui.prompts.message_box(image::with_reason(image::file_open_failed_message(), found.reason));
        return;
    }
    if (auto refusal = image::format_refusal(state.medium_path, found.format, state.image_format)) {
        ui.prompts.message_box(*refusal);
        return;
    }
    // The data of an HDF image starts behind its header, so the position found in this file goes
    // into the state that the conversion or swap receives. A RAW image leaves header_offset
    // unchanged.
    if (found.format != image::raw) state.header_offset = static_cast<std::int32_t>(found.data_offset);
    // Set from the checkbox by on_read_from_selected just before this call. It chooses the dialog,
    // the operation and the wording of the report alike.
    const bool swap = state.swap_bytes;
    ui::FileDialog dialog;
    // A swapped copy keeps the format of its source, while a conversion goes to the other one: RAW
    // is saved as .hdf, and either HDF format as .img.
    if (swap && state.image_format != image::raw) dialog = file_dialog(ui::FileDialog::Kind::save, hdf_files, "hdf");
    else if (swap) dialog = file_dialog(ui::FileDialog::Kind::save, {"IMG Files (*.IMG;*.RAW)", "*.img;*.raw"}, "img");
    else if (state.image_format == image::raw) dialog = file_dialog(ui::FileDialog::Kind::save, hdf_files, "hdf");
    else dialog = file_dialog(ui::FileDialog::Kind::save, img_files, "img");
    dialog.must_exist = true;
    auto path = ui.prompts.choose_file(dialog);
    if (!path) return;
    const TransferKind kind = swap ? TransferKind::swap : TransferKind::convert;
    auto started = show_running(ui, kind, false);
    auto result = swap ? image::swap_image(state, *path, ui.activity, started)
                       : image::convert_image(state, *path, ui.activity, started);
    report(ui, kind, result, false);
}

}  // namespace

// Brings the edits and the swap box into the state first, since both branches work from it. A
// selected image file goes to the conversion tools; anything else is treated as a drive to be
// read.
void on_read_from_selected(ui::Ui& ui, image::ProgramState& state) {
    state.swap_bytes = ui.window.checked(main_ids::swap);
    read_geometry(ui.window, state);
    read_range(ui.window, state);
    // Shows the number as parsed, so the user sees what was understood: "12abc" appears as 12.
    ui.window.set_text(main_ids::line_count, "Sector count: " + std::to_string(state.medium_sectors));
    if (state.drive_number == image::image_file) image_tools(ui, state);
    else read_drive(ui, state);
}

// Writes an image file to the selected drive or image. Everything that can stop the job comes
// before the transfer: opening the file, comparing its format, the refusal and then the questions.
// Each of these returns without starting the write.
void on_write_to_selected(ui::Ui& ui, image::ProgramState& state) {
    read_range(ui.window, state);
    ui.window.set_text(main_ids::line_count, "Sector count: " + std::to_string(state.medium_sectors));
    // Must come before the dialog is built, as the format decides which files it offers.
    read_format_buttons(ui.window, state);
    state.swap_bytes = ui.window.checked(main_ids::swap);
    ui::FileDialog dialog = image_dialog(ui::FileDialog::Kind::open, state.image_format);
    dialog.filters.insert(dialog.filters.end() - 1, compressed_opened);
    dialog.must_exist = true;
    auto path = ui.prompts.choose_file(dialog);
    if (!path) return;
    // The image's own header decides its format; the buttons must agree with it.
    const image::ImageFileFormat found = image::read_image_format(*path);
    if (!found.opened) {
        ui.prompts.message_box(image::with_reason(image::file_open_failed_message(), found.reason));
        return;
    }
    if (auto refusal = image::format_refusal(*path, found.format, state.image_format)) {
        ui.prompts.message_box(*refusal);
        return;
    }
    // Computed once and used for both the plan and the sector count stored below, so the questions
    // asked and the write that follows refer to the same range.
    const std::uint64_t range = image::target_range(state);
    const image::WritePlan plan = image::plan_write(found, state.image_format, range);
    const image::WriteChecks checks = image::write_checks(state, *path, found, plan);
    // A refusal is final, so it is shown before any question is asked.
    if (checks.refusal) {
        ui.prompts.message_box(*checks.refusal);
        return;
    }
    for (const auto& question : checks.questions) {
        // Every question must be answered with OK; any other answer ends the handler, and the
        // remaining questions aren't asked.
        if (ui.prompts.message_box(question) != ui::Answer::ok) return;
    }
    // Stored only after all questions are accepted, because the write takes its range from the
    // state. Until then medium_sectors holds the count typed in the edit.
    state.medium_sectors = static_cast<std::uint32_t>(range);
    const bool to_drive = state.drive_selected();
    image::TransferOptions options;
    options.verify = ui.window.checked(main_ids::verify);
    StatusLineActivity activity(ui, image::running_text(TransferKind::write, to_drive));
    auto result = image::write_image_to_medium(state, *path, activity,
                                               show_running(ui, TransferKind::write, to_drive), options);
    // Sectors left out are mentioned only if all planned ones were written. If the plan was 1000
    // and the transfer stopped at 400, 0 is passed and the status line says nothing of them.
    report(ui, TransferKind::write, result, to_drive, result.sectors_done == plan.written ? plan.left_out : 0);
    if (plan.tail_bytes > 0) ui.prompts.message_box({image::tail_bytes_text(plan.tail_bytes), "Note",
                                                     ui::Icon::information, ui::Buttons::ok});
}

// Creates an image file with the geometry in the edits. The edits are read after the dialog, so
// cancelling it leaves the geometry in the state unchanged, though the format has already been
// taken from the buttons.
void on_create_image(ui::Ui& ui, image::ProgramState& state) {
    read_format_buttons(ui.window, state);
    ui::FileDialog dialog = state.image_format == image::raw
                                ? file_dialog(ui::FileDialog::Kind::save, {"Raw Files (*.raw)", "*.raw"}, "raw")
                                : file_dialog(ui::FileDialog::Kind::save, hdf_files, "hdf");
    dialog.confirm_replace = true;
    auto path = ui.prompts.choose_file(dialog);
    if (!path) return;
    read_geometry(ui.window, state);
    // Stops before the image is created if the geometry comes to no sectors, as it does when the
    // edits are empty.
    if (state.geometry().sector_count() == 0) {
        ui.prompts.message_box(image::empty_target_message());
        return;
    }
    // Compares the space needed with the space free before creation starts, and the message gives
    // both figures.
    if (const image::Room room = image::room_for_image(state, *path); !room.fits) {
        ui.prompts.message_box(image::no_room_message(*path, room.needed, room.free));
        return;
    }
    auto result = image::create_image(state, *path, ui.activity, show_running(ui, TransferKind::create, false));
    report(ui, TransferKind::create, result, false);
}

}  // namespace retrodisk::app
