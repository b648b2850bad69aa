#include "cli/commands.h"

namespace retrodisk::cli {

void register_gemdos_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
