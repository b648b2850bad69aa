#include "pelmor/perform_init.h"

#include "image/medium_texts.h"
#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_medium.h"
#include "pelmor/pelmor_texts.h"

namespace retrodisk::pelmor {

InitOutcome perform_init(ui::Prompts& prompts, ui::Activity& activity, image::ProgramState& state,
                         const AreaLayout& layout) {
    const InitCheck check = check_init_layout(layout);
    if (check.refusal != InitCheck::Refusal::none) {
        prompts.message_box(init_refused_message(layout, check));
        return InitOutcome::refused;
    }
    if (prompts.message_box(init_question()) != ui::Answer::ok) return InitOutcome::cancelled;
    if (image::probably_pc_disk(state) && prompts.message_box(image::probably_pc_disk_question()) != ui::Answer::ok)
        return InitOutcome::cancelled;

    auto medium = image::open_selected_medium(state, platform::Access::read_write, pelmor_layout(state));
    if (!medium) {
        prompts.message_box(image::access_denied_message());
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
        prompts.message_box(init_failed_message(result));
        return InitOutcome::write_failed;
    }
    return InitOutcome::written;
}

}  // namespace retrodisk::pelmor
