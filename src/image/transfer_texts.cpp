/*
 * Builds the wording around a transfer from plain values: it shows nothing itself and only returns
 * strings and message boxes. Before a write, write_checks turns a WritePlan into either one
 * refusal or an ordered list of questions. Afterwards status_text words the counts of a
 * TransferResult, while result_messages turns its error and notes into boxes and adds the system's
 * reason to the first. The remaining functions each word a single refusal, question or remark.
 */
#include "image/transfer_texts.h"

#include "image/medium_texts.h"
#include "image/transfer_constants.h"

namespace retrodisk::image {
namespace {

constexpr std::uint64_t mebibyte = 1048576;

// Both helpers title the box "Error"; only the icon tells a warning from an error.
ui::Message error_box(std::string text) { return {std::move(text), "Error", ui::Icon::error, ui::Buttons::ok}; }
ui::Message warning_box(std::string text) { return {std::move(text), "Error", ui::Icon::warning, ui::Buttons::ok}; }

}  // namespace

std::string running_text(TransferKind kind, bool to_drive) {
    switch (kind) {
        case TransferKind::read: return "Reading from drive... Right click to abort";
        case TransferKind::write:
            return to_drive ? "Writing to drive... Right click to abort " : "Writing to file... Right click to abort ";
        case TransferKind::create: return "Creating image file...";
        case TransferKind::convert: return "File conversion... Right click to abort";
        case TransferKind::swap: return "Swapping L-H... Right click to abort";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return {};
}

std::string status_text(TransferKind kind, const TransferResult& r, bool to_drive) {
    const std::string sectors = std::to_string(r.sectors_done);
    switch (kind) {
        case TransferKind::read: {
            // The threshold looks at the sector bytes alone. Below it the header is counted in:
            // 300 sectors behind a 128-byte header give 153600 + 128 = 153728 bytes. From
            // 134217728 bytes on, the header is left out and the division drops the remainder, so
            // exactly that many bytes read "128 MBytes."
            std::string size = r.bytes_written >= mbytes_report_threshold
                                   ? std::to_string(r.bytes_written / mebibyte) + " MBytes."
                                   : std::to_string(r.bytes_written + r.header_bytes) + " bytes.";
            return sectors + " sectors copied from drive into file of " + size;
        }
        case TransferKind::write: {
            // Unlike the read case, the header is not added to the byte count here.
            std::string size = r.bytes_written >= mbytes_report_threshold
                                   ? std::to_string(r.bytes_written / mebibyte) + " MBytes ("
                                   : std::to_string(r.bytes_written) + " bytes (";
            return size + sectors + (to_drive ? " sectors ) written to drive." : " sectors ) written to file.");
        }
        case TransferKind::create:
            return "Image file of " + std::to_string(r.bytes_written + r.header_bytes) + " bytes created.";
        case TransferKind::convert:
            return sectors + " sectors copied from img. file into file of " +
                   std::to_string((r.bytes_written + r.header_bytes) / mebibyte) + " MB.";
        case TransferKind::swap:
            return sectors + " sectors swapped L-H into file of " + std::to_string(r.bytes_written + r.header_bytes) +
                   " bytes.";
    }
    return {};
}

namespace {

// The messages as the program has always shown them, before the reason is added.
std::vector<ui::Message> described_messages(TransferKind kind, const TransferResult& r) {
    switch (r.error) {
        case TransferError::none: {
            // A transfer without an error can still have something to tell: sectors a rescue read
            // filled with zeros, how to retry them, or an image cut at the medium's end. The notes
            // are independent, so several can appear, in this order.
            std::vector<ui::Message> notes;
            if (!r.bad.empty()) notes.push_back(error_box(unreadable_sectors_text(r.bad)));
            if (!r.rescue_hint.empty()) notes.push_back(warning_box(r.rescue_hint));
            if (r.stopped_at_medium_end)
                notes.push_back(warning_box("The image is larger than the medium: written up to the medium's end."));
            return notes;
        }
        // Both errors show the same text, though only unread_start means the target was left
        // untouched.
        case TransferError::read:
        case TransferError::unread_start:
            return {error_box("Read error at sector " + std::to_string(r.failed_sector))};
        case TransferError::write: return {error_box("Write error at sector " + std::to_string(r.failed_sector))};
        case TransferError::unstored: return {error_box("Write error: the sectors written could not all be stored.")};
        case TransferError::same_file: return {error_box("Source and result are the same file.")};
        case TransferError::verify: return {error_box("Verify error at sector " + std::to_string(r.failed_sector))};
        case TransferError::file_error: return {error_box(r.detail)};
        case TransferError::empty_source: return {error_box("The source is empty: nothing was written.")};
        case TransferError::open_source:
            // The access message must stay first, because result_messages adds the reason to the
            // front box; the second box only says what failed as a consequence.
            if (kind == TransferKind::read) return {access_denied_error_message(), warning_box("Save file failed.")};
            if (kind == TransferKind::write) return {warning_box("Write to drive failed.")};
            return {{"File open error", "???", ui::Icon::error, ui::Buttons::ok}};
        case TransferError::open_target:
            if (kind == TransferKind::read) return {warning_box("Save file failed.")};
            // A refusal the user can act on takes the place of the general access message, never
            // stands beside it.
            if (kind == TransferKind::write)
                return {r.refusal.empty() ? access_denied_error_message() : error_box(r.refusal),
                        warning_box("Write to drive failed.")};
            // A tool without a reason to give ends silently, as it always has.
            if (r.reason.empty()) return {};
            return {error_box("The result file could not be created.")};
    }
    return {};
}

}  // namespace

std::vector<ui::Message> result_messages(TransferKind kind, const TransferResult& r) {
    std::vector<ui::Message> messages = described_messages(kind, r);
    // Only the first box gets the reason, as it names the cause. An empty list stays empty, so a
    // silent ending remains silent even when a reason could be added.
    if (!messages.empty()) messages.front() = with_reason(std::move(messages.front()), r.reason);
    // Added last and apart from the error, so the user learns that the result file is gone
    // whatever boxes came before.
    if (!r.removed_result.empty())
        messages.push_back(warning_box(r.removed_result + " was removed: the copy did not complete."));
    return messages;
}

std::vector<ui::Message> write_questions(const ProgramState& state) {
    std::string caption = state.drive_selected()
                              ? "Write to drive " + std::to_string(state.drive_number)
                              : std::string("Write to selected file!");
    // The general confirmation comes first; the PC disk question follows only when the selected
    // medium looks like one.
    std::vector<ui::Message> questions{{"Are you sure?", caption, ui::Icon::question, ui::Buttons::ok_cancel}};
    if (probably_pc_disk(state))
        questions.push_back(probably_pc_disk_question());
    return questions;
}

WriteChecks write_checks(const ProgramState& state, const std::string& path, const ImageFileFormat& found,
                         const WritePlan& plan) {
    WriteChecks checks;
    // A sector count of 0 proves an empty image only when the size is known; with an unknown size
    // the write goes on to the questions. The image is checked before the range, so when both are
    // empty the refusal names the image. A refusal always leaves the question list empty.
    if (found.size && plan.image_sectors == 0) {
        checks.refusal = empty_image_message(path);
    } else if (plan.range == 0) {
        checks.refusal = empty_target_message();
    } else {
        // An image of 300 sectors on a range of 150 asks with 150 written and 150 left out. This
        // question and the one about an unknown size exclude each other, since they need opposite
        // states of found.size.
        if (found.size && plan.left_out > 0) checks.questions.push_back(image_larger_question(plan.written, plan.left_out));
        if (!found.size) checks.questions.push_back(unknown_size_question());
        for (auto& question : write_questions(state)) checks.questions.push_back(std::move(question));
    }
    return checks;
}

ui::Message unknown_size_question() {
    return {"The size of the image is unknown until it is read: the write stops at the end of the medium.",
            "Size unknown", ui::Icon::question, ui::Buttons::ok_cancel};
}

// Returns string literals, so the pointer stays valid and needs no freeing.
const char* format_text(ImageFormat format) {
    switch (format) {
        case hdf: return "HDF";
        case hdf256: return "HDF 256";
        default: return "RAW";
    }
}

std::optional<ui::Message> format_refusal(const std::string& path, ImageFormat found, ImageFormat chosen) {
    if (found == chosen) return std::nullopt;
    std::string why;
    // The order of the tests matters: once neither side is raw, the two formats must be hdf and
    // hdf256, so found alone decides the sector size named. An HDF 256 file taken as HDF reads
    // "card.hdf stores 256-byte sectors: it is HDF 256, not HDF."
    if (found == raw) why = " has no RS-IDE header";
    else if (chosen == raw) why = " holds an RS-IDE header";
    else why = found == hdf256 ? " stores 256-byte sectors" : " stores 512-byte sectors";
    return ui::Message{path + why + ": it is " + format_text(found) + ", not " + format_text(chosen) + ".",
                       "Wrong format!", ui::Icon::error, ui::Buttons::ok};
}

ui::Message image_larger_question(std::uint64_t written, std::uint64_t left_out) {
    return {"The image is larger than the target range: " + std::to_string(written) + " sectors will be written, " +
                std::to_string(left_out) + " sectors of the image left out.",
            "Image too large!", ui::Icon::warning, ui::Buttons::ok_cancel};
}

std::string left_out_text(std::uint64_t left_out) {
    // The leading space separates this sentence from the status line it is added to.
    std::string text = " ";
    text += std::to_string(left_out);
    text += " sectors of the image were left out.";
    return text;
}

// Ends without a full stop, unlike left_out_text, so the caller supplies the punctuation.
std::string tail_bytes_text(std::uint64_t bytes) {
    return std::to_string(bytes) + " bytes after the last whole sector were left out";
}

ui::Message empty_target_message() { return error_box("The target range holds no sector: nothing was written."); }

ui::Message empty_image_message(const std::string& path) {
    return error_box(path + " holds no whole sector: nothing was written.");
}

ui::Message no_room_message(const std::string& path, std::uint64_t needed, std::uint64_t free) {
    return error_box("The disk is too full for the image: " + std::to_string(needed) + " bytes needed, " +
                     std::to_string(free) + " free for " + path + ".");
}

std::string damaged_stream_text(bool ended_early) {
    return ended_early ? "The image ended early" : "The image failed its check";
}

std::string damaged_image_text(bool ended_early, const std::string& target, std::uint64_t first,
                               std::uint64_t written) {
    std::string text = damaged_stream_text(ended_early) + ": ";
    // Must return before the range is worked out: with first and written both 0, first + written -
    // 1 would wrap to the largest 64-bit number.
    if (written == 0) return text + "nothing was written, " + target + " is as it was.";
    // The last sector is inclusive: first 100 and written 50 give "sectors 100 to 149".
    return text + "sectors " + std::to_string(first) + " to " + std::to_string(first + written - 1) + " of " + target +
           " were written, the rest is as it was.";
}

// The role must not be null. checksum_file_clash returns nullptr when there is no clash, so call
// this only after testing its result.
ui::Message checksum_file_refusal(const std::string& path, const char* role) {
    return error_box(path + " cannot take the checksum: it is " + role + ". Name a file of its own for --sha256.");
}

ui::Message checksum_file_unwritable(const std::string& path) {
    return error_box(path + " cannot be written: nothing was started.");
}

ui::Message replace_file_question(const std::string& path) {
    return {path + " exists: replace it?", "File exists!", ui::Icon::question, ui::Buttons::ok_cancel};
}

}  // namespace retrodisk::image
