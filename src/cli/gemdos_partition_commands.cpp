// partitions, seek, write-pt, restore-pt, extract-partition
#include <iostream>

#include "app/gemdos_browser_ids.h"
#include "app/gemdos_partition_side.h"
#include "cli/commands.h"
#include "cli/gemdos_browser_run.h"

namespace retrodisk::cli {
namespace {

namespace ids = app::gemdos_ids;

CLI::App* browser_command(CLI::App& app, CommandContext& context, const char* name, const char* help,
                          MediumOptions& options) {
    auto* command = app.add_subcommand(name, help);
    command->add_option("MEDIUM", options.medium, "drive:N or an image file")->required();
    add_format_option(command, options);
    command->add_flag("--yes", context.prompts.yes, "Answer OK to every question (\"Probably PC disk!\")");
    return command;
}

void print_list(BrowserRun& run, int id) {
    for (const auto& row : run.window.rows(id)) std::cout << row << '\n';
}

// Seek P over the first medium_sectors sectors; false when the scan failed or was stopped.
bool run_seek(CommandContext& context, BrowserRun& run) {
    auto outcome = app::seek_lost_partitions(run.ui, run.browser.session());
    context.activity.arrow_cursor();
    return !outcome.read_failed && !outcome.stopped;
}

int exit_for(CommandContext& context, app::ActionResult result) {
    return context.finish(result != app::ActionResult::failed);
}

}  // namespace

void register_gemdos_partition_commands(CLI::App& app, CommandContext& context) {
    static MediumOptions list_options;
    browser_command(app, context, "partitions", "List the partitions of a GemDos, FAT16 or PC disk", list_options)
        ->callback([&context] {
            auto run = open_gemdos_browser(context, list_options, "partitions");
            if (run) print_partition_rows(*run);
        });

    static MediumOptions seek_options;
    auto* seek = browser_command(app, context, "seek", "Search every sector for lost FAT16 partitions", seek_options);
    seek->add_option("--count", seek_options.count, "Sectors to search (default: the whole medium)");
    seek->callback([&context] {
        auto run = open_gemdos_browser(context, seek_options, "seek");
        if (!run) return;
        bool ok = run_seek(context, *run);
        print_list(*run, ids::file_list);
        context.finish(ok);
    });

    static MediumOptions write_options;
    static std::string backup_path;
    auto* write_pt = browser_command(app, context, "write-pt",
                                     "Search for partitions, save sector 0 and write an Atari table of the finds",
                                     write_options);
    write_pt->add_option("--backup", backup_path, "File that receives the old sector 0")->required();
    write_pt->add_option("--count", write_options.count, "Sectors to search (default: the whole medium)");
    write_pt->callback([&context] {
        auto run = open_gemdos_browser(context, write_options, "write-pt");
        if (!run) return;
        if (!run_seek(context, *run)) {
            context.finish(false);
            return;
        }
        context.prompts.file_choices.push_back({backup_path});
        auto result = app::write_table_from_scan(run->ui, run->browser.session());
        if (result == app::ActionResult::failed && !context.prompts.reported_error) {
            std::cerr << "write-pt: cannot create " << backup_path << '\n';
        }
        if (result == app::ActionResult::done) print_partition_rows(*run);
        exit_for(context, result);
    });

    static MediumOptions restore_options;
    static std::string restore_path;
    auto* restore = browser_command(app, context, "restore-pt", "Write a saved sector 0 back and list its partitions",
                                    restore_options);
    restore->add_option("FILE", restore_path, "Sector 0 saved by write-pt")->required();
    restore->callback([&context] {
        auto run = open_gemdos_browser(context, restore_options, "restore-pt");
        if (!run) return;
        context.prompts.file_choices.push_back({restore_path});
        auto result = app::restore_table_from_file(run->ui, run->browser.session());
        if (result == app::ActionResult::done) print_partition_rows(*run);
        exit_for(context, result);
    });

    static MediumOptions extract_options;
    static int extract_row = -1;
    static std::string extract_path;
    auto* extract = browser_command(app, context, "extract-partition", "Copy one partition into an image file",
                                    extract_options);
    extract->add_option("--partition", extract_row, "Row K of the partition list (0-based)")->required();
    extract->add_option("OUT", extract_path, "Image file to write")->required();
    extract->add_flag("--swap", extract_options.swap, "Exchange the two bytes of every word (SWAP L/H)");
    extract->callback([&context] {
        auto run = open_gemdos_browser(context, extract_options, "extract-partition");
        if (!run || !choose_partition(context, *run, extract_row, "extract-partition", false)) return;
        context.prompts.file_choices.push_back({extract_path});
        auto result = app::extract_selected_partition(run->ui, run->browser.session());
        const auto& handoff = context.state.partition_handoff;
        if (handoff.set) std::cout << handoff.first_sector << ' ' << handoff.sector_count << '\n';
        exit_for(context, result);
    });
}

}  // namespace retrodisk::cli
