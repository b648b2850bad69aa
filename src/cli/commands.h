// Each group of commands registers itself on the application.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/command_context.h"

namespace retrodisk::cli {

void register_drive_commands(CLI::App& app, CommandContext& context);
void register_image_commands(CLI::App& app, CommandContext& context);
void register_gemdos_commands(CLI::App& app, CommandContext& context);
void register_pelmor_commands(CLI::App& app, CommandContext& context);

}  // namespace retrodisk::cli
