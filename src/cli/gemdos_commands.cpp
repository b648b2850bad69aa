/*
 * Registers both groups of GemDos subcommands, partitions before files, on one shared context.
 */
#include "cli/commands.h"

namespace retrodisk::cli {

void register_gemdos_commands(CLI::App& app, CommandContext& context) {
    register_gemdos_partition_commands(app, context);
    register_gemdos_file_commands(app, context);
}

}  // namespace retrodisk::cli
