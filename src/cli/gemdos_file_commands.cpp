// ls, get, put, mkdir
#include "cli/commands.h"

namespace retrodisk::cli {

void register_gemdos_file_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
