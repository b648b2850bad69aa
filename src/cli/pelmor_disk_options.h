// What the pelmor commands share: the MEDIUM, --format and --chs options, and
// opening the selected medium as the Pelmor browser does.
#pragma once

#include "cli/command_context.h"
#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_texts.h"

namespace retrodisk::cli {

void add_disk_options(CLI::App* command, MediumOptions& options);

// A message box of the browser, printed as "CAPTION: TEXT".
void show_message(CommandContext& context, const pelmor::MessageText& message);

// Selects MEDIUM and opens it as the browser does; on failure the reason is
// printed and the exit status set.
pelmor::OpenedDisk open_disk(CommandContext& context, const MediumOptions& options, const char* command,
                             platform::Access access = platform::Access::read);

}  // namespace retrodisk::cli
