// What the GemDos commands share: MEDIUM opened as the GemDos browser opens it,
// the partition rows as they are printed, and a partition's volume.
#pragma once

#include <optional>
#include <string>

#include "cli/command_context.h"
#include "gemdos/disk.h"
#include "gemdos/volume.h"

namespace retrodisk::cli {

// Selects MEDIUM, asks "Probably PC disk!" for a large drive, opens it and reads
// its partition list. Nothing when it did not open (message printed, exit code set).
std::optional<gemdos::Disk> open_gemdos_disk(CommandContext& context, const MediumOptions& options,
                                             const std::string& command_name);

// False (message printed, exit code set) when the list has no row K.
bool check_partition(CommandContext& context, const gemdos::Disk& disk, int k, const std::string& command_name);

// "K<TAB>first_sector<TAB>sector_count<TAB>row text" for every partition.
void print_partition_rows(const gemdos::Disk& disk);

// Opens the volume of row K; nothing when refused (message printed, exit code set).
std::optional<gemdos::Volume> open_gemdos_volume(CommandContext& context, gemdos::Disk& disk, int k,
                                                 const std::string& command_name);

}  // namespace retrodisk::cli
