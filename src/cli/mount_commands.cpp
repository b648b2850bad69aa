// mount, unmount
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "image/medium_texts.h"
#include "image/program_state.h"
#include "mount/fuse_mount.h"
#include "mount/mount_medium.h"
#include "mount/unmount.h"

namespace retrodisk::cli {
namespace {

// Resolves links and dots in the part of the path that exists and accepts a tail that does not. If
// the resolution reports an error, the text comes back as it was given.
std::string absolute_path(const std::string& path) {
    std::error_code error;
    auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path : p.string();
}

void register_mount(CLI::App& app, CommandContext& context) {
    // CLI11 keeps references to these variables and fills them during parse, after this function
    // has returned; ordinary locals would be gone by then.
    static MediumOptions options;
    static std::string folder;
    static bool read_only = false;
    static bool foreground = false;
    auto* command = app.add_subcommand("mount", "Show the partitions or Pelmor areas of MEDIUM as folders of DIR");
    command->add_option("MEDIUM", options.medium, "drive:N or an image file")->required();
    command->add_option("DIR", folder, "The folder the medium appears in")->required();
    command->add_flag("--read-only", read_only, "Change nothing on the medium");
    command->add_flag("-f,--foreground", foreground, "Stay in the foreground until unmounted");
    command->add_flag("--yes", context.prompts.yes, "Answer OK to every question (\"Probably PC disk!\")");
    add_format_option(command, options);
    add_chs_option(command, options);
    command->callback([&context] {
        // The folder is checked before the medium is selected, so a wrong DIR ends the command
        // without a question about the drive.
        const std::string target = absolute_path(folder);
        if (!std::filesystem::is_directory(target)) {
            std::cerr << "mount: " << folder << ": not a folder\n";
            context.exit_code = exit_failed;
            return;
        }
        SelectedMedium selected = select_medium(context, options);
        if (!selected.ok) {
            // When the prompts have already reported an error, a second line for the same failure
            // is left out.
            if (!context.prompts.reported_error) std::cerr << "mount: " << selected.error << '\n';
            context.exit_code = exit_failed;
            return;
        }
        // A large drive is more likely the PC's own disk than a card: asked as
        // the browsers ask before they show it.
        if (!image::large_drive_confirmed(context.state, context.prompts)) {
            context.exit_code = exit_cancelled;
            return;
        }
        // The second value tells whether --chs was given; an empty string means it was not.
        mount::MountChoice choice{read_only, !options.chs.empty()};
        mount::MountOpen opened = mount::open_mount_tree(context.state, choice,
                                                         [](const std::string& line) { std::cerr << line << '\n'; });
        // Notes come before the test of the tree, so they are shown even when opening failed.
        for (const auto& note : opened.notes) std::cerr << note << '\n';
        if (!opened.tree) {
            std::cerr << "mount: " << options.medium << ": " << opened.error << '\n';
            context.exit_code = exit_failed;
            return;
        }
        // Last look at the stop request before the handlers are released below: a Ctrl-C during
        // the opening ends the command here instead of going on to mount.
        if (context.activity.abort_requested()) {
            std::cerr << "mount: interrupted before " << folder << " was mounted\n";
            context.exit_code = exit_failed;
            return;
        }
        // From here the FUSE loop's own handlers end the mount on these signals.
        release_stop_signals();
        // Read-only follows what the opening settled on, not the flag alone. Both paths are made
        // absolute, so they no longer depend on the working directory.
        mount::MountSettings settings{absolute_path(image::selected_medium_path(context.state)), target,
                                      opened.read_only, foreground};
        switch (mount::serve(*opened.tree, settings)) {
        // A normal end leaves the exit status as it was; only the two failures change it.
        case mount::ServeResult::unmounted: break;
        case mount::ServeResult::setup_failed:
        case mount::ServeResult::mount_failed:
            std::cerr << "mount: " << folder << ": not mounted\n";
            context.exit_code = exit_failed;
            break;
        }
    });
}

void register_unmount(CLI::App& app, CommandContext& context) {
    static std::string folder;
    auto* command = app.add_subcommand("unmount", "End the mount at DIR once everything written is stored");
    command->add_option("DIR", folder, "The folder of the mount")->required();
    command->callback([&context] {
        std::string reason;
        // Cases that return keep the exit status; those that break reach the exit_failed below the
        // switch. A new result must pick one of the two.
        switch (mount::unmount(mount::mount_point_path(folder), reason)) {
        case mount::UnmountResult::done: return;
        // Counts as success, since the mount is gone as asked, but the user is told that unstored
        // data is lost.
        case mount::UnmountResult::server_gone:
            std::cerr << "unmount: " << folder
                      << ": its serving process had ended; the mount is ended, what it had not stored is lost\n";
            return;
        case mount::UnmountResult::not_mounted: std::cerr << "unmount: " << folder << ": not a retrodisk mount\n"; break;
        case mount::UnmountResult::refused:
        // For these two results the text comes from reason, which unmount receives to fill in.
        case mount::UnmountResult::medium_held: std::cerr << "unmount: " << folder << ": " << reason << '\n'; break;
        }
        context.exit_code = exit_failed;
    });
}

}  // namespace

void register_mount_commands(CLI::App& app, CommandContext& context) {
    register_mount(app, context);
    register_unmount(app, context);
}

}  // namespace retrodisk::cli
