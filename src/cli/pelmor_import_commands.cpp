// pelmor import, pelmor erase, pelmor guess
#include "cli/commands.h"

namespace retrodisk::cli {

void register_pelmor_import_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
