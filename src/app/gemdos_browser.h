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
    // PC files dropped on the file list are added; rows dragged out of it are extracted.
    bool takes_files(int id) const override;
    void files_dropped(ui::Ui& ui, int id, const std::vector<std::string>& paths) override;
    bool gives_files(int id) const override { return takes_files(id); }
    std::vector<std::string> files_dragged(ui::Ui& ui, int id, const std::string& folder) override;

    // Row k of list 304 was chosen.
    void choose_partition(ui::Ui& ui, int row);

    GemdosBrowserSession& session() { return session_; }
    GemdosFileSide& file_side() { return file_side_; }

private:
    GemdosBrowserSession session_;
    GemdosFileSide file_side_;
};

}  // namespace retrodisk::app
