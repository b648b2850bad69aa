// pelmor areas, pelmor ls, pelmor export
#include "cli/commands.h"

namespace retrodisk::cli {

void register_pelmor_browse_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
