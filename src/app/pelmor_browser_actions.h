// The Pelmor browser's buttons that change a disk or the geometry: "PC > Pel.",
// "Erase sel." and "Guess geo.". The browser's controller calls them.
#pragma once

#include "ui/dialog.h"

namespace retrodisk::app {

struct PelmorBrowserSession;  // app/pelmor_browser_session.h

void import_pc_files(ui::Ui& ui, PelmorBrowserSession& session);       // button 111
void erase_selected_files(ui::Ui& ui, PelmorBrowserSession& session);  // button 113
void guess_geometry(ui::Ui& ui, PelmorBrowserSession& session);        // button 116

// The open-file dialog of "PC > Pel.": several ZX files at once.
ui::FileDialog import_file_dialog();

}  // namespace retrodisk::app
