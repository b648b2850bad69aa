// Tells when a disk is added, removed or changed (a card put in or taken out, a
// loop device given or losing its file), from the kernel's own device events.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

struct udev;
struct udev_monitor;

namespace retrodisk::gui {

class DriveMonitor final : public QObject {
public:
    // Calls `changed` once for every batch of disk events. Inactive (no calls)
    // when the system's device events cannot be received.
    explicit DriveMonitor(std::function<void()> changed, QObject* parent = nullptr);
    ~DriveMonitor() override;
    DriveMonitor(const DriveMonitor&) = delete;
    DriveMonitor& operator=(const DriveMonitor&) = delete;

private:
    void receive();

    std::function<void()> changed_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace retrodisk::gui
