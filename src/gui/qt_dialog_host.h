// Runs the program's modal dialogs from their templates, and opens pages.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "ui/dialog.h"

namespace retrodisk::gui {

class QtDialogHost final : public ui::DialogHost {
public:
    QtDialogHost(ui::Prompts& prompts, ui::Activity& activity) : prompts_(prompts), activity_(activity) {}

    void set_owner(QWidget* owner) { owner_ = owner; }
    // Shows every dialog as it opens (after its controller's init), for tests and renders.
    std::function<void(ui::DialogTemplate, class QtWindow&)> on_open;
    // Opens a page in the desktop's viewer; replaced in tests.
    std::function<void(const std::string& url)> opener;

    void run_modal(ui::DialogTemplate which, ui::DialogController& controller) override;
    // "help/help.htm" is the program's help page; anything else an address.
    void open_url(const std::string& url) override;

private:
    ui::Prompts& prompts_;
    ui::Activity& activity_;
    QWidget* owner_ = nullptr;
};

}  // namespace retrodisk::gui
