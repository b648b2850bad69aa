// An in-memory window, prompts and activity: tests script the answers and read
// every control back.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace retrodisk::ui {

class MemoryWindow : public Window {
public:
    // Lists created sorted keep their rows in order, as a sorted list box does.
    void make_sorted_list(int id) { sorted_.insert(id); }

    std::string text(int id) const override;
    void set_text(int id, const std::string& text) override;
    int list_add(int id, const std::string& row) override;
    void list_insert(int id, int index, const std::string& row) override;
    void list_delete(int id, int index) override;
    void list_reset(int id) override;
    int list_count(int id) const override;
    std::string list_text(int id, int index) const override;
    int list_caret(int id) const override;
    void list_set_current(int id, int index) override;
    std::vector<int> list_selection(int id) const override;
    void list_select_range(int id, int first, int last, bool selected) override;
    void list_set_top(int id, int index) override;
    bool checked(int id) const override;
    void set_checked(int id, bool on) override;
    void set_pressed(int id, bool pressed) override;
    void repaint() override { ++repaints; }

    // Read back by tests
    std::vector<std::string> rows(int id) const;
    bool pressed(int id) const { return pressed_.count(id) != 0; }
    int top_index(int id) const;
    int repaints = 0;

private:
    struct List {
        std::vector<std::string> rows;
        std::set<int> selected;
        int caret = -1;
        int top = 0;
    };
    std::map<int, std::string> texts_;
    std::map<int, List> lists_;
    std::map<int, bool> checks_;
    std::set<int> sorted_;
    std::set<int> pressed_;
};

class MemoryPrompts : public Prompts {
public:
    Answer message_box(const Message& message) override;
    std::vector<std::string> choose_files(const FileDialog& dialog) override;
    std::optional<std::string> choose_folder(const std::string& title) override;

    // Scripted answers, taken in order; when none is left: OK, and cancel for choices.
    std::deque<Answer> answers;
    std::deque<std::vector<std::string>> file_choices;
    std::deque<std::optional<std::string>> folder_choices;

    std::vector<Message> messages;       // every box shown
    std::vector<FileDialog> file_dialogs;  // every file dialog shown
};

class MemoryActivity : public Activity {
public:
    void progress_reset() override { ++resets; steps = 0; }
    void progress_step() override { ++steps; }
    bool abort_requested() override { ++polls; return abort_at_poll > 0 && polls >= abort_at_poll; }
    void wait_cursor() override { waiting = true; }
    void arrow_cursor() override { waiting = false; }

    int abort_at_poll = 0;  // the poll (1-based) at which the user asks to stop; 0 never
    int polls = 0;
    int steps = 0;
    int resets = 0;
    bool waiting = false;
};

class MemoryDialogHost : public DialogHost {
public:
    // Called with the dialog's own Ui after init; closes the dialog when it returns.
    using Script = std::function<void(DialogTemplate, DialogController&, Ui&)>;
    void run_modal(DialogTemplate which, DialogController& controller) override;
    void open_url(const std::string& url) override { urls.push_back(url); }

    Script script;
    std::vector<DialogTemplate> opened;
    std::vector<std::string> urls;
    MemoryWindow dialog_window;  // the window of the open (or last) dialog
    // A dialog shares the prompts and activity of the window that opened it.
    Prompts* prompts = nullptr;
    Activity* activity = nullptr;
};

// One window with its prompts, activity and dialog host, ready for a handler.
struct MemoryUi {
    MemoryUi() {
        dialogs.prompts = &prompts;
        dialogs.activity = &activity;
    }
    MemoryUi(const MemoryUi&) = delete;
    MemoryUi& operator=(const MemoryUi&) = delete;
    MemoryWindow window;
    MemoryPrompts prompts;
    MemoryActivity activity;
    MemoryDialogHost dialogs;
    Ui ui{window, prompts, activity, dialogs};
};

}  // namespace retrodisk::ui
