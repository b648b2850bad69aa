// mount, unmount in a build without FUSE 3: each says so and fails, whatever
// it is given, without opening the medium.
#include <iostream>

#include "cli/commands.h"
#include "image/medium_texts.h"

namespace retrodisk::cli {

void register_mount_commands(CLI::App& app, CommandContext& context) {
    for (const char* name : {"mount", "unmount"}) {
        auto* command = app.add_subcommand(name, image::mounting_not_in_build());
        command->allow_extras();
        command->callback([&context, name] {
            std::cerr << name << ": " << image::mounting_not_in_build() << '\n';
            context.exit_code = exit_failed;
        });
    }
}

}  // namespace retrodisk::cli
