// The file side of the GemDos browser: the FAT volume of the chosen partition,
// the directory list, extraction and adding.
#pragma once

#include "app/gemdos_browser_session.h"
#include "ui/dialog.h"

namespace retrodisk::app {

class GemdosFileSide {
public:
    // True for the controls this side answers.
    bool handles(int id) const;
    void command(ui::Ui& ui, GemdosBrowserSession& session, int id, int code);
    // A row of the partition list was chosen: open its volume and list the root.
    void open_partition(ui::Ui& ui, GemdosBrowserSession& session);
};

}  // namespace retrodisk::app
