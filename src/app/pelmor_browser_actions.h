// The Pelmor browser's buttons that change a disk or the geometry: "PC > Pel.",
// "Erase sel." and "Guess geo.". The browser's controller calls them.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"

namespace retrodisk::app {

struct PelmorBrowserSession;  // app/pelmor_browser_session.h

void import_pc_files(ui::Ui& ui, PelmorBrowserSession& session);       // button 111
// Imports PC files as "PC > Pel." does after its dialog (files dropped on the
// browser come here); the stems are those the last "PC > Pel." read.
void import_paths(ui::Ui& ui, PelmorBrowserSession& session, const std::vector<std::string>& paths);
void erase_selected_files(ui::Ui& ui, PelmorBrowserSession& session);  // button 113
void guess_geometry(ui::Ui& ui, PelmorBrowserSession& session);        // button 116

// The open-file dialog of "PC > Pel.": several ZX files at once.
ui::FileDialog import_file_dialog();

}  // namespace retrodisk::app
