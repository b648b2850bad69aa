// read, write, create, convert, swap
#include <initializer_list>
#include <iostream>

#include "cli/command_context.h"
#include "cli/commands.h"
#include "image/drive_to_image.h"
#include "image/image_to_medium.h"
#include "image/image_file_storage.h"
#include "image/image_tools.h"
#include "image/transfer_options.h"
#include "image/transfer_texts.h"

namespace retrodisk::cli {
namespace {

using image::TransferKind;

struct ImageOptions {
    MediumOptions medium;
    std::string out;  // the file written: OUT of read, create, convert, swap; IMAGE of write
    bool yes = false;
    image::TransferOptions transfer;
    std::string compress;  // --compress gz|xz|zst
    bool no_verify = false;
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
            bool to_drive, const std::string& target, const image::TransferOptions& options = {}) {
    for (const auto& message : image::result_messages(kind, result)) context.prompts.message_box(message);
    if (result.error == image::TransferError::open_target && image::result_messages(kind, result).empty())
        std::cerr << command << ": cannot create " << target << (result.detail.empty() ? "" : ": " + result.detail) << '\n';
    if (result.ok() && !result.aborted) {
        if (options.verify) std::cout << "verified: " << result.verified_sectors << " sectors\n";
        if (result.sha256) std::cout << "sha256: " << *result.sha256 << '\n';
    }
    if (result.ran()) std::cout << image::status_text(kind, result, to_drive) << '\n';
    if (result.aborted) std::cerr << command << ": interrupted\n";
    context.finish(result.complete() && !result.aborted);
}

// --sha256 FILE and --compress gz|xz|zst.
void add_hash_option(CLI::App* command, ImageOptions& options) {
    command->add_option("--sha256", options.transfer.sha256_file,
                        "Hash the image file in the same pass and write the checksum to FILE (sha256sum -c form)");
}
void add_compress_option(CLI::App* command, ImageOptions& options) {
    command->add_option("--compress", options.compress, "Compress OUT: gz, xz or zst (else by OUT's name)")
        ->check(CLI::IsMember({"gz", "xz", "zst"}));
}
// The options as the transfer takes them.
const image::TransferOptions& transfer_options(ImageOptions& options) {
    if (!options.compress.empty()) options.transfer.compress = image::compression_by_word(options.compress);
    return options.transfer;
}

// A file argument of a command, in the order the command takes them.
struct FileArgument {
    const char* name;
    std::string* value;
    const char* help;
};

CLI::App* add_command(CLI::App& app, const char* name, const char* help, std::initializer_list<FileArgument> files) {
    auto* command = app.add_subcommand(name, help);
    for (const FileArgument& file : files) command->add_option(file.name, *file.value, file.help)->required();
    return command;
}

// The format buttons, the range edits and the SWAP L/H check box of a drive transfer.
void add_transfer_options(CLI::App* command, MediumOptions& medium) {
    add_format_option(command, medium);
    add_range_options(command, medium);
    command->add_flag("--swap", medium.swap, "Exchange the bytes of every 16-bit word (SWAP L/H)");
}

// Selects the command's medium, runs the transfer and reports it (none of these
// writes a drive, the only case a status line names).
template <typename Transfer>
void run_selected(CommandContext& context, const char* command, TransferKind kind, ImageOptions& options,
                 bool header_matters, Transfer transfer) {
    if (!select(context, command, options, header_matters)) return;
    report(context, command, kind, transfer(), false, options.out, transfer_options(options));
}

}  // namespace

void register_image_commands(CLI::App& app, CommandContext& context) {
    static ImageOptions read_options;
    auto* read = add_command(app, "read", "Copy sectors of a drive or file into a new image file",
                             {{"MEDIUM", &read_options.medium.medium, "drive:N, or any file or device read as plain sectors"},
                              {"OUT", &read_options.out, "Image file to create (replaced when it exists)"}});
    add_transfer_options(read, read_options.medium);
    add_chs_option(read, read_options.medium);
    read->add_flag("--verify", read_options.transfer.verify, "Read the medium's range again and compare it with the image");
    read->add_flag("--rescue", read_options.transfer.rescue,
                   "Read on past unreadable sectors (zeros in the image), map them in OUT.map");
    add_hash_option(read, read_options);
    add_compress_option(read, read_options);
    read->callback([&context] {
        run_selected(context, "read", TransferKind::read, read_options, false, [&context] {
            const std::string source = is_drive(read_options.medium.medium)
                                           ? image::selected_medium_path(context.state)
                                           : context.state.medium_path;
            return image::read_drive_to_image(context.state, source, read_options.out, context.activity, {},
                                              transfer_options(read_options));
        });
    });

    static ImageOptions write_options;
    auto* write = add_command(app, "write", "Write an image file onto a drive or into a file",
                              {{"IMAGE", &write_options.out, "Image file to write"},
                               {"MEDIUM", &write_options.medium.medium, "drive:N, or a file written as plain sectors"}});
    add_transfer_options(write, write_options.medium);
    write->add_flag("--yes", write_options.yes, "Answer the questions with OK");
    write->add_flag("--no-verify", write_options.no_verify, "Skip the read-back compare after the write");
    add_hash_option(write, write_options);
    write->callback([&context] {
        context.prompts.yes = write_options.yes;
        if (!select(context, "write", write_options, false)) return;
        auto questions = image::write_questions(context.state);
        if (!image::image_size_known(write_options.out)) questions.insert(questions.begin(), image::unknown_size_question());
        for (const auto& question : questions) {
            if (context.prompts.message_box(question) != ui::Answer::ok) {
                context.finish(false);
                return;
            }
        }
        const bool to_drive = context.state.drive_selected();
        write_options.transfer.verify = !write_options.no_verify;
        const auto& options = transfer_options(write_options);
        auto result = image::write_image_to_medium(context.state, write_options.out, context.activity, {}, options);
        report(context, "write", TransferKind::write, result, to_drive, write_options.medium.medium, options);
    });

    static ImageOptions create_options;
    auto* create = add_command(app, "create", "Create an image file of zero sectors",
                               {{"OUT", &create_options.out, "Image file to create (replaced when it exists)"}});
    add_chs_option(create, create_options.medium);
    create->get_option("--chs")->required();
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
    auto* convert = add_command(
        app, "convert", "Convert an image: --format raw makes HDF of a RAW image, hdf and hdf256 make RAW of an HDF image",
        {{"IMAGE", &convert_options.medium.medium, "Image file to convert"},
         {"OUT", &convert_options.out, "Result file (replaced when it exists)"}});
    add_format_option(convert, convert_options.medium);
    convert->get_option("--format")->required();
    convert->add_option("--count", convert_options.medium.count, "Sectors to convert");
    add_chs_option(convert, convert_options.medium);
    add_hash_option(convert, convert_options);
    add_compress_option(convert, convert_options);
    convert->callback([&context] {
        run_selected(context, "convert", TransferKind::convert, convert_options, true, [&context] {
            return image::convert_image(context.state, convert_options.out, context.activity, {},
                                        transfer_options(convert_options));
        });
    });

    static ImageOptions swap_options;
    auto* swap = add_command(app, "swap", "Copy a RAW image with the two bytes of every 16-bit word exchanged",
                             {{"IMAGE", &swap_options.medium.medium, "RAW image file"},
                              {"OUT", &swap_options.out, "Result file (replaced when it exists)"}});
    add_range_options(swap, swap_options.medium);
    swap->callback([&context] {
        swap_options.medium.swap = true;
        run_selected(context, "swap", TransferKind::swap, swap_options, false, [&context] {
            return image::swap_image(context.state, swap_options.out, context.activity);
        });
    });
}

}  // namespace retrodisk::cli
