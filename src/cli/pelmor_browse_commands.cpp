// pelmor areas, pelmor ls, pelmor export
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/pelmor_disk_options.h"
#include "pelmor/file_reference.h"
#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_export.h"
#include "pelmor/pelmor_texts.h"

namespace retrodisk::cli {
namespace {

// CLI11 takes an empty string as accepted and any other as the error to show. The length test
// comes first, so text[0] is read only for exactly one character: "AB" and an empty argument are
// refused.
std::string area_validator(const std::string& text) {
    if (text.size() == 1 && pelmor::area_index(text[0]) >= 0) return {};
    return "an area is one of A..Z, 0..9: " + text;
}

void register_areas(CLI::App& pelmor, CommandContext& context) {
    static MediumOptions options;
    auto* areas = pelmor.add_subcommand("areas", "List the 36 areas of a Pelmor disk with their sizes");
    add_disk_options(areas, options, context);
    areas->callback([&context] {
        pelmor::OpenedDisk disk = open_disk(context, options, "pelmor areas");
        // open_disk has printed the reason and set the exit status by now, so the callback only
        // leaves. The other commands here rely on the same.
        if (disk.error != pelmor::OpenedDisk::Error::none) return;
        for (int i = 0; i < pelmor::area_count; ++i) {
            std::cout << pelmor::area_row(pelmor::area_entry(disk.table, i), context.state) << '\n';
        }
    });
}

void register_ls(CLI::App& pelmor, CommandContext& context) {
    static MediumOptions options;
    static std::string area;
    auto* ls = pelmor.add_subcommand("ls", "List the catalogue of one area and its used and free space");
    add_disk_options(ls, options, context);
    // The check runs while the arguments are parsed, so the callback can use area[0] and its index
    // without testing them again.
    ls->add_option("AREA", area, "Area letter: A..Z, 0..9")->required()->check(CLI::Validator(area_validator, "AREA"));
    ls->callback([&context] {
        pelmor::OpenedDisk disk = open_disk(context, options, "pelmor ls");
        if (disk.error != pelmor::OpenedDisk::Error::none) return;
        const int index = pelmor::area_index(area[0]);
        pelmor::Catalogue catalogue;
        // A catalogue that cannot be read ends the command before any row is printed, so standard
        // output never shows a partial listing for this failure.
        if (!pelmor::read_catalogue({*disk.medium, context.state, disk.table}, index, catalogue)) {
            show_message(context, pelmor::catalogue_unread_message(index));
            context.exit_code = exit_failed;
            return;
        }
        // Slots are numbered from 0: with three used slots, rows 0, 1 and 2 are printed. With none
        // the loop is skipped and the space line still follows.
        for (std::size_t k = 0; k < catalogue.used_slots(); ++k) {
            std::cout << pelmor::catalogue_row(catalogue.slot(k)) << '\n';
        }
        std::cout << pelmor::space_line(pelmor::area_space(catalogue.header(), context.state)) << '\n';
    });
}

void register_export(CLI::App& pelmor, CommandContext& context) {
    static MediumOptions options;
    static std::vector<std::string> files;
    static std::string folder;
    static bool bin = false;
    static bool overwrite = false;
    auto* command = pelmor.add_subcommand("export", "Save files as .tap, .z80 or .bin (\"Save sel.\")");
    add_disk_options(command, options, context);
    command->add_option("FILE", files, "AREA:SLOT or AREA:NAME, in the order they are saved")->required();
    command->add_flag("--bin", bin, "Save every file raw (\"Save bin.\")");
    command->add_option("--to", folder, "Folder that receives the files")->required();
    command->add_flag("--overwrite", overwrite, "Replace PC files that exist already");
    command->callback([&context] {
        // Folder and FILE arguments are checked before the medium is opened, so a typing error
        // costs no access to the drive and no question.
        if (!std::filesystem::is_directory(folder)) {
            std::cerr << "pelmor export: not a folder: " << folder << '\n';
            context.exit_code = exit_failed;
            return;
        }
        if (!file_references_well_formed(context, "pelmor export", files)) return;
        pelmor::OpenedDisk disk = open_disk(context, options, "pelmor export");
        if (disk.error != pelmor::OpenedDisk::Error::none) return;
        pelmor::Disk access{*disk.medium, context.state, disk.table};
        pelmor::Catalogue catalogue;
        // Every reference is resolved before the first file is saved: if the third of five is not
        // found, nothing is written. The empty optional marks that failure, whose message is
        // already printed.
        auto found = resolve_file_references(context, "pelmor export", access, catalogue, files);
        if (!found) return;
        std::vector<pelmor::ExportItem> items;
        // Keeps the order of the command line, and a file named twice stays in the list twice.
        for (const auto& reference : *found) items.push_back({reference.area, reference.slot});
        // Asked about a PC file that exists. Without --overwrite the answer is no, and the refusal
        // is recorded in reported_error, so the command ends as failed even if other files were
        // saved.
        auto replace = [&context](const std::string& name) {
            if (overwrite) return true;
            std::cerr << "pelmor export: " << name << " exists in " << folder << "; give --overwrite to replace it\n";
            context.prompts.reported_error = true;
            return false;
        };
        // The export gets its surroundings as callbacks: messages go to the prompts, replacing is
        // decided by the lambda above, and the last one lets a stop signal end the run early.
        pelmor::ExportCounts counts = pelmor::export_files(
            access, items, bin, folder, [&context](const pelmor::MessageText& message) { show_message(context, message); },
            replace, [&context] { return context.activity.abort_requested(); });
        // The summary is printed after a stopped run too, so the user sees what was saved; the
        // message below then sets the files done against the number asked for.
        std::cout << pelmor::export_summary(counts.tape_files, counts.other_files) << '\n';
        if (counts.stopped) {
            show_message(context, pelmor::stopped_message(pelmor::export_action, counts.files_done, items.size()));
        }
        // Success means that no error was reported on the way, so anything that prints a failure
        // during the export must also set reported_error.
        context.finish(!context.prompts.reported_error);
    });
}

}  // namespace

void register_pelmor_browse_commands(CLI::App& pelmor, CommandContext& context) {
    register_areas(pelmor, context);
    register_ls(pelmor, context);
    register_export(pelmor, context);
}

}  // namespace retrodisk::cli
