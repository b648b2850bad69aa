#include "gui/drive_monitor.h"

#include <libudev.h>

#include <cstring>

namespace retrodisk::gui {

DriveMonitor::DriveMonitor(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    udev_ = udev_new();
    if (udev_ == nullptr) return;
    // The kernel's events, not udevd's: machines without udevd have only these,
    // and disks (cards, loop devices) are announced there as well.
    monitor_ = udev_monitor_new_from_netlink(udev_, "kernel");
    if (monitor_ == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk") < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0)
        return;
    int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { receive(); });
}

DriveMonitor::~DriveMonitor() {
    notifier_.reset();
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (udev_ != nullptr) udev_unref(udev_);
}

void DriveMonitor::receive() {
    // Everything queued is read at once (the socket does not block), so that a
    // burst of events probes the list once.
    bool disk_changed = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* type = udev_device_get_devtype(device);
        const char* action = udev_device_get_action(device);
        if (type != nullptr && std::strcmp(type, "disk") == 0 && action != nullptr &&
            (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0 || std::strcmp(action, "change") == 0))
            disk_changed = true;
        udev_device_unref(device);
    }
    if (disk_changed && changed_) changed_();
}

}  // namespace retrodisk::gui
