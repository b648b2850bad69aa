// read, write, create, convert, swap
#include <iostream>

#include "cli/command_context.h"
#include "cli/commands.h"
#include "image/drive_to_image.h"
#include "image/image_to_medium.h"
#include "image/image_tools.h"
#include "image/transfer_texts.h"

namespace retrodisk::cli {
namespace {

using image::TransferKind;

struct ImageOptions {
    MediumOptions medium;
    std::string out;  // the file written: OUT of read, create, convert, swap; IMAGE of write
    bool yes = false;
};

bool is_drive(const std::string& medium) { return medium.rfind("drive:", 0) == 0; }

// Selects MEDIUM as the Main window would. Files are taken as plain sector arrays
// unless the command reads their header (convert); the format is always --format.
bool select(CommandContext& context, const char* command, const ImageOptions& options, bool header_matters) {
    MediumOptions medium = options.medium;
    if (!header_matters) medium.format = "raw";
    SelectedMedium selected = select_medium(context, medium);
    if (!selected.ok) {
        if (!context.prompts.reported_error) std::cerr << command << ": " << selected.error << '\n';
        context.exit_code = exit_failed;
        return false;
    }
    context.state.image_format = format_from_name(options.medium.format);
    return true;
}

// Message boxes on standard error, the final status line on standard output.
void report(CommandContext& context, const char* command, TransferKind kind, const image::TransferResult& result,
            bool to_drive, const std::string& target) {
    for (const auto& message : image::result_messages(kind, result)) context.prompts.message_box(message);
    if (result.error == image::TransferError::open_target && image::result_messages(kind, result).empty())
        std::cerr << command << ": cannot create " << target << '\n';
    if (result.ran()) std::cout << image::status_text(kind, result, to_drive) << '\n';
    if (result.aborted) std::cerr << command << ": interrupted\n";
    context.finish(result.ok() && !result.aborted);
}

void add_medium_argument(CLI::App* command, ImageOptions& options, const char* name, const char* help) {
    command->add_option(name, options.medium.medium, help)->required();
}

void add_out_argument(CLI::App* command, ImageOptions& options, const char* name, const char* help) {
    command->add_option(name, options.out, help)->required();
}

}  // namespace

void register_image_commands(CLI::App& app, CommandContext& context) {
    static ImageOptions read_options;
    auto* read = app.add_subcommand("read", "Copy sectors of a drive or file into a new image file");
    add_medium_argument(read, read_options, "MEDIUM", "drive:N, or any file or device read as plain sectors");
    add_out_argument(read, read_options, "OUT", "Image file to create (replaced when it exists)");
    add_format_option(read, read_options.medium);
    add_range_options(read, read_options.medium);
    read->add_flag("--swap", read_options.medium.swap, "Exchange the bytes of every 16-bit word (SWAP L/H)");
    add_chs_option(read, read_options.medium);
    read->callback([&context] {
        if (!select(context, "read", read_options, false)) return;
        const std::string source = is_drive(read_options.medium.medium) ? image::selected_medium_path(context.state)
                                                                          : context.state.medium_path;
        auto result = image::read_drive_to_image(context.state, source, read_options.out, context.activity);
        report(context, "read", TransferKind::read, result, true, read_options.out);
    });

    static ImageOptions write_options;
    auto* write = app.add_subcommand("write", "Write an image file onto a drive or into a file");
    add_out_argument(write, write_options, "IMAGE", "Image file to write");
    add_medium_argument(write, write_options, "MEDIUM", "drive:N, or a file written as plain sectors");
    add_format_option(write, write_options.medium);
    add_range_options(write, write_options.medium);
    write->add_flag("--swap", write_options.medium.swap, "Exchange the bytes of every 16-bit word (SWAP L/H)");
    write->add_flag("--yes", write_options.yes, "Answer the questions with OK");
    write->callback([&context] {
        context.prompts.yes = write_options.yes;
        if (!select(context, "write", write_options, false)) return;
        for (const auto& question : image::write_questions(context.state)) {
            if (context.prompts.message_box(question) != ui::Answer::ok) {
                context.finish(false);
                return;
            }
        }
        const bool to_drive = context.state.drive_selected();
        auto result = image::write_image_to_medium(context.state, write_options.out, context.activity);
        report(context, "write", TransferKind::write, result, to_drive, write_options.medium.medium);
    });

    static ImageOptions create_options;
    auto* create = app.add_subcommand("create", "Create an image file of zero sectors");
    add_out_argument(create, create_options, "OUT", "Image file to create (replaced when it exists)");
    create->add_option("--chs", create_options.medium.chs, "Geometry as sectors per track, heads, cylinders (S,H,C)")
        ->required();
    add_format_option(create, create_options.medium);
    create->callback([&context] {
        auto& state = context.state;
        state.image_format = format_from_name(create_options.medium.format);
        if (!parse_chs(create_options.medium.chs, state.sectors_per_track, state.heads, state.cylinders)) {
            std::cerr << "create: --chs takes S,H,C: " << create_options.medium.chs << '\n';
            context.exit_code = exit_usage;
            return;
        }
        auto result = image::create_image(state, create_options.out, context.activity);
        report(context, "create", TransferKind::create, result, false, create_options.out);
    });

    static ImageOptions convert_options;
    auto* convert = app.add_subcommand(
        "convert", "Convert an image: --format raw makes HDF of a RAW image, hdf and hdf256 make RAW of an HDF image");
    add_medium_argument(convert, convert_options, "IMAGE", "Image file to convert");
    add_out_argument(convert, convert_options, "OUT", "Result file (replaced when it exists)");
    add_format_option(convert, convert_options.medium);
    convert->get_option("--format")->required();
    convert->add_option("--count", convert_options.medium.count, "Sectors to convert");
    add_chs_option(convert, convert_options.medium);
    convert->callback([&context] {
        if (!select(context, "convert", convert_options, true)) return;
        auto result = image::convert_image(context.state, convert_options.out, context.activity);
        report(context, "convert", TransferKind::convert, result, false, convert_options.out);
    });

    static ImageOptions swap_options;
    auto* swap = app.add_subcommand("swap", "Copy a RAW image with the two bytes of every 16-bit word exchanged");
    add_medium_argument(swap, swap_options, "IMAGE", "RAW image file");
    add_out_argument(swap, swap_options, "OUT", "Result file (replaced when it exists)");
    add_range_options(swap, swap_options.medium);
    swap->callback([&context] {
        swap_options.medium.swap = true;
        if (!select(context, "swap", swap_options, false)) return;
        auto result = image::swap_image(context.state, swap_options.out, context.activity);
        report(context, "swap", TransferKind::swap, result, false, swap_options.out);
    });
}

}  // namespace retrodisk::cli
