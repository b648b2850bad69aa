// "Perform Init" on the selected medium: the questions before a disk is
// overwritten, the layout's checks, opening the medium and writing the new disk.
// The Pelmor initializer and the command line both run it.
#pragma once

#include "image/medium.h"
#include "image/program_state.h"
#include "pelmor/area_layout.h"
#include "ui/activity.h"
#include "ui/prompts.h"

namespace retrodisk::pelmor {

enum class InitOutcome {
    written,
    cancelled,     // a question was answered with Cancel
    refused,       // the layout does not fit; nothing was written
    cannot_open,   // "Access to drive denied": the dialog closes
    write_failed,  // the disk is now incomplete
};

// The questions, the checks, opening the selected medium and writing the
// layout. Shows every message itself.
InitOutcome perform_init(ui::Prompts& prompts, ui::Activity& activity, image::ProgramState& state,
                         const AreaLayout& layout);
// Its last step on the opened medium: writes the layout, or says that the disk
// is now incomplete.
InitOutcome write_layout(ui::Prompts& prompts, ui::Activity& activity, image::Medium& medium,
                         const AreaLayout& layout);

}  // namespace retrodisk::pelmor
