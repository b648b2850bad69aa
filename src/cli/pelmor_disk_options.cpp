#include "cli/pelmor_disk_options.h"

#include <iostream>

namespace retrodisk::cli {

void add_disk_options(CLI::App* command, MediumOptions& options) {
    command->add_option("MEDIUM", options.medium, "drive:N or an image file")->required();
    add_format_option(command, options);
    add_chs_option(command, options);
}

void show_message(CommandContext& context, const pelmor::MessageText& message) {
    context.prompts.message_box({message.text, message.caption, ui::Icon::warning, ui::Buttons::ok});
}

pelmor::OpenedDisk open_disk(CommandContext& context, const MediumOptions& options, const char* command,
                             platform::Access access) {
    pelmor::OpenedDisk opened;
    SelectedMedium selected = select_medium(context, options);
    if (!selected.ok) {
        if (!context.prompts.reported_error) std::cerr << command << ": " << selected.error << '\n';
        opened.error = pelmor::OpenedDisk::Error::cannot_open;
        context.exit_code = exit_failed;
        return opened;
    }
    opened = pelmor::open_pelmor_disk(context.state, access);
    switch (opened.error) {
        case pelmor::OpenedDisk::Error::cannot_open: show_message(context, pelmor::access_denied_message()); break;
        case pelmor::OpenedDisk::Error::table_unreadable:
            show_message(context, pelmor::area_table_unread_message());
            break;
        case pelmor::OpenedDisk::Error::none: break;
    }
    if (opened.error != pelmor::OpenedDisk::Error::none) context.exit_code = exit_failed;
    return opened;
}

}  // namespace retrodisk::cli
