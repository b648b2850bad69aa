#include "pelmor/perform_init.h"

#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_medium.h"

namespace retrodisk::pelmor {

InitOutcome perform_init(ui::Prompts& prompts, ui::Activity& activity, image::ProgramState& state,
                         const AreaLayout& layout) {
    const InitCheck check = check_init_layout(layout);
    if (check.refusal != InitCheck::Refusal::none) {
        prompts.message_box({init_refusal_text(layout, check), init_refusal_caption,
                             ui::Icon::warning, ui::Buttons::ok});
        return InitOutcome::refused;
    }
    if (prompts.message_box({"Are you sure?", "DATA LOSS DANGER!", ui::Icon::question, ui::Buttons::ok_cancel}) !=
        ui::Answer::ok)
        return InitOutcome::cancelled;
    if (image::probably_pc_disk(state) &&
        prompts.message_box({"Probably PC disk!", "Warning!", ui::Icon::warning, ui::Buttons::ok_cancel}) !=
            ui::Answer::ok)
        return InitOutcome::cancelled;

    auto medium = image::open_selected_medium(state, platform::Access::read_write, pelmor_layout(state));
    if (!medium) {
        prompts.message_box({"Access to drive denied", "Admin ?", ui::Icon::warning, ui::Buttons::ok});
        return InitOutcome::cannot_open;
    }
    if (state.drive_selected()) state.medium_path = image::selected_medium_path(state);
    return write_layout(prompts, activity, *medium, layout);
}

InitOutcome write_layout(ui::Prompts& prompts, ui::Activity& activity, image::Medium& medium,
                         const AreaLayout& layout) {
    activity.wait_cursor();
    const InitResult result = write_new_disk(medium, layout);
    activity.arrow_cursor();
    if (!result.ok) {
        prompts.message_box({init_failed_text(result), init_failed_caption, ui::Icon::error,
                             ui::Buttons::ok});
        return InitOutcome::write_failed;
    }
    return InitOutcome::written;
}

}  // namespace retrodisk::pelmor
