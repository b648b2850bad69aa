// The command line's side of the UI port: message boxes on standard error,
// questions answered by --yes or on a terminal, a progress bar, stop signals as abort.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/activity.h"
#include "ui/prompts.h"

namespace retrodisk::cli {

// Ctrl-C, SIGTERM and SIGHUP no longer end the process: they ask the running
// command to stop at its next safe point (ConsoleActivity::abort_requested), and
// a question waiting for its answer returns as Cancel. Installed once, at start.
void install_stop_signals();
// The default actions back, for a loop that installs its own handlers (the mount's).
void release_stop_signals();
// The stop signal that came (SIGINT, SIGTERM, SIGHUP), or 0.
int stop_signal_received();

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
