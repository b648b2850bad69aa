// The words of the transfers: the line shown while one runs, its final status
// line, its message boxes and the questions before a write. The Main window and the
// command line both print these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/program_state.h"
#include "image/transfer_checks.h"
#include "image/transfer_result.h"
#include "ui/prompts.h"

namespace retrodisk::image {

enum class TransferKind { read, write, create, convert, swap };

// "Reading from drive... Right click to abort" and its kind.
std::string running_text(TransferKind kind, bool to_drive);

// The final status line, e.g. "300 sectors copied from drive into file of 153600 bytes."
std::string status_text(TransferKind kind, const TransferResult& result, bool to_drive);

// The message boxes a result calls for, in the order they are shown.
std::vector<ui::Message> result_messages(TransferKind kind, const TransferResult& result);

// The questions before a write to the selected medium: "Are you sure?" and, for a
// drive above the PC-disk size, "Probably PC disk!".
std::vector<ui::Message> write_questions(const ProgramState& state);

// Asked too before writing an image whose size its container does not state (a
// gzip or bzip2 stream): how far the write goes is known only at its end.
ui::Message unknown_size_question();

// "RAW", "HDF", "HDF 256".
const char* format_text(ImageFormat format);

// The refusal to take the image file `path` as `chosen` when it is `found`, e.g.
// "card.hdf holds an RS-IDE header: it is HDF, not RAW."; nothing when they agree.
std::optional<ui::Message> format_refusal(const std::string& path, ImageFormat found, ImageFormat chosen);

// Asked when the image holds more sectors than the target range takes: says how
// many will be written and how many left out.
ui::Message image_larger_question(std::uint64_t written, std::uint64_t left_out);
// Added to the status line after such a write, e.g. " 150 sectors of the image were left out."
std::string left_out_text(std::uint64_t left_out);
// "100 bytes after the last whole sector were left out"
std::string tail_bytes_text(std::uint64_t bytes);

// Refusals before anything is written.
ui::Message empty_target_message();                   // the target range holds no sector
ui::Message empty_image_message(const std::string& path);  // the image holds no whole sector
ui::Message no_room_message(const std::string& path, std::uint64_t needed, std::uint64_t free);

// What comes before the image `path` is written onto the selected medium by
// `plan`: a refusal (no whole sector in the image, none in the target range),
// else the questions in the order they are asked (what is left out, an
// unknown size, then write_questions).
struct WriteChecks {
    std::optional<ui::Message> refusal;
    std::vector<ui::Message> questions;
};
WriteChecks write_checks(const ProgramState& state, const std::string& path, const ImageFileFormat& found,
                         const WritePlan& plan);

// "The image ended early" (a cut-off compressed file) or "The image failed its check".
std::string damaged_stream_text(bool ended_early);
// What a write that a damaged image stopped left on the medium `target` ("drive
// 0", or a file's name): "The image ended early: sectors 0 to 99 of drive 0 were
// written, the rest is as it was." (or "failed its check"; `written` 0: nothing).
std::string damaged_image_text(bool ended_early, const std::string& target, std::uint64_t first,
                               std::uint64_t written);

// "card.img cannot take the checksum: it is the image." (`role` from checksum_file_clash)
ui::Message checksum_file_refusal(const std::string& path, const char* role);
// "sums/card.sha256 cannot be written: nothing was started." (its folder is missing or
// not writable), asked before the transfer begins.
ui::Message checksum_file_unwritable(const std::string& path);

// "card.img exists: replace it?" (OK or Cancel) before a file is replaced.
ui::Message replace_file_question(const std::string& path);

}  // namespace retrodisk::image
