#include "image/medium_texts.h"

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

}  // namespace retrodisk::image
