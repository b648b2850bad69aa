/*
 * Drives the GemDos browser from command-line commands, with a window kept in memory in place of a
 * visible one. open_gemdos_browser must succeed first, since the other functions work on the
 * session and list of the run it returns. Failures set the exit status in the shared context and
 * come back as a null pointer or false. While the browser works, its path line is translated into
 * progress steps.
 */
#include "cli/gemdos_browser_run.h"

#include <iostream>

#include "app/gemdos_browser_ids.h"

namespace retrodisk::cli {

void BrowserWindow::set_text(int id, const std::string& text) {
    ui::MemoryWindow::set_text(id, text);
    // Only a line made up entirely of colons counts as progress; other text is just stored.
    if (id != app::gemdos_ids::path_line || text.empty() || text.find_first_not_of(':') != std::string::npos) return;
    if (text.size() == 1) {
        activity_.progress_reset();
        marks_ = 0;
    }
    // A line of n colons stands for n - 1 steps, and marks_ remembers those already made. After
    // ":" resets it, "::::" makes three steps and ":::::" then one more; repeating a line adds
    // none.
    for (; marks_ + 1 < text.size(); ++marks_) activity_.progress_step();
}

std::unique_ptr<BrowserRun> open_gemdos_browser(CommandContext& context, const MediumOptions& options,
                                                const std::string& command_name) {
    SelectedMedium selected = select_medium(context, options);
    if (!selected.ok) {
        if (!context.prompts.reported_error) std::cerr << command_name << ": " << selected.error << '\n';
        context.exit_code = exit_failed;
        return nullptr;
    }
    if (image::probably_pc_disk(context.state)) {
        auto answer = context.prompts.message_box(
            {"Probably PC disk!", "Warning!", ui::Icon::warning, ui::Buttons::ok_cancel});
        // A declined question has its own exit status, apart from failure; --yes answers it with
        // OK.
        if (answer != ui::Answer::ok) {
            context.exit_code = exit_cancelled;
            return nullptr;
        }
    }
    auto run = std::make_unique<BrowserRun>(context);
    if (!run->browser.open(run->ui)) {
        context.exit_code = exit_failed;
        return nullptr;
    }
    run->browser.init(run->ui);
    if (context.prompts.reported_error) {  // sector 0 could not be read
        context.exit_code = exit_failed;
        return nullptr;
    }
    return run;
}

bool choose_partition(CommandContext& context, BrowserRun& run, int row, const std::string& command_name,
                      bool open_volume) {
    int count = static_cast<int>(run.browser.session().partitions.size());
    // Rows count from 0, so three partitions allow 0 to 2 and an empty list refuses every row.
    if (row < 0 || row >= count) {
        std::cerr << command_name << ": no partition " << row << " (the medium lists " << count << ")\n";
        context.exit_code = exit_failed;
        return false;
    }
    run.window.list_set_current(app::gemdos_ids::partition_list, row);
    if (open_volume) {
        run.browser.command(run.ui, app::gemdos_ids::partition_list, 1);
    } else {
        // Without opening the volume no browser command runs, so the session's selection has to be
        // set by hand.
        run.browser.session().selected_partition = row;
    }
    return true;
}

// The first column is the row number that choose_partition accepts.
void print_partition_rows(BrowserRun& run) {
    const auto& partitions = run.browser.session().partitions;
    for (std::size_t k = 0; k < partitions.size(); ++k) {
        std::cout << k << '\t' << partitions[k].first_sector << '\t' << partitions[k].sector_count << '\t'
                  << run.window.list_text(app::gemdos_ids::partition_list, static_cast<int>(k)) << '\n';
    }
}

}  // namespace retrodisk::cli
