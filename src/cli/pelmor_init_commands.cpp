// pelmor layout, pelmor init
#include "cli/commands.h"

namespace retrodisk::cli {

void register_pelmor_init_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
