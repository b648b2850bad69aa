#include "cli/commands.h"

namespace retrodisk::cli {

void register_image_commands(CLI::App&, CommandContext&) {}

}  // namespace retrodisk::cli
