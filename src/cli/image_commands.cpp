// read, write, create, convert, swap
#include <filesystem>
#include <initializer_list>
#include <iostream>

#include "cli/command_context.h"
#include "cli/commands.h"
#include "image/drive_to_image.h"
#include "image/compression_kind.h"
#include "image/file_name.h"
#include "image/image_to_medium.h"
#include "image/image_tools.h"
#include "image/medium_texts.h"
#include "image/transfer_checks.h"
#include "image/transfer_options.h"
#include "image/transfer_texts.h"
#include "image/write_access.h"
#include "platform/file_identity.h"
#include "platform/text_file.h"

namespace retrodisk::cli {
namespace {

using image::TransferKind;

// Serves all five commands. The parser stores into it, and the command's run function reads it
// later, in the callback.
struct ImageOptions {
    MediumOptions medium;
    std::string out;  // the file written: OUT of read, create, convert, swap; IMAGE of write
    // Copied to context.prompts.yes at the start of each run function, before the first question.
    bool yes = false;
    image::TransferOptions transfer;
    std::string compress;  // --compress gz|xz|zst
    // Only write has this flag: it verifies unless told not to, while read turns transfer.verify
    // on with --verify.
    bool no_verify = false;
};

// A backward search from position 0 can match only at the start: "drive:1" is a drive, "./drive:1"
// is a file.
bool is_drive(const std::string& medium) { return medium.rfind("drive:", 0) == 0; }

// Selects MEDIUM as the Main window would. A file read or written as plain
// sectors (read, write) is taken without its header; the tools (convert, swap)
// take the format from the header unless --format says otherwise.
bool select(CommandContext& context, const char* command, const ImageOptions& options, bool header_matters) {
    // A copy, because the format may be forced below. run_write and output_format still need
    // options.medium.format as the user typed it.
    MediumOptions medium = options.medium;
    if (!header_matters) {
        medium.format = "raw";
        medium.plain_sectors = true;
    }
    medium.check_format = true;
    SelectedMedium selected = select_medium(context, medium);
    // The geometry of an image goes into its header's fields.
    if (selected.ok && !medium.chs.empty()) {
        // Runs after the selection, so the typed geometry replaces what select_medium left in the
        // state. A bad --chs is turned into a failed selection and shares its error path.
        auto& state = context.state;
        selected.error = parse_chs(medium.chs, state.sectors_per_track, state.heads, state.cylinders);
        selected.ok = selected.error.empty();
    }
    if (!selected.ok) {
        if (!context.prompts.reported_error) std::cerr << command << ": " << selected.error << '\n';
        // A wrong argument is told from a medium that failed by how the text begins, so error
        // texts about --chs have to start with that word.
        context.exit_code = selected.error.rfind("--chs", 0) == 0 ? exit_usage : exit_failed;
        return false;
    }
    return true;
}

// Message boxes on standard error, the final status line on standard output.
void report(CommandContext& context, const char* command, TransferKind kind, const image::TransferResult& result,
            bool to_drive, const std::string& target, const image::TransferOptions& options = {},
            std::uint64_t left_out = 0) {
    const auto messages = image::result_messages(kind, result);
    for (const auto& message : messages) context.prompts.message_box(message);
    // There may be no message box for an output that could not be created; without this line the
    // command would then fail without a reason.
    if (result.error == image::TransferError::open_target && messages.empty())
        std::cerr << command << ": cannot create " << target << '\n';
    // The verify and checksum lines appear only for a transfer that ended well, so an interrupted
    // one does not print a hash as if the file were whole.
    if (result.ok() && !result.aborted) {
        if (options.verify) std::cout << "verified: " << result.verified_sectors << " sectors\n";
        if (result.sha256) std::cout << "sha256: " << *result.sha256 << '\n';
    }
    if (result.ran())
        std::cout << image::status_text(kind, result, to_drive) << (left_out > 0 ? image::left_out_text(left_out) : "")
                  << '\n';
    if (result.aborted) std::cerr << command << ": interrupted\n";
    context.finish(result.complete() && !result.aborted);
}

// The bytes of an image after its last whole sector, said before they are left
// out; a compressed image counts its uncompressed bytes (nothing said when its
// container does not state them).
void tell_tail(const std::string& path, std::uint64_t data_offset, std::uint64_t sector_size) {
    const std::optional<std::uint64_t> size = image::read_image_format(path).size;
    // Without this test the unsigned subtraction would wrap for a file shorter than its data
    // offset.
    if (!size || *size <= data_offset) return;
    // With 1300 bytes, a data offset of 128 and 512-byte sectors, the 1172 bytes of data hold two
    // sectors and leave a tail of 148.
    const std::uint64_t tail = (*size - data_offset) % sector_size;
    if (tail > 0) std::cerr << image::tail_bytes_text(tail) << '\n';
}

// An existing OUT is replaced only when the user agrees (--yes). False: stop.
bool may_replace(CommandContext& context, const std::string& out) {
    // A new file needs no question. When the user declines, the failure status is set here, so the
    // caller has only to return.
    std::error_code ec;
    if (!std::filesystem::exists(out, ec)) return true;
    if (context.prompts.message_box(image::replace_file_question(out)) == ui::Answer::ok) return true;
    context.finish(false);
    return false;
}

// --sha256 FILE: never a file of the transfer nor a device (refused, false);
// an existing FILE is replaced only when the user agrees (false: stop).
bool checksum_file_allowed(CommandContext& context, const ImageOptions& options,
                           std::initializer_list<image::TransferSide> sides) {
    const std::string& checksum = options.transfer.sha256_file;
    if (checksum.empty()) return true;
    // A clash is looked for first, so --yes cannot agree to replace a file of the transfer with
    // its checksum. role names the side it clashes with.
    if (const char* role = image::checksum_file_clash(checksum, sides)) {
        context.prompts.message_box(image::checksum_file_refusal(checksum, role));
        context.finish(false);
        return false;
    }
    // Found before the transfer starts, not after a card was written in full.
    std::string reason;
    if (!platform::text_file_can_be_written(checksum, reason)) {
        context.prompts.message_box(image::with_reason(image::checksum_file_unwritable(checksum), reason));
        context.finish(false);
        return false;
    }
    // Comes last, so the user is asked only about a file that can be written.
    return may_replace(context, checksum);
}

// A file argument of a command, in the order the command takes them.
struct FileArgument {
    const char* name;
    std::string* value;
    const char* help;
};

CLI::App* add_command(CLI::App& app, const char* name, const char* help, std::initializer_list<FileArgument> files) {
    auto* command = app.add_subcommand(name, help);
    // Names without dashes are positional in CLI11, so the order of this list is the order on the
    // command line.
    for (const FileArgument& file : files) command->add_option(file.name, *file.value, file.help)->required();
    return command;
}

// The format buttons, the range edits and the SWAP L/H check box of a drive transfer.
void add_transfer_options(CLI::App* command, MediumOptions& medium) {
    add_format_option(command, medium);
    add_range_options(command, medium);
    command->add_flag("--swap", medium.swap, "Exchange the bytes of every 16-bit word (SWAP L/H)");
}

void add_yes_option(CLI::App* command, ImageOptions& options) {
    command->add_flag("--yes", options.yes, "Answer the questions with OK");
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
    // Stores the same value on each call, so it may be called more than once: convert does so in
    // its transfer and again for the report. Without --compress the field is left alone.
    if (!options.compress.empty()) options.transfer.compress = image::compression_by_word(options.compress);
    return options.transfer;
}

// The format of a new image: --format, else by the name (.hdf, also card.hdf.gz),
// else RAW.
image::ImageFormat output_format(const ImageOptions& options) {
    if (!options.medium.format.empty()) return format_from_name(options.medium.format);
    std::filesystem::path name(options.out);
    // For card.hdf.gz the name tells a compression, so stem() takes off .gz and the extension seen
    // below is .hdf. For card.hdf nothing is taken off.
    if (image::compression_by_name(options.out) != image::Compression::none) name = name.stem();
    return image::ends_with_ignoring_case(name.extension().string(), ".hdf") ? image::hdf : image::raw;
}

// An output named the same as its source is refused before any question.
bool refuse_same(CommandContext& context, const std::string& source, const std::string& out, TransferKind kind) {
    // Returning true means refused, with the report made and the exit status set. It has to run
    // before may_replace, or the user could agree to overwrite the source.
    if (!platform::same_data(source, out)) return false;
    report(context, "", kind, {.error = image::TransferError::same_file}, false, out);
    return true;
}

// The tools: select the image (format from its header), ask before replacing
// OUT, run and report.
template <typename Transfer>
void run_tool(CommandContext& context, const char* command, TransferKind kind, ImageOptions& options,
              Transfer transfer) {
    context.prompts.yes = options.yes;
    if (!select(context, command, options, true)) return;
    if (refuse_same(context, context.state.medium_path, options.out, kind)) return;
    if (!checksum_file_allowed(context, options, {{context.state.medium_path, "the image"}, {options.out, "the result"}}))
        return;
    if (!may_replace(context, options.out)) return;
    // A RAW image has its data at 0, so header_offset is used only for the other formats. HDF 256
    // is measured in 256-byte sectors and the rest in 512: 768 bytes of data leave no tail in the
    // first and 256 bytes in the second.
    const bool headered = context.state.image_format != image::raw;
    tell_tail(context.state.medium_path, headered ? context.state.header_offset : 0,
              context.state.image_format == image::hdf256 ? 256 : 512);
    // transfer() and transfer_options() are evaluated in no fixed order, so neither may depend on
    // the other having run; the callable of convert calls transfer_options itself.
    report(context, command, kind, transfer(), false, options.out, transfer_options(options));
}

// Here options.out is the image being read and options.medium the target, the reverse of run_read.
// The refusals of write_checks and of a write-protected medium come before the questions, and the
// transfer starts only when all have been passed.
void run_write(CommandContext& context, ImageOptions& options) {
    context.prompts.yes = options.yes;
    auto& state = context.state;
    const std::string& image_path = options.out;
    const image::ImageFileFormat found = image::read_image_format(image_path);
    if (!found.opened) {
        context.prompts.message_box(image::with_reason(image::file_open_failed_message(), found.reason));
        context.finish(false);
        return;
    }
    if (!select(context, "write", options, false)) return;
    // select has taken the target as plain sectors; the format chosen here is that of the source
    // image, from what was found in it and from the typed --format.
    const auto chosen = image_format_of(context, image_path, found, options.medium.format, options.medium.force_format);
    if (!chosen) {
        context.finish(false);
        return;
    }
    state.image_format = *chosen;
    const std::uint64_t range = image::target_range(state);
    const image::WritePlan plan = image::plan_write(found, *chosen, range);
    const image::WriteChecks checks = image::write_checks(state, image_path, found, plan);
    if (checks.refusal) {
        context.prompts.message_box(*checks.refusal);
        context.finish(false);
        return;
    }
    // A write-protected card is said before any question.
    const std::string target = image::selected_medium_path(state);
    if (image::said_write_protected(state, context.prompts)) {
        context.finish(false);
        return;
    }
    if (!checksum_file_allowed(context, options, {{image_path, "the image"}, {target, "the medium"}})) return;
    // The first answer other than OK ends the command before the transfer starts.
    for (const auto& question : checks.questions) {
        if (context.prompts.message_box(question) != ui::Answer::ok) {
            context.finish(false);
            return;
        }
    }
    if (plan.tail_bytes > 0) std::cerr << image::tail_bytes_text(plan.tail_bytes) << '\n';
    // The plan was made for this range, and the transfer is handed the state but not the plan, so
    // the range is stored there.
    state.medium_sectors = static_cast<std::uint32_t>(range);
    const bool to_drive = state.drive_selected();
    options.transfer.verify = !options.no_verify;
    const auto& transfer = transfer_options(options);
    auto result = image::write_image_to_medium(state, image_path, context.activity, {}, transfer);
    // Sectors left out by the plan are mentioned only if the planned number was done; after an
    // early end the figure would mislead.
    report(context, "write", TransferKind::write, result, to_drive, options.medium.medium, transfer,
           result.sectors_done == plan.written ? plan.left_out : 0);
}

void run_create(CommandContext& context, ImageOptions& options) {
    context.prompts.yes = options.yes;
    auto& state = context.state;
    // There is no medium to select, so the format and geometry of the state are filled in here.
    // Both must be set before room_for_image and create_image, which are given the state.
    state.image_format = format_from_name(options.medium.format);
    const std::string fault = parse_chs(options.medium.chs, state.sectors_per_track, state.heads, state.cylinders);
    if (!fault.empty()) {
        std::cerr << "create: " << fault << '\n';
        context.exit_code = exit_usage;
        return;
    }
    // Room on the PC disk is checked before the first byte.
    if (const image::Room room = image::room_for_image(state, options.out); !room.fits) {
        context.prompts.message_box(image::no_room_message(options.out, room.needed, room.free));
        context.finish(false);
        return;
    }
    // Asked after the room check, so nobody agrees to replace a file for an image that does not
    // fit.
    if (!may_replace(context, options.out)) return;
    auto result = image::create_image(state, options.out, context.activity);
    report(context, "create", TransferKind::create, result, false, options.out);
}

void run_read(CommandContext& context, ImageOptions& options) {
    context.prompts.yes = options.yes;
    if (!select(context, "read", options, false)) return;
    auto& state = context.state;
    // select has set up the source as plain sectors; from here on the state's format is that of
    // the image to be written, so this must not move above the selection.
    state.image_format = output_format(options);
    const std::string source =
        is_drive(options.medium.medium) ? image::selected_medium_path(state) : state.medium_path;
    // This check and the checksum check use the resolved source path, not the MEDIUM text, because
    // a word such as "drive:1" is not the path of the drive.
    if (refuse_same(context, source, options.out, TransferKind::read)) return;
    if (!checksum_file_allowed(context, options, {{source, "the medium"}, {options.out, "the image"}})) return;
    if (!may_replace(context, options.out)) return;
    // Said only for a file read without --count: with a count the user chose the length, so bytes
    // after it are no surprise.
    if (!is_drive(options.medium.medium) && !options.medium.count) tell_tail(source, 0, 512);
    const auto& transfer = transfer_options(options);
    report(context, "read", TransferKind::read,
           image::read_drive_to_image(state, source, options.out, context.activity, {}, transfer), false, options.out,
           transfer);
}

}  // namespace

void register_image_commands(CLI::App& app, CommandContext& context) {
    // Static because the callbacks run after this function has returned; each command has its own
    // object, so that options of one do not show up in another.
    static ImageOptions read_options;
    auto* read = add_command(app, "read", "Copy sectors of a drive or file into a new image file",
                             {{"MEDIUM", &read_options.medium.medium, "drive:N, or any file or device read as plain sectors"},
                              {"OUT", &read_options.out, "Image file to create (replaced after a question)"}});
    add_transfer_options(read, read_options.medium);
    add_chs_option(read, read_options.medium);
    add_yes_option(read, read_options);
    read->add_flag("--verify", read_options.transfer.verify, "Read the medium's range again and compare it with the image");
    read->add_flag("--rescue", read_options.transfer.rescue,
                   "Read on past unreadable sectors (zeros in the image), map them in OUT.map");
    add_hash_option(read, read_options);
    add_compress_option(read, read_options);
    read->callback([&context] { run_read(context, read_options); });

    static ImageOptions write_options;
    auto* write = add_command(app, "write", "Write an image file onto a drive or into a file",
                              {{"IMAGE", &write_options.out, "Image file to write"},
                               {"MEDIUM", &write_options.medium.medium, "drive:N, or a file written as plain sectors"}});
    add_transfer_options(write, write_options.medium);
    add_yes_option(write, write_options);
    write->add_flag("--no-verify", write_options.no_verify, "Skip the read-back compare after the write");
    add_hash_option(write, write_options);
    write->callback([&context] { run_write(context, write_options); });

    static ImageOptions create_options;
    auto* create = add_command(app, "create", "Create an image file of zero sectors",
                               {{"OUT", &create_options.out, "Image file to create (replaced after a question)"}});
    add_chs_option(create, create_options.medium);
    // Here the image size comes from --chs alone, so it is made required. get_option throws for an
    // option that has not been added, so this stays after add_chs_option.
    create->get_option("--chs")->required();
    add_format_option(create, create_options.medium);
    add_yes_option(create, create_options);
    create->callback([&context] { run_create(context, create_options); });

    static ImageOptions convert_options;
    auto* convert = add_command(
        app, "convert", "Convert an image: a RAW image becomes HDF, an HDF or HDF 256 image becomes RAW",
        {{"IMAGE", &convert_options.medium.medium, "Image file to convert"},
         {"OUT", &convert_options.out, "Result file (replaced after a question)"}});
    add_format_option(convert, convert_options.medium);
    convert->add_option("--count", convert_options.medium.count, "Sectors to convert");
    add_chs_option(convert, convert_options.medium);
    add_yes_option(convert, convert_options);
    add_hash_option(convert, convert_options);
    add_compress_option(convert, convert_options);
    convert->callback([&context] {
        run_tool(context, "convert", TransferKind::convert, convert_options, [&context] {
            return image::convert_image(context.state, convert_options.out, context.activity, {},
                                        transfer_options(convert_options));
        });
    });

    static ImageOptions swap_options;
    auto* swap = add_command(app, "swap",
                             "Copy an image with the two bytes of every 16-bit word exchanged (a header stays as it is)",
                             {{"IMAGE", &swap_options.medium.medium, "Image file"},
                              {"OUT", &swap_options.out, "Result file (replaced after a question)"}});
    add_range_options(swap, swap_options.medium);
    add_yes_option(swap, swap_options);
    swap->callback([&context] {
        // The command has no --swap flag; the exchange is switched on here, before select copies
        // the medium options and passes them to select_medium.
        swap_options.medium.swap = true;
        run_tool(context, "swap", TransferKind::swap, swap_options, [&context] {
            // No transfer options are passed, and accordingly the command offers neither --sha256
            // nor --compress.
            return image::swap_image(context.state, swap_options.out, context.activity);
        });
    });
}

}  // namespace retrodisk::cli
