// drives, identify
#include <iostream>

#include "cli/command_context.h"
#include "cli/commands.h"
#include "image/drive_list.h"
#include "image/medium_texts.h"

namespace retrodisk::cli {

void register_drive_commands(CLI::App& app, CommandContext& context) {
    auto* drives = app.add_subcommand("drives", "List drives 0..9 with their sizes");
    // The callback runs during parsing, after this function has returned, so it holds the context
    // by reference and the context must live until then.
    drives->callback([&context] {
        for (const auto& row : image::list_drives(context.state)) std::cout << row << '\n';
    });

    // Static because CLI11 writes into it and the callback reads it after this function has
    // returned; the callback can use it without capturing it.
    static MediumOptions identify_options;
    auto* identify = app.add_subcommand("identify", "Select a medium and tell what its sector 0 holds");
    identify->add_option("MEDIUM", identify_options.medium, "drive:N or an image file")->required();
    add_format_option(identify, identify_options);
    identify->callback([&context] {
        // Makes a --format that contradicts the header an error here, where other commands may
        // take it as given.
        identify_options.check_format = true;
        SelectedMedium selected = select_medium(context, identify_options);
        if (!selected.ok) {
            // Printed only when no message box has already told the user why.
            if (!context.prompts.reported_error) std::cerr << "identify: " << selected.error << '\n';
            context.exit_code = exit_failed;
            return;
        }
        const auto& s = context.state;
        // A single space from recognition is printed as an empty value.
        std::string holds = selected.recognition.holds == " " ? "" : selected.recognition.holds;
        std::cout << "holds: " << holds << '\n'
                  << "medium_type: " << s.medium_type << " (" << image::medium_type_name(s.medium_type) << ")\n"
                  << "swapped: " << (s.medium_swapped ? "yes" : "no") << '\n'
                  << "sectors: " << s.medium_sectors << '\n'
                  << "geometry: " << s.sectors_per_track << ' ' << s.heads << ' ' << s.cylinders << '\n'
                  << "format: " << format_name(s.image_format) << '\n';
    });
}

}  // namespace retrodisk::cli
