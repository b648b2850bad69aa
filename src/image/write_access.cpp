/*
 * Moves an open medium from read-only to read-write access and words the reason when that is
 * refused. reopen_for_writing swaps the storage inside the Medium and reports the outcome;
 * obtain_write_access wraps it and shows the refusal to the user. said_write_protected asks the
 * platform about write protection without touching the open medium. The remaining functions turn
 * an open error into text for the message boxes.
 */
#include "image/write_access.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "image/drive_use_texts.h"
#include "image/medium_texts.h"
#include "image/storage.h"

namespace retrodisk::image {
namespace {

// Stands in for the medium while no handle is open: nothing is read or written,
// and as it counts as read-only the next write asks for access again.
class ClosedStorage final : public Storage {
public:
    std::size_t read_at(std::uint64_t, void*, std::size_t) override { return 0; }
    std::size_t write_at(std::uint64_t, const void*, std::size_t) override { return 0; }
    std::int64_t size() const override { return -1; }
    bool flush() override { return false; }
    bool read_only() const override { return true; }
};

}  // namespace

WriteAccess reopen_for_writing(const ProgramState& state, Medium& medium) {
    WriteAccess access;
    access.path = selected_medium_path(state);
    // A medium already open for writing keeps its storage, so repeated calls do not reopen it.
    if (!medium.storage().read_only()) {
        access.granted = true;
        return access;
    }
    // Our own shared read lock would refuse the writer's lock: let go of it first.
    medium.replace_storage(std::make_unique<ClosedStorage>());
    // Opened only after the old storage has been replaced; while that one still held its lock,
    // this open could be refused by our own program.
    OpenedStorage opened = open_storage_with_reason(access.path, platform::Access::read_write);
    if (opened.storage) {
        medium.replace_storage(std::move(opened.storage));
        access.granted = true;
        return access;
    }
    access.error = opened.error;
    // After a refusal the medium goes back to reading, so it stays usable. If this open fails too,
    // ClosedStorage remains in place: reads and writes then move 0 bytes, and the next call tries
    // again because it counts as read-only.
    auto reader = open_storage(access.path, platform::Access::read);
    if (reader) medium.replace_storage(std::move(reader));
    return access;
}

// Shows a box only on refusal. On true, the medium already holds a writable storage and the caller
// can write at once.
bool obtain_write_access(const ProgramState& state, Medium& medium, ui::Prompts& prompts) {
    const WriteAccess access = reopen_for_writing(state, medium);
    if (!access.granted) prompts.message_box(medium_read_only_message(access));
    return access.granted;
}

bool said_write_protected(const ProgramState& state, ui::Prompts& prompts) {
    const std::string target = selected_medium_path(state);
    const platform::WriteBlock block = platform::write_block(target);
    // Only these two blocks are reported here. False means that neither was found, not that write
    // access will be granted, so obtain_write_access is still needed.
    if (block != platform::WriteBlock::write_protected && block != platform::WriteBlock::read_only_fs) return false;
    prompts.message_box(medium_read_only_message({.path = target, .error = platform::OpenError::read_only}));
    return true;
}

std::string open_error_reason(const std::string& path, platform::OpenError error) {
    // read_only skips the general refusal text, so that the switch below can tell a
    // write-protected medium from a read-only file system.
    const std::string refusal = error == platform::OpenError::read_only ? std::string() : open_refusal_text(path, error);
    if (!refusal.empty()) return refusal;
    switch (error) {
        case platform::OpenError::none: return {};
        case platform::OpenError::missing: return "No such file or directory";
        case platform::OpenError::denied: return "Permission denied";
        case platform::OpenError::busy: return "Device or resource busy";
        case platform::OpenError::system_disk: return "Holds the running system";
        case platform::OpenError::not_a_medium: {
            std::error_code ec;
            // The error_code overload does not throw: a path that cannot be examined counts as no
            // directory and gets the second text.
            return std::filesystem::is_directory(path, ec) ? "Is a directory" : "Not a file or block device";
        }
        case platform::OpenError::locked: {
            const std::string holder = platform::lock_holder(path);
            return holder.empty() ? "In use by another program" : "In use by another program (" + holder + ")";
        }
        case platform::OpenError::read_only:
            // The error alone does not say which of the two it was, so the platform is asked again
            // about this path.
            return platform::write_block(path) == platform::WriteBlock::write_protected ? "write-protected"
                                                                                       : "Read-only file system";
        case platform::OpenError::other: break;
    }
    // The system's own words, e.g. "No space left on device", from errno: right
    // only while no call since the failed open has changed it, so callers ask
    // before anything else.
    return errno != 0 ? std::strerror(errno) : "Cannot be opened";
}

ui::Message with_open_reason(ui::Message message, const std::string& path, platform::OpenError error) {
    return with_reason(std::move(message), open_reason(path, error));
}

// Needs both path and error filled in, as reopen_for_writing leaves them after a refusal, because
// the reason is worked out from the two.
ui::Message medium_read_only_message(const WriteAccess& refused) {
    return with_open_reason({"The medium is read-only", "Error", ui::Icon::error, ui::Buttons::ok}, refused.path,
                            refused.error);
}

}  // namespace retrodisk::image
