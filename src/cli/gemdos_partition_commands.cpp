// partitions, seek, write-pt, restore-pt, extract-partition
#include "cli/commands.h"

namespace retrodisk::cli {

void register_gemdos_partition_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
