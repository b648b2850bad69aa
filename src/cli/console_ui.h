// The command line's side of the UI port: message boxes on standard error,
// questions answered by --yes or on a terminal, a progress bar, Ctrl-C as abort.
#pragma once

#include <string>
#include <vector>

#include "ui/activity.h"
#include "ui/prompts.h"

namespace retrodisk::cli {

class ConsolePrompts final : public ui::Prompts {
public:
    ui::Answer message_box(const ui::Message& message) override;
    // No file or folder dialog opens on the command line: the commands take paths as arguments.
    std::vector<std::string> choose_files(const ui::FileDialog& dialog) override;
    std::optional<std::string> choose_folder(const std::string& title) override;

    bool yes = false;              // --yes answers every question with OK
    bool cancelled = false;        // a question was answered with Cancel
    bool reported_error = false;   // a message box was shown
};

class ConsoleActivity final : public ui::Activity {
public:
    ConsoleActivity();
    ~ConsoleActivity() override;
    void progress_reset() override;
    void progress_step() override;
    bool abort_requested() override;
    void wait_cursor() override {}
    void arrow_cursor() override;
    void progress_text(const std::string& text) override;

private:
    void draw();
    std::string rate_;
    bool terminal_ = false;
    int steps_ = 0;
    bool drawn_ = false;
};

}  // namespace retrodisk::cli
