// The GemDos browser (dialog 301): the partition side here, the file side in
// GemdosFileSide; both work on one session.
#pragma once

#include "app/gemdos_browser_session.h"
#include "app/gemdos_file_side.h"
#include "image/program_state.h"
#include "ui/dialog.h"

namespace retrodisk::app {

class GemdosBrowser final : public ui::DialogController {
public:
    explicit GemdosBrowser(image::ProgramState& state) : session_(state) {}

    // Opens the browser's handle on the selected medium; false (after its
    // message) when the dialog must not open.
    bool open(ui::Ui& ui);
    void init(ui::Ui& ui) override;
    bool command(ui::Ui& ui, int id, int code) override;

    // Row k of list 304 was chosen.
    void choose_partition(ui::Ui& ui, int row);

    GemdosBrowserSession& session() { return session_; }
    GemdosFileSide& file_side() { return file_side_; }

private:
    GemdosBrowserSession session_;
    GemdosFileSide file_side_;
};

}  // namespace retrodisk::app
