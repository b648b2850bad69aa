// pelmor import, pelmor erase, pelmor guess
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/pelmor_disk_options.h"
#include "pelmor/file_reference.h"
#include "pelmor/geometry_guess.h"
#include "pelmor/pelmor_texts.h"
#include "pelmor/pelmor_erase.h"
#include "pelmor/pelmor_import.h"

namespace retrodisk::cli {
namespace {

// The callbacks return at once when this is false, adding no message and no exit code of their
// own.
bool opened(const pelmor::OpenedDisk& disk) { return disk.error == pelmor::OpenedDisk::Error::none; }

void register_import(CLI::App& pelmor, CommandContext& context) {
    // The option variables are static because CLI11 keeps references to them and fills them during
    // the parse, after this function has returned. The callback reaches them without capturing
    // them.
    static MediumOptions options;
    static std::vector<std::string> files;
    static std::string headerless_stem = "hl";
    static std::string rename_stem = "re";
    auto* command = pelmor.add_subcommand("import", "Store ZX Spectrum files (.scr .sna .z80 .szx .tap .tzx .bin) (\"PC > Pel.\")");
    add_disk_options(command, options, context);
    command->add_option("PCFILE", files, "PC files, in the order they are stored")->required();
    command->add_option("--headerless-stem", headerless_stem, "Names of headerless tape blocks (\"H'less:\", 2 characters)");
    command->add_option("--rename-stem", rename_stem, "Names of renamed tape blocks (\"Rename:\", 2 characters)");
    command->callback([&context] {
        pelmor::OpenedDisk disk = open_disk(context, options, "pelmor import", platform::Access::read_write);
        if (!opened(disk)) return;
        // Both counters start again at 0 on each run.
        std::uint8_t headerless_counter = 0;
        std::uint8_t rename_counter = 0;
        // A stem longer than two characters is cut, so "tape" becomes "ta"; a shorter or empty one
        // passes as it is, since substr(0, 2) accepts it.
        pelmor::ImportNaming naming{headerless_stem.substr(0, 2), rename_stem.substr(0, 2), headerless_counter,
                                    rename_counter};
        // The first callback drops the text it gets, the second shows messages through the
        // context, and the third prints a name on its own line of standard output.
        pelmor::ImportEvents events{
            [](const std::string&) {},
            [&context](const pelmor::MessageText& message) { show_message(context, message); },
            [](const std::string& name) { std::cout << name << '\n'; },
        };
        pelmor::Catalogue catalogue;
        const pelmor::ImportRun run =
            pelmor::import_pc_files({*disk.medium, context.state, disk.table}, catalogue, files, naming, events,
                                    [&context] { return context.activity.abort_requested(); });
        // A stop takes precedence: it reports the files done out of those given, even when nothing
        // was stored. The "nothing stored" message is held back once an error has been reported,
        // so one failure does not produce two messages.
        if (run.stopped) {
            show_message(context, pelmor::stopped_message(pelmor::import_action, run.files_done, files.size()));
        } else if (run.stored == 0 && !context.prompts.reported_error) {
            show_message(context, pelmor::nothing_stored_message());
        }
        // Success depends on whether an error was reported, not on run.stored. Reading the flag
        // after the messages above lets one that sets it still count.
        context.finish(!context.prompts.reported_error);
    });
}

void register_erase(CLI::App& pelmor, CommandContext& context) {
    static MediumOptions options;
    static std::vector<std::string> files;
    auto* command = pelmor.add_subcommand("erase", "Erase the last files of their areas (\"Erase sel.\")");
    add_disk_options(command, options, context);
    command->add_option("FILE", files, "AREA:SLOT or AREA:NAME, erased in this order")->required();
    command->callback([&context] {
        // The references are checked for form before the disk is opened, so a mistyped argument
        // ends the command with the medium untouched.
        if (!file_references_well_formed(context, "pelmor erase", files)) return;
        pelmor::OpenedDisk disk = open_disk(context, options, "pelmor erase", platform::Access::read_write);
        if (!opened(disk)) return;
        // The same access and catalogue serve both the lookup of the files and their erasure.
        pelmor::Disk access{*disk.medium, context.state, disk.table};
        pelmor::Catalogue catalogue;
        // The files are picked first, as in the browser's catalogue list.
        auto picked = resolve_file_references(context, "pelmor erase", access, catalogue, files);
        // One failed lookup ends the command before erase_files is reached, so no file of the list
        // is erased.
        if (!picked) return;
        const pelmor::EraseSummary summary = pelmor::erase_files(
            access, catalogue, *picked, [&context](const pelmor::MessageText& m) { show_message(context, m); },
            [&context] { return context.activity.abort_requested(); });
        // Printed for a stopped run too, so the number of files already erased is shown before the
        // message about the stop.
        std::cout << pelmor::erased_line(summary.erased) << '\n';
        if (summary.stopped) {
            show_message(context, pelmor::stopped_message(pelmor::erase_action, summary.files_done, picked->size()));
        }
        context.finish(!context.prompts.reported_error);
    });
}

void register_guess(CLI::App& pelmor, CommandContext& context) {
    static MediumOptions options;
    auto* command = pelmor.add_subcommand("guess", "Find the sectors per track and heads of a Pelmor disk (\"Guess geo.\")");
    add_disk_options(command, options, context);
    command->callback([&context] {
        // Read access is enough, since the result goes into the program state and to standard
        // output, not to the medium.
        pelmor::OpenedDisk disk = open_disk(context, options, "pelmor guess", platform::Access::read, Geometry::as_given);
        if (!opened(disk)) return;
        auto& s = context.state;
        // The callback discards the number it receives, so nothing is printed while the search
        // runs.
        auto found = pelmor::guess_cylinder_sectors(*disk.medium, disk.table, [](std::uint32_t) {});
        if (!found) {
            std::cout << pelmor::not_guessed_line() << '\n';
            // No result counts as a failure for the exit code, although its line goes to standard
            // output like a normal answer.
            context.exit_code = exit_failed;
            return;
        }
        // The geometry the other commands take without --chs: one that reads the
        // catalogues again when given back, also for a product of neither 17
        // nor 32 sectors a track (the window keeps its own there).
        pelmor::take_found_geometry(s, *found);
        // The numbers come from the state, after take_found_geometry has worked on it, in the
        // order sectors per track, heads, cylinders.
        std::cout << pelmor::guess_found_line(*found) << '\n'
                  << "geometry: " << s.sectors_per_track << ' ' << s.heads << ' ' << s.cylinders << '\n';
    });
}

}  // namespace

// The callbacks hold context by reference, so it has to outlive the parse that runs them.
void register_pelmor_import_commands(CLI::App& pelmor, CommandContext& context) {
    register_import(pelmor, context);
    register_erase(pelmor, context);
    register_guess(pelmor, context);
}

}  // namespace retrodisk::cli
