// Asking before an extract or export replaces a PC file of the same name.
#pragma once

#include <functional>
#include <string>

#include "ui/dialog.h"

namespace retrodisk::app {

// Asks `question(name)` for each PC file that exists, until the user answers
// "Yes to all"; No (Cancel) keeps that file. One asker serves one extract.
std::function<bool(const std::string&)> ask_before_replacing(
    ui::Ui& ui, std::function<ui::Message(const std::string&)> question);

}  // namespace retrodisk::app
