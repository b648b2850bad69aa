/*
 * Shows the progress of a long operation that runs on the GUI thread, and lets the user stop it.
 * The operation must call abort_requested now and then, as that is where waiting events are
 * processed; the progress calls repaint the bar at once.
 */
#include "gui/qt_activity.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace retrodisk::gui {

namespace {

// Holds back user input while an operation polls, and notes a request to stop.
class AbortWatch : public QObject {
public:
    // Starts false in each poll, so a stop request is reported by one call only.
    bool abort = false;

protected:
    // True swallows the event. Paint events and timers reach the default case, so windows still
    // redraw; a close is refused.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) abort = true;
                return true;
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) abort = true;
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
            case QEvent::Wheel:
                return true;
            case QEvent::Close:
                event->ignore();
                return true;
            default: return false;
        }
    }
};

}  // namespace

QtActivity::~QtActivity() { arrow_cursor(); }

void QtActivity::progress_reset() {
    if (!bar_) return;
    bar_->setValue(bar_->minimum());
    bar_->repaint();
}

void QtActivity::progress_step() {
    if (!bar_) return;
    // Steps beyond the maximum leave the bar full.
    bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
    bar_->repaint();
}

bool QtActivity::abort_requested() {
    AbortWatch watch;
    qApp->installEventFilter(&watch);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&watch);
    wait_cursor();
    return watch.abort;
}

void QtActivity::wait_cursor() {
    // Qt stacks override cursors, so `waiting_` keeps one restore to each set.
    if (waiting_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting_ = true;
}

void QtActivity::arrow_cursor() {
    if (!waiting_) return;
    QApplication::restoreOverrideCursor();
    waiting_ = false;
}

}  // namespace retrodisk::gui
