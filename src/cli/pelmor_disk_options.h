// What the pelmor commands share: the MEDIUM, --format and --chs options, and
// opening the selected medium as the Pelmor browser does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command_context.h"
#include "pelmor/file_reference.h"
#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_texts.h"

namespace retrodisk::cli {

void add_disk_options(CLI::App* command, MediumOptions& options, CommandContext& context);

// A message box of the browser, printed as "CAPTION: TEXT".
void show_message(CommandContext& context, const ui::Message& message);

// Selects MEDIUM and opens it as the browser does; on failure the reason is
// printed and the exit status set. Without --chs the geometry is the one the
// guess finds (printed on standard error); a geometry at which the catalogues
// cannot be found is refused. The guess command itself takes the medium as it is.
enum class Geometry { checked, as_given };
pelmor::OpenedDisk open_disk(CommandContext& context, const MediumOptions& options, const char* command,
                             platform::Access access = platform::Access::read, Geometry geometry = Geometry::checked);

// Checks that every FILE names an area as AREA:SLOT or AREA:NAME, before the
// medium is opened; a wrong one is a usage error.
bool file_references_well_formed(CommandContext& context, const char* command, const std::vector<std::string>& files);

// Finds every FILE in its area's catalogue, in the order given; the first one
// not found ends the command with the reason.
std::optional<std::vector<pelmor::FileReference>> resolve_file_references(CommandContext& context, const char* command,
                                                                         const pelmor::Disk& disk,
                                                                         pelmor::Catalogue& catalogue,
                                                                         const std::vector<std::string>& files);

}  // namespace retrodisk::cli
