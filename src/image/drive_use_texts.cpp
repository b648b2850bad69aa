/*
 * Words the messages and list markers for drives that the system is using. The refusal text starts
 * from the error of a failed open and, for a busy drive, looks up what holds it, so that the
 * message can name the mount points or swaps and the step that frees the drive.
 */
#include "image/drive_use_texts.h"

#include <vector>

namespace retrodisk::image {
namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Three items read "a, b and c"; a single one stands alone.
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

std::string drive_in_use_text(const std::string& path, const platform::DriveUse& use) {
    std::vector<std::string> holders;
    if (!use.mount_points.empty()) holders.push_back("mounted on " + joined(use.mount_points));
    if (!use.swaps.empty()) holders.push_back("used as swap (" + joined(use.swaps) + ")");
    // Busy, yet neither mounted nor swap: there is no step to suggest.
    if (holders.empty()) return "Drive in use: " + path + " is held by another program.";
    // At least one list is filled here, so no mount points means swap only.
    std::string action = use.mount_points.empty() ? "Turn its swap off first."
                         : use.swaps.empty()       ? "Unmount it first."
                                                   : "Unmount it and turn its swap off first.";
    return "Drive in use: " + path + " is " + joined(holders) + ". " + action;
}

std::string system_drive_text(const std::string& path) {
    return path + " holds the running system. It is not written.";
}

std::string open_refusal_text(const std::string& path, platform::OpenError error) {
    switch (error) {
        // The use is looked up now, after the failed open, and can differ from what the drive list
        // showed.
        case platform::OpenError::busy: return drive_in_use_text(path, platform::drive_use(path));
        case platform::OpenError::system_disk: return system_drive_text(path);
        case platform::OpenError::read_only: return "The medium is read-only";
        default: return {};
    }
}

std::string drive_use_marker(const platform::DriveUse& use) {
    // Tested first, so a system drive that is also mounted shows " (system)".
    if (use.holds_system) return " (system)";
    if (use.mounted()) return " (mounted)";
    return {};
}

}  // namespace retrodisk::image
