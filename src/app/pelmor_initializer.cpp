/*
 * Lets the user shape an area layout in memory and write it to the selected medium on request.
 * Each control changes layout_ through the pelmor functions and then redraws the texts that depend
 * on it. Changing one area replaces only its row, while a new data start or sector size rebuilds
 * the whole list and drops the selected area. The medium is handed the layout only by the perform
 * command.
 */
#include "app/pelmor_initializer.h"

#include <string>

#include "app/main_window.h"
#include "app/pelmor_initializer_ids.h"
#include "image/medium_texts.h"
#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_medium.h"
#include "pelmor/perform_init.h"

namespace retrodisk::app {

using namespace init_ids;

void PelmorInitializer::init(ui::Ui& ui) {
    auto& w = ui.window;
    // Set before the layout is proposed, because proposed_layout works from this state.
    state_.sector_factor = 1;
    layout_ = pelmor::proposed_layout(state_);
    w.set_text(data_at_edit, "1");
    show_capacity(w);
    fill_rows(w);
    show_totals(w);
}

bool PelmorInitializer::command(ui::Ui& ui, int id, int code) {
    auto& w = ui.window;
    switch (id) {
        case area_list:
            if (code == selection_changed) {
                const int caret = w.list_caret(area_list);
                // Keeps selected_area_ a valid area index, which the later calls rely on without
                // checking again.
                if (caret >= 0 && caret < pelmor::area_count) {
                    selected_area_ = caret;
                    show_selection(w);
                }
            }
            return false;
        case area_smaller: change_selected(w, pelmor::shrink_area); return false;
        case area_larger: change_selected(w, pelmor::grow_area); return false;
        case cat_fewer: change_selected(w, pelmor::fewer_cat_sectors); return false;
        case cat_more: change_selected(w, pelmor::more_cat_sectors); return false;
        case data_at_label: apply_data_at(w); return false;
        case big_sectors: toggle_big_sectors(w); return false;
        case perform:
            // The dialog closes itself only when the medium can't be opened; after any other
            // outcome it stays open with the layout as it was shaped.
            return pelmor::perform_init(ui.prompts, ui.activity, state_, layout_) == InitOutcome::cannot_open;
        case exit:
        case cancel: return true;
        default: return false;
    }
}

void PelmorInitializer::show_capacity(ui::Window& w) {
    w.set_text(total_capacity,
               pelmor::kb_text(layout_, static_cast<std::int64_t>(pelmor::total_sectors(layout_))));
    w.set_text(pelmor_place, pelmor::kb_text(layout_, pelmor::pelmor_place(layout_)));
}

void PelmorInitializer::fill_rows(ui::Window& w) {
    w.list_reset(area_list);
    for (int i = 0; i < pelmor::area_count; ++i) w.list_add(area_list, pelmor::area_row(layout_, i));
    // Rebuilding the list loses its highlight, so the selected area is dropped as well. The size
    // buttons then do nothing until a row is picked.
    selected_area_.reset();
}

void PelmorInitializer::show_totals(ui::Window& w) {
    const auto used = static_cast<std::int64_t>(pelmor::used_sectors(layout_));
    w.set_text(total_sizes, std::to_string(pelmor::sectors_kb(layout_, used)));
    w.set_text(free_kb, std::to_string(pelmor::sectors_kb(layout_, pelmor::free_sectors(layout_))));
}

void PelmorInitializer::show_selection(ui::Window& w) {
    // Needs a selected area: the list handler sets one just before calling, and change_selected
    // returns early without one.
    const int area = *selected_area_;
    w.set_text(data_size, std::to_string(pelmor::data_size_kb(layout_, area)));
    w.set_text(share, std::to_string(pelmor::place_share_permille(layout_, area)));
    w.set_text(cat_slots, std::to_string(pelmor::cat_slots(layout_, area)));
}

// Serves all four size buttons, which differ only in the function passed as change. Its result
// isn't used: the texts are redrawn even if the layout stayed the same.
void PelmorInitializer::change_selected(ui::Window& w, bool (*change)(pelmor::AreaLayout&, int)) {
    if (!selected_area_) return;
    const int area = *selected_area_;
    change(layout_, area);
    show_selection(w);
    // The row is replaced by deleting it and inserting its new text at the same index, so row
    // numbers remain area numbers. The highlight has to be set again afterwards.
    w.list_delete(area_list, area);
    w.list_insert(area_list, area, pelmor::area_row(layout_, area));
    w.list_set_current(area_list, area);
    show_totals(w);
}

void PelmorInitializer::apply_data_at(ui::Window& w) {
    layout_.data_start_cylinder = pelmor::data_start_modulo(w.text(data_at_edit));
    // Cylinder 0 is not accepted as the data start. It becomes 1, and the edit is corrected to
    // show the value in use.
    if (layout_.data_start_cylinder == 0) {
        layout_.data_start_cylinder = 1;
        w.set_text(data_at_edit, "1");
    }
    show_capacity(w);
    fill_rows(w);
    show_totals(w);
}

void PelmorInitializer::toggle_big_sectors(ui::Window& w) {
    pelmor::set_big_sectors(layout_, state_, w.checked(big_sectors));
    show_capacity(w);
    fill_rows(w);
    show_totals(w);
}

void run_pelmor_initializer(ui::Ui& ui, image::ProgramState& state) {
    PelmorInitializer initializer(state);
    ui.dialogs.run_modal(ui::DialogTemplate::pelmor_initializer, initializer);
}

}  // namespace retrodisk::app
