// The words of the transfers: the line shown while one runs, its final status
// line, its message boxes and the questions before a write. The Main window and the
// command line both print these.
#pragma once

#include <string>
#include <vector>

#include "image/program_state.h"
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

}  // namespace retrodisk::image
