// Modal dialogs opened by a window: the front end builds the dialog from its
// template and routes its commands to the controller until the controller closes it.
#pragma once

#include <string>
#include <vector>

#include "ui/activity.h"
#include "ui/prompts.h"
#include "ui/window.h"

namespace retrodisk::ui {

class DialogHost;

// The three faces of one window that a handler needs.
struct Ui {
    Window& window;
    Prompts& prompts;
    Activity& activity;
    DialogHost& dialogs;
};

class DialogController {
public:
    virtual ~DialogController() = default;
    virtual void init(Ui& ui) = 0;
    // A command of control `id` (notification `code`, 1 = list selection changed).
    // Returns true when the dialog should close.
    virtual bool command(Ui& ui, int id, int code) = 0;

    // Files dragged in from the desktop. `takes_files` names the controls that
    // take them (`window_itself` for the window as a whole); `files_dropped`
    // runs like a command with the dropped paths.
    virtual bool takes_files(int) const { return false; }
    virtual void files_dropped(Ui&, int, const std::vector<std::string>&) {}
    // Rows dragged out to the desktop. `gives_files` names the lists whose rows
    // can be dragged; `files_dragged` writes the selected rows into `folder`
    // and returns the paths of what it wrote there (nothing: no drag).
    virtual bool gives_files(int) const { return false; }
    virtual std::vector<std::string> files_dragged(Ui&, int, const std::string&) { return {}; }
};

// The control ID that stands for a window as a whole, for files dropped on it.
constexpr int window_itself = 0;

enum class DialogTemplate { main_window, pelmor_browser = 155, pelmor_initializer = 201, gemdos_browser = 301 };

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Runs the dialog until its controller asks to close.
    virtual void run_modal(DialogTemplate which, DialogController& controller) = 0;
    // Opens a document or web address with the desktop's viewer; result ignored.
    virtual void open_url(const std::string& url) = 0;
};

}  // namespace retrodisk::ui
