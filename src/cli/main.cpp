// retrodisk-cli: every operation of the desktop program from a shell.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/commands.h"
#include "platform/elevation.h"

namespace {

// --elevate on every command that opens a drive (the ones taking a MEDIUM).
void add_elevate_flags(CLI::App& app) {
    // The empty filter makes CLI11 return the registered subcommands; the call without an argument
    // would give only those already parsed, none at this point.
    for (CLI::App* command : app.get_subcommands({})) {
        if (command->get_option_no_throw("MEDIUM") != nullptr) {
            command->add_flag_callback(
                "--elevate", [] { retrodisk::platform::set_drive_elevation(true); },
                "Ask the system (polkit) for a drive this user may not open");
        }
        // Recursion reaches nested commands, such as ls below pelmor.
        add_elevate_flags(*command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace retrodisk::cli;
    install_stop_signals();
    CLI::App app{"retrodisk-cli: images, GemDos partitions and Pelmor disks of Atari ST and ZX Spectrum machines"};
    app.set_version_flag("--version", std::string("retrodisk-cli ") + RETRODISK_VERSION);
    app.require_subcommand(1);
    CommandContext context;
    register_drive_commands(app, context);
    register_image_commands(app, context);
    register_gemdos_commands(app, context);
    register_pelmor_commands(app, context);
    register_mount_commands(app, context);
    // This must follow the registrations, because it walks the commands that exist by now.
    add_elevate_flags(app);
    try {
        // The command callbacks run inside parse, so context has to outlive it and holds the exit
        // status afterwards.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11 prints the error here; its own code is dropped for exit_usage. Help and version
        // also derive from ParseError, hence their earlier handlers.
        app.exit(e);
        return exit_usage;
    }
    return context.exit_code;
}
