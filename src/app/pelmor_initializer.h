// The Pelmor initializer (dialog 201): shapes a layout of 36 areas on the
// selected medium and writes it with "Perform Init".
#pragma once

#include <optional>

#include "image/medium.h"
#include "image/program_state.h"
#include "pelmor/area_layout.h"
#include "ui/dialog.h"

namespace retrodisk::app {

class PelmorInitializer final : public ui::DialogController {
public:
    explicit PelmorInitializer(image::ProgramState& state) : state_(state) {}
    void init(ui::Ui& ui) override;
    bool command(ui::Ui& ui, int id, int code) override;

    const pelmor::AreaLayout& layout() const { return layout_; }

private:
    void show_capacity(ui::Window& window);
    void fill_rows(ui::Window& window);
    void show_totals(ui::Window& window);
    void show_selection(ui::Window& window);
    void change_selected(ui::Window& window, bool (*change)(pelmor::AreaLayout&, int));
    void apply_data_at(ui::Window& window);
    void toggle_big_sectors(ui::Window& window);

    image::ProgramState& state_;
    pelmor::AreaLayout layout_;
    std::optional<int> selected_area_;
};

enum class InitOutcome {
    written,
    cancelled,     // a question was answered with Cancel
    refused,       // the layout does not fit; nothing was written
    cannot_open,   // "Access to drive denied": the dialog closes
    write_failed,  // the disk is now incomplete
};

// "Perform Init": the questions, the checks, opening the selected medium and
// writing the layout. Shows every message itself.
InitOutcome perform_init(ui::Prompts& prompts, ui::Activity& activity, image::ProgramState& state,
                         const pelmor::AreaLayout& layout);
// Its last step on the opened medium: writes the layout, or says that the disk
// is now incomplete.
InitOutcome write_layout(ui::Prompts& prompts, ui::Activity& activity, image::Medium& medium,
                         const pelmor::AreaLayout& layout);

}  // namespace retrodisk::app
