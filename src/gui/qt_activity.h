// Progress, abort and cursors of long operations, which run on the GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressBar>

#include "ui/activity.h"

namespace retrodisk::gui {

class QtActivity final : public ui::Activity {
public:
    ~QtActivity() override;
    void set_progress_bar(QProgressBar* bar) { bar_ = bar; }

    void progress_reset() override;
    void progress_step() override;
    // Runs the pending events; meanwhile clicks and keys reach no control, and a
    // right-button press or Esc asks to stop.
    bool abort_requested() override;
    void wait_cursor() override;
    void arrow_cursor() override;

private:
    QPointer<QProgressBar> bar_;
    bool waiting_ = false;
};

}  // namespace retrodisk::gui
