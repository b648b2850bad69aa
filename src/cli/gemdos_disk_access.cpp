/*
 * Takes a medium named on the command line to an open partition volume, in steps that build on
 * each other. open_gemdos_disk yields a disk whose partition list has been read, check_partition
 * tests a row number against that list, and open_gemdos_volume turns the row into a volume.
 * Refusals come back as an empty optional or false, so callers simply return.
 */
#include "cli/gemdos_disk_access.h"

#include <iostream>

#include "gemdos/gemdos_texts.h"
#include "image/medium_texts.h"
#include "cli/compressed_refusal.h"

namespace retrodisk::cli {

std::optional<gemdos::Disk> open_gemdos_disk(CommandContext& context, const MediumOptions& options,
                                             const std::string& command_name) {
    SelectedMedium selected = select_medium(context, options);
    if (!selected.ok) {
        // select_medium may have shown its error in a message box already; the console line is
        // only for errors that were not shown.
        if (!context.prompts.reported_error) std::cerr << command_name << ": " << selected.error << '\n';
        context.exit_code = exit_failed;
        return std::nullopt;
    }
    if (refuse_compressed(context)) {
        return std::nullopt;
    }
    if (!image::large_drive_confirmed(context.state, context.prompts)) {
        context.exit_code = exit_cancelled;
        return std::nullopt;
    }
    std::optional<gemdos::Disk> disk = gemdos::open_disk(context.state);
    if (!disk) {
        context.prompts.message_box(image::access_denied_message());
        context.exit_code = exit_failed;
        return std::nullopt;
    }
    // A disk whose list could not be read is not handed out, since the row check and the printing
    // work on disk.partitions.
    if (!gemdos::read_partition_list(*disk)) {
        context.prompts.message_box(gemdos::sector_unread_message(0));
        context.exit_code = exit_failed;
        return std::nullopt;
    }
    return disk;
}

bool check_partition(CommandContext& context, const gemdos::Disk& disk, int k, const std::string& command_name) {
    if (disk.has_partition(k)) return true;
    std::cerr << command_name << ": no partition " << k << " (the medium lists " << disk.partitions.size() << ")\n";
    context.exit_code = exit_failed;
    return false;
}

void print_partition_rows(const gemdos::Disk& disk) {
    for (std::size_t k = 0; k < disk.partitions.size(); ++k) {
        const auto& listed = disk.partitions[k];
        std::cout << k << '\t' << listed.partition.first_sector << '\t' << listed.partition.sector_count << '\t'
                  << gemdos::partition_row_text(listed) << '\n';
    }
}

std::optional<gemdos::Volume> open_gemdos_volume(CommandContext& context, gemdos::Disk& disk, int k,
                                                 const std::string& command_name) {
    if (!check_partition(context, disk, k, command_name)) return std::nullopt;
    gemdos::VolumeOpen opened = gemdos::open_partition_volume(disk, k);
    if (!opened.volume) {
        context.prompts.message_box(gemdos::partition_refused_message(opened.error, opened.geometry));
        context.exit_code = exit_failed;
    }
    // After a refusal the optional is empty, so this one return serves both outcomes.
    return std::move(opened.volume);
}

}  // namespace retrodisk::cli
