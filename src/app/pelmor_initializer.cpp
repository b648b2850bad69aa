#include "app/main_window.h"

namespace retrodisk::app {

void run_pelmor_initializer(ui::Ui&, image::ProgramState&) {}

}  // namespace retrodisk::app
