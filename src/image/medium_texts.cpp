#include "image/medium_texts.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "image/medium_type.h"

namespace retrodisk::image {
namespace {
constexpr const char* access_denied_text = "Access to drive denied";
constexpr const char* access_denied_caption = "Admin ?";
}  // namespace

ui::Message access_denied_message() {
    return {access_denied_text, access_denied_caption, ui::Icon::warning, ui::Buttons::ok};
}

ui::Message access_denied_error_message() {
    return {access_denied_text, access_denied_caption, ui::Icon::error, ui::Buttons::ok};
}

ui::Message probably_pc_disk_question() {
    return {"Probably PC disk!", "Warning!", ui::Icon::warning, ui::Buttons::ok_cancel};
}

ui::Message file_open_failed_message() { return {"File open failed.", "Error", ui::Icon::warning, ui::Buttons::ok}; }

const char* medium_type_name(std::int32_t medium_type) {
    switch (medium_type) {
        case medium_pc_mbr: return "PC";
        case medium_pelmor: return "Pelmor";
        case medium_atari: return "Atari";
        case medium_fat_boot: return "FAT";
        default: return "unknown";
    }
}

ui::Message with_reason(ui::Message message, const std::string& reason) {
    if (!reason.empty()) message.text += "\n" + reason;
    return message;
}

std::string open_reason(const std::string& path, platform::OpenError error) {
    using platform::OpenError;
    if (path.empty()) return {};  // nothing was selected: there is no file to name
    switch (error) {
        case OpenError::none: return {};
        case OpenError::missing: return system_reason(path, ENOENT);
        case OpenError::denied: return system_reason(path, EACCES);
        case OpenError::busy: return system_reason(path, EBUSY);
        case OpenError::system_disk: return path + ": holds the running system";
        case OpenError::locked: return path + ": in use by another program";
        case OpenError::not_a_medium: {
            std::error_code ec;
            if (std::filesystem::is_directory(path, ec)) return system_reason(path, EISDIR);
            return path + ": not a file or a drive";
        }
        case OpenError::other: break;
    }
    return system_reason(path, errno);
}

std::string system_reason(const std::string& path, int error) {
    return path + ": " + (error != 0 ? std::strerror(error) : "unknown error");
}

}  // namespace retrodisk::image
