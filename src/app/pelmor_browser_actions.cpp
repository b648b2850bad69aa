#include "app/pelmor_browser_actions.h"

namespace retrodisk::app {

void import_pc_files(ui::Ui&, PelmorBrowserSession&) {}
void erase_selected_files(ui::Ui&, PelmorBrowserSession&) {}
void guess_geometry(ui::Ui&, PelmorBrowserSession&) {}

}  // namespace retrodisk::app
