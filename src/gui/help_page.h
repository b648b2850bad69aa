// Where the help page lies: beside the program, in the installed share folder,
// or in the source tree it was built from.
#pragma once

#include <QString>

namespace retrodisk::gui {

// The first of the places that holds help/help.htm, or empty when none does.
QString find_help_page(const QString& program_dir);

}  // namespace retrodisk::gui
