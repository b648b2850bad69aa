/*
 * Builds the pelmor command, which demands a subcommand of its own, and hands it to three
 * registrations that add theirs.
 */
#include "cli/commands.h"

namespace retrodisk::cli {

void register_pelmor_commands(CLI::App& app, CommandContext& context) {
    auto* pelmor = app.add_subcommand("pelmor", "Pelmor DOS disks of the ZX Spectrum");
    pelmor->require_subcommand(1);
    register_pelmor_browse_commands(*pelmor, context);
    register_pelmor_import_commands(*pelmor, context);
    register_pelmor_init_commands(*pelmor, context);
}

}  // namespace retrodisk::cli
