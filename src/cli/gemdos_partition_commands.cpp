// partitions, seek, write-pt, restore-pt, extract-partition
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/gemdos_disk_access.h"
#include "gemdos/gemdos_texts.h"
#include "image/medium_texts.h"
#include "image/write_access.h"

namespace retrodisk::cli {
namespace {

// Unlike MEDIUM, --yes is stored straight in the shared context.prompts, so it needs no copying
// before the first question. options must outlive the parse.
CLI::App* disk_command(CLI::App& app, CommandContext& context, const char* name, const char* help,
                       MediumOptions& options) {
    auto* command = app.add_subcommand(name, help);
    command->add_option("MEDIUM", options.medium, "drive:N or an image file")->required();
    add_format_option(command, options);
    command->add_flag("--yes", context.prompts.yes, "Answer OK to every question (\"Probably PC disk!\")");
    return command;
}

// The scan over the first medium_sectors sectors, its progress on the console's
// bar, its rows printed when asked; false when it failed (message printed) or was stopped.
bool run_seek(CommandContext& context, gemdos::Disk& disk, bool print_rows) {
    auto& activity = context.activity;
    // Bar steps already drawn. The progress callback changes it by reference, so watch must not be
    // used after this function returns.
    std::size_t steps = 0;
    gemdos::SeekWatch watch;
    watch.stop_requested = [&activity] { return activity.abort_requested(); };
    // One mark per 2 % of the medium; the bar takes one step per mark after the first.
    watch.progress = [&activity, &steps](std::size_t marks) {
        if (marks == 1) {
            activity.progress_reset();
            steps = 0;
        }
        // The bar catches up to marks - 1. After the first mark, a call with 4 draws three steps
        // and leaves steps at 3; a second call with 4 then draws none.
        for (; steps + 1 < marks; ++steps) activity.progress_step();
    };
    activity.wait_cursor();
    gemdos::SeekOutcome outcome = gemdos::seek(disk, context.state.medium_sectors, watch);
    activity.arrow_cursor();
    // Rows are printed after a read failure or a stop as well. The line for no finds is held back
    // in those cases, because a search cut short cannot say that there are none.
    if (print_rows) {
        for (const auto& found : outcome.found) std::cout << gemdos::seek_row_text(found) << '\n';
        if (outcome.found.empty() && !outcome.read_failed && !outcome.stopped)
            std::cerr << gemdos::no_partitions_found_line << '\n';
    }
    if (outcome.read_failed) context.prompts.message_box(gemdos::sector_unread_message(outcome.failed_sector));
    // The result does not tell a read failure from a stop; callers ask activity.abort_requested()
    // for that.
    return !outcome.read_failed && !outcome.stopped;
}

// "Are you sure?" before sector 0 is written, then write access to the medium;
// false (exit status set) when cancelled or refused.
bool ask_sector0_write(CommandContext& context, gemdos::Disk& disk, const std::string& operation) {
    // The question comes first, so after a cancel no write access has been requested. Any answer
    // but OK counts as a cancel.
    if (context.prompts.message_box(gemdos::sector0_write_question(operation)) != ui::Answer::ok) {
        context.finish(false);
        return false;
    }
    if (image::obtain_write_access(context.state, *disk.medium, context.prompts)) return true;
    context.finish(false);
    return false;
}

}  // namespace

void register_gemdos_partition_commands(CLI::App& app, CommandContext& context) {
    static MediumOptions list_options;
    disk_command(app, context, "partitions", "List the partitions of a GemDos, FAT16 or PC disk", list_options)
        ->callback([&context] {
            auto disk = open_gemdos_disk(context, list_options, "partitions");
            if (!disk) return;
            print_partition_rows(*disk);
            // An empty list is a note, not a failure: the exit code stays as it was.
            if (disk->partitions.empty()) std::cerr << gemdos::no_partitions_found_line << '\n';
        });

    static MediumOptions seek_options;
    auto* seek = disk_command(app, context, "seek", "Search every sector for lost FAT16 partitions", seek_options);
    seek->add_option("--count", seek_options.count, "Sectors to search (default: the whole medium)");
    seek->callback([&context] {
        auto disk = open_gemdos_disk(context, seek_options, "seek");
        if (!disk) return;
        const bool done = run_seek(context, *disk, true);
        if (!done && context.activity.abort_requested())
            std::cerr << "seek: interrupted: the rows above are what it found until then\n";
        // done is false for a stopped search too, so the command fails even though its rows were
        // printed.
        context.finish(done);
    });

    static MediumOptions write_options;
    static std::string backup_path;
    auto* write_pt = disk_command(app, context, "write-pt",
                                  "Search for partitions, save sector 0 and write an Atari table of the finds",
                                  write_options);
    write_pt->add_option("--backup", backup_path, "File that receives the old sector 0")->required();
    write_pt->add_option("--count", write_options.count, "Sectors to search (default: the whole medium)");
    write_pt->callback([&context] {
        // A backup is never replaced: it may be the only copy of an earlier sector 0.
        std::error_code ignored;
        // symlink_status looks at the link itself, so a link whose target is gone also counts as
        // existing. A path that cannot be examined gives a type other than not_found and is
        // refused as well. The test stands before the medium is opened and before any question.
        if (std::filesystem::symlink_status(backup_path, ignored).type() != std::filesystem::file_type::not_found) {
            std::cerr << "write-pt: " << backup_path << ": the backup file exists already; name a new one\n";
            context.finish(false);
            return;
        }
        auto disk = open_gemdos_disk(context, write_options, "write-pt");
        // The question and the write access come before the search, so a long scan is not run only
        // to be refused at its end.
        if (!disk || !ask_sector0_write(context, *disk, "Write PT")) return;
        // write_table gets only the disk and the backup path, so the finds must reach it through
        // this same disk object. After a failed or stopped search it is not called, and sector 0
        // keeps its content.
        if (!run_seek(context, *disk, false)) {
            if (context.activity.abort_requested())
                std::cerr << "write-pt: interrupted during the search, sector 0 is as it was\n";
            context.finish(false);
            return;
        }
        const gemdos::TableWrite outcome = gemdos::write_table(*disk, backup_path);
        // Outcomes that have a message box text are handled first; the branches below cover those
        // without one.
        if (auto message = gemdos::table_write_message(outcome)) {
            context.prompts.message_box(*message);
        } else if (outcome == gemdos::TableWrite::backup_unopened) {
            std::cerr << "write-pt: cannot create " << backup_path << '\n';
        } else if (outcome == gemdos::TableWrite::nothing_to_write) {
            std::cerr << "write-pt: nothing to write, sector 0 is as it was\n";
            print_partition_rows(*disk);
        } else {
            print_partition_rows(*disk);
        }
        context.finish(outcome == gemdos::TableWrite::written || outcome == gemdos::TableWrite::nothing_to_write);
    });

    static MediumOptions restore_options;
    static std::string restore_path;
    auto* restore = disk_command(app, context, "restore-pt", "Write a saved sector 0 back and list its partitions",
                                 restore_options);
    restore->add_option("FILE", restore_path, "Sector 0 saved by write-pt")->required();
    restore->callback([&context] {
        auto disk = open_gemdos_disk(context, restore_options, "restore-pt");
        if (!disk) return;
        // Looks at the file alone, without the disk. In this check the status written means that
        // the file passed; nothing has been written yet.
        const gemdos::SavedSectorCheck check = gemdos::check_saved_sector(restore_path);
        // A file that failed the check skips the question and goes on to its message below.
        if (check.status == gemdos::TableRestore::written && !ask_sector0_write(context, *disk, "PT from file")) return;
        // After a failed check its status stands in as the outcome, so restore_table is not called
        // and one message path serves both cases.
        const gemdos::TableRestore outcome = check.status == gemdos::TableRestore::written
                                                 ? gemdos::restore_table(*disk, restore_path)
                                                 : check.status;
        // Having a message means failure here; the partition list is printed only without one.
        if (auto message = gemdos::table_restore_message(outcome, restore_path, check)) {
            context.prompts.message_box(*message);
            context.finish(false);
            return;
        }
        print_partition_rows(*disk);
        context.finish(true);
    });

    static MediumOptions extract_options;
    static int extract_row = -1;
    static std::string extract_path;
    auto* extract = disk_command(app, context, "extract-partition", "Copy one partition into an image file",
                                 extract_options);
    extract->add_option("--partition", extract_row, "Row K of the partition list (0-based)")->required();
    extract->add_option("OUT", extract_path, "Image file to write")->required();
    extract->add_flag("--swap", extract_options.swap, "Exchange the two bytes of every word (SWAP L/H)");
    extract->callback([&context] {
        auto disk = open_gemdos_disk(context, extract_options, "extract-partition");
        // The row is checked before the output path is used at all.
        if (!disk || !check_partition(context, *disk, extract_row, "extract-partition")) return;
        context.activity.wait_cursor();
        const gemdos::PartitionCopy copy = gemdos::extract_partition_file(
            *disk, extract_row, extract_path, context.state.swap_bytes, context.stop_poll());
        context.activity.arrow_cursor();
        // Printed whatever the outcome, ahead of the messages for a failed or stopped copy.
        std::cout << copy.partition.first_sector << ' ' << copy.partition.sector_count << '\n';
        if (auto message = gemdos::partition_copy_message(copy)) context.prompts.message_box(*message);
        if (copy.status == gemdos::PartitionCopy::Status::stopped)
            std::cerr << "extract-partition: " << gemdos::partition_copy_stopped_text(copy.bytes_written, extract_path)
                      << '\n';
        context.finish(copy.status == gemdos::PartitionCopy::Status::done);
    });
}

}  // namespace retrodisk::cli
