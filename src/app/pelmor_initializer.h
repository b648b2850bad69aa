// The Pelmor initializer (dialog 201): shapes a layout of 36 areas on the
// selected medium and writes it with "Perform Init".
#pragma once

#include <optional>

#include "image/medium.h"
#include "image/program_state.h"
#include "pelmor/area_layout.h"
#include "pelmor/perform_init.h"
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

// "Perform Init" and its outcome, also for the tests that drive the dialog.
using pelmor::InitOutcome;
using pelmor::perform_init;
using pelmor::write_layout;

}  // namespace retrodisk::app
