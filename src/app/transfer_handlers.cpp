#include "app/main_window.h"

namespace retrodisk::app {

// Read from sel'd, Write to sel'd and Create img.
void on_read_from_selected(ui::Ui&, image::ProgramState&) {}
void on_write_to_selected(ui::Ui&, image::ProgramState&) {}
void on_create_image(ui::Ui&, image::ProgramState&) {}

}  // namespace retrodisk::app
