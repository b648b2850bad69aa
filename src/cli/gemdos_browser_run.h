// The GemDos browser on the command line: the dialog's controller driven on an
// in-memory window, opened on MEDIUM exactly as File transfer opens it.
#pragma once

#include <memory>
#include <string>

#include "app/gemdos_browser.h"
#include "cli/command_context.h"
#include "ui/memory_ui.h"

namespace retrodisk::cli {

// Shows the scan's progress marks of label 310 as the console's progress bar.
class BrowserWindow final : public ui::MemoryWindow {
public:
    explicit BrowserWindow(ui::Activity& activity) : activity_(activity) {}
    void set_text(int id, const std::string& text) override;

private:
    ui::Activity& activity_;
    std::size_t marks_ = 0;
};

struct BrowserRun {
    explicit BrowserRun(CommandContext& context)
        : window(context.activity), ui{window, context.prompts, context.activity, context.dialogs},
          browser(context.state) {}
    BrowserWindow window;
    ui::Ui ui;
    app::GemdosBrowser browser;
};

// Selects MEDIUM, asks "Probably PC disk!" for a large drive, opens the browser
// and lists the partitions. nullptr when it did not open (exit code set).
std::unique_ptr<BrowserRun> open_gemdos_browser(CommandContext& context, const MediumOptions& options,
                                                const std::string& command_name);

// Chooses row K of the partition list as a click on it would (opening its volume
// unless `open_volume` is false); false (exit code set, message printed) when the
// list has no such row.
bool choose_partition(CommandContext& context, BrowserRun& run, int row, const std::string& command_name,
                      bool open_volume = true);

// "K<TAB>first_sector<TAB>sector_count<TAB>row text" for every row of list 304.
void print_partition_rows(BrowserRun& run);

}  // namespace retrodisk::cli
