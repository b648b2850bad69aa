// Progress and abort of long operations: the progress bar (0..49), the abort
// poll and the cursors.
#pragma once

#include <string>

namespace retrodisk::ui {

class Activity {
public:
    virtual ~Activity() = default;
    virtual void progress_reset() = 0;          // bar to position 0
    virtual void progress_step() = 0;           // one step of 50
    // Takes pending input; true when the user asked to stop (right button, Esc, Ctrl-C).
    virtual bool abort_requested() = 0;
    virtual void wait_cursor() = 0;
    virtual void arrow_cursor() = 0;
    // Rate and time left of a transfer ("12.3 MB/s, 0:42 left"), a few times a second.
    virtual void progress_text(const std::string& /*text*/) {}
};

// For work that nobody watches.
class SilentActivity final : public Activity {
public:
    void progress_reset() override {}
    void progress_step() override {}
    bool abort_requested() override { return false; }
    void wait_cursor() override {}
    void arrow_cursor() override {}
};

}  // namespace retrodisk::ui
