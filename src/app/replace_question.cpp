#include "app/replace_question.h"

#include <memory>

namespace retrodisk::app {

std::function<bool(const std::string&)> ask_before_replacing(
    ui::Ui& ui, std::function<ui::Message(const std::string&)> question) {
    // Shared so that copies of the asker remember "Yes to all" together.
    auto replace_all = std::make_shared<bool>(false);
    return [&ui, question = std::move(question), replace_all](const std::string& name) {
        if (*replace_all) return true;
        const ui::Answer answer = ui.prompts.message_box(question(name));
        *replace_all = answer == ui::Answer::yes_to_all;
        return answer != ui::Answer::cancel;
    };
}

}  // namespace retrodisk::app
