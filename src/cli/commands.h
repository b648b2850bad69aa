// Each group of commands registers itself on the application.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/command_context.h"

namespace retrodisk::cli {

void register_drive_commands(CLI::App& app, CommandContext& context);
void register_image_commands(CLI::App& app, CommandContext& context);
void register_gemdos_commands(CLI::App& app, CommandContext& context);
void register_pelmor_commands(CLI::App& app, CommandContext& context);
void register_mount_commands(CLI::App& app, CommandContext& context);

// The parts of the GemDos and Pelmor groups, one file each
void register_gemdos_partition_commands(CLI::App& app, CommandContext& context);
void register_gemdos_file_commands(CLI::App& app, CommandContext& context);
// These register below the "pelmor" command
void register_pelmor_browse_commands(CLI::App& pelmor, CommandContext& context);
void register_pelmor_import_commands(CLI::App& pelmor, CommandContext& context);
void register_pelmor_init_commands(CLI::App& pelmor, CommandContext& context);

}  // namespace retrodisk::cli
