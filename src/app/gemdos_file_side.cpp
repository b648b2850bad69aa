#include "app/gemdos_file_side.h"

namespace retrodisk::app {

bool GemdosFileSide::handles(int) const { return false; }
void GemdosFileSide::command(ui::Ui&, GemdosBrowserSession&, int, int) {}
void GemdosFileSide::open_partition(ui::Ui&, GemdosBrowserSession&) {}

}  // namespace retrodisk::app
