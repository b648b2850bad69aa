/*
 * Takes a new disk layout from its checks through the user's consent to the write. Refusals that
 * need no consent come first, then the questions, then write access, and write_layout runs last,
 * so no earlier return has started writing the layout. The outcome tells the caller which stage
 * ended the run.
 */
#include "pelmor/perform_init.h"

#include "image/medium_texts.h"
#include "image/write_access.h"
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
    // Measured before any question: a file is never grown, a drive never written past its end.
    auto medium = image::open_selected_medium(state, platform::Access::read, pelmor_layout(state));
    if (!medium) {
        prompts.message_box(image::access_denied_message());
        return InitOutcome::cannot_open;
    }
    const std::uint64_t needed = total_sectors(layout);
    // A layout that needs exactly sector_count() sectors still fits.
    if (needed > medium->sector_count()) {
        prompts.message_box(init_too_large_message(needed, medium->sector_count(), image::selected_medium_path(state)));
        return InitOutcome::refused;
    }
    if (image::said_write_protected(state, prompts)) return InitOutcome::cannot_open;
    if (prompts.message_box(init_question()) != ui::Answer::ok) return InitOutcome::cancelled;
    if (!image::large_drive_confirmed(state, prompts)) return InitOutcome::cancelled;

    // The medium has been open for reading so far; write access is requested only once the last
    // question is answered.
    if (!image::obtain_write_access(state, *medium, prompts)) return InitOutcome::cannot_open;
    if (state.drive_selected()) state.medium_path = image::selected_medium_path(state);
    return write_layout(prompts, activity, *medium, layout);
}

InitOutcome write_layout(ui::Prompts& prompts, ui::Activity& activity, image::Medium& medium,
                         const AreaLayout& layout) {
    activity.wait_cursor();
    const InitResult result = write_new_disk(medium, layout);
    // The arrow returns before the failure message, so the user does not answer a box under the
    // wait cursor.
    activity.arrow_cursor();
    if (!result.ok) {
        prompts.message_box(init_failed_message(result));
        return InitOutcome::write_failed;
    }
    return InitOutcome::written;
}

}  // namespace retrodisk::pelmor
