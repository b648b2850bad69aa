/*
 * Builds the wording for problems with a medium as plain values and strings. Only
 * large_drive_confirmed shows anything, through the prompts it is given; the other functions leave
 * display to their caller. Reasons are made as "path: cause" and can then be joined to a message
 * by with_reason.
 */
#include "image/medium_texts.h"

#include <cerrno>
#include <cstring>

#include "image/medium_type.h"
#include "image/write_access.h"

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

bool large_drive_confirmed(const ProgramState& state, ui::Prompts& prompts) {
    // The order matters: the question appears only for a probable PC disk, and any answer but OK
    // counts as a refusal.
    return !probably_pc_disk(state) || prompts.message_box(probably_pc_disk_question()) == ui::Answer::ok;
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
    // The message was taken by value, so the caller's own copy keeps its text.
    if (!reason.empty()) message.text += "\n" + reason;
    return message;
}

std::string open_reason(const std::string& path, platform::OpenError error) {
    // Nothing selected: there is no file to name.
    if (path.empty() || error == platform::OpenError::none) return {};
    return path + ": " + open_error_reason(path, error);
}

std::string system_reason(const std::string& path, int error) {
    // An error of 0 carries no cause, and strerror would describe it as success, so a neutral text
    // replaces it.
    return path + ": " + (error != 0 ? std::strerror(error) : "unknown error");
}

std::string compressed_not_in_build(Compression kind) {
    return std::string(compression_name(kind)) + " images are not in this build";
}

const char* mounting_not_in_build() { return "mounting is not in this build"; }

}  // namespace retrodisk::image
