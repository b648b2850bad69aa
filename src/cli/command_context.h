// What every command shares: the program state of the run, the console UI, the
// exit status, and how a MEDIUM argument becomes the selected medium.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/console_ui.h"
#include "image/program_state.h"
#include "image/recognition.h"
#include "image/transfer_checks.h"
#include "ui/dialog.h"

namespace retrodisk::cli {

enum ExitCode { exit_done = 0, exit_failed = 1, exit_usage = 2, exit_cancelled = 3 };

// Dialogs never open on the command line; a command drives the handlers itself.
class NoDialogs final : public ui::DialogHost {
public:
    void run_modal(ui::DialogTemplate, ui::DialogController&) override {}
    void open_url(const std::string&) override {}
};

struct CommandContext {
    image::ProgramState state;
    ConsolePrompts prompts;
    ConsoleActivity activity;
    NoDialogs dialogs;
    int exit_code = exit_done;

    // What a library loop polls between two safe points: true once Ctrl-C,
    // SIGTERM or SIGHUP asked the command to stop.
    std::function<bool()> stop_poll() {
        return [this] { return activity.abort_requested(); };
    }

    // Exit status after an operation: cancelled by a question, failed with a message, or done.
    int finish(bool ok) {
        if (prompts.cancelled) return exit_code = exit_cancelled;
        if (!ok) return exit_code = exit_failed;
        return exit_code;
    }
};

// Options a command may take to describe its medium and range.
struct MediumOptions {
    std::string medium;
    std::string format;          // empty: read from the image's header (a drive: raw)
    bool force_format = false;   // take --format even against the header
    bool plain_sectors = false;  // a file read or written as a plain sector array: no header
    bool check_format = false;   // refuse a --format against the header (else it is only the default)
    std::string chs;
    std::optional<std::uint32_t> start;
    std::optional<std::uint32_t> count;
    bool swap = false;
};

void add_format_option(CLI::App* command, MediumOptions& options);
void add_chs_option(CLI::App* command, MediumOptions& options);
void add_range_options(CLI::App* command, MediumOptions& options);

// "raw", "hdf", "hdf256" -> image_format
image::ImageFormat format_from_name(const std::string& name);
const char* format_name(image::ImageFormat format);

// Where a geometry goes: into an HDF header's fields, or only into the program's state.
enum class ChsFields { hdf_header, program_state };

// Parses "S,H,C": for an HDF header sectors per track and heads 1..255, cylinders
// 1..65535; for the program's state each 1..2^31-1. Empty on success, else the fault
// naming the value, e.g. "cylinders 4294967297 is not in 1..65535". `lowest` 0 lets a
// layout preview take zero values.
std::string parse_chs(const std::string& text, std::int32_t& spt, std::int32_t& heads, std::int32_t& cylinders,
                      std::uint32_t lowest = 1, ChsFields fields = ChsFields::hdf_header);

// The format of the image file `path`, whose first bytes gave `found`: its
// header's unless `format` (--format) is given; a --format against the header is
// refused with a message (nothing) unless forced.
std::optional<image::ImageFormat> image_format_of(CommandContext& context, const std::string& path,
                                                  const image::ImageFileFormat& found, const std::string& format,
                                                  bool force);

struct SelectedMedium {
    bool ok = false;
    std::string error;            // why it could not be selected
    image::Recognition recognition;
};

// Selects MEDIUM ("drive:N" or a file) as the Main window does, runs the recognition
// and applies the format buttons; then --chs, --start, --count and --swap.
SelectedMedium select_medium(CommandContext& context, const MediumOptions& options);

}  // namespace retrodisk::cli
