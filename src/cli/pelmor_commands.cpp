#include "cli/commands.h"

namespace retrodisk::cli {

void register_pelmor_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
