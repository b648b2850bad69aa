#include "app/main_window.h"

namespace retrodisk::app {

void run_gemdos_browser(ui::Ui&, image::ProgramState&) {}

}  // namespace retrodisk::app
