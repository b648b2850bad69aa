/*
 * Stands in for the user interface by keeping control state in maps keyed by control id and by
 * answering prompts from queues. Setters create a control's entry on first use, while getters look
 * it up without creating it and return an empty or default value for an unknown id. Prompts log
 * what was asked before taking the next scripted answer. A modal dialog runs to its end inside
 * run_modal, as init followed by the test's script.
 */
#include "support/memory_ui.h"

#include <algorithm>

namespace retrodisk::ui {

std::string MemoryWindow::text(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

void MemoryWindow::set_text(int id, const std::string& text) { texts_[id] = text; }

int MemoryWindow::list_add(int id, const std::string& row) {
    auto& list = lists_[id];
    if (sorted_.count(id) != 0) {
        // The binary search needs rows already in order, so a list must be marked sorted before it
        // gets rows. Equal rows go after the existing ones: adding b to a, b, c returns index 2.
        auto pos = std::upper_bound(list.rows.begin(), list.rows.end(), row);
        int index = static_cast<int>(pos - list.rows.begin());
        list_insert(id, index, row);
        return index;
    }
    list.rows.push_back(row);
    return static_cast<int>(list.rows.size()) - 1;
}

void MemoryWindow::list_insert(int id, int index, const std::string& row) {
    auto& list = lists_[id];
    // An index outside the list, such as -1, appends the row.
    if (index < 0 || index > static_cast<int>(list.rows.size())) index = static_cast<int>(list.rows.size());
    list.rows.insert(list.rows.begin() + index, row);
    std::set<int> moved;
    // Selection is held as row numbers, so those at or after the new row move up by one: with 1
    // and 3 selected, an insert at 2 leaves 1 and 4. The caret and top index stay as they are.
    for (int s : list.selected) moved.insert(s >= index ? s + 1 : s);
    list.selected = moved;
}

void MemoryWindow::list_delete(int id, int index) {
    auto& list = lists_[id];
    if (index < 0 || index >= static_cast<int>(list.rows.size())) return;
    list.rows.erase(list.rows.begin() + index);
    std::set<int> moved;
    for (int s : list.selected) {
        // The deleted row drops out of the selection and later ones move down: with 1 and 3
        // selected, deleting 1 leaves 2.
        if (s != index) moved.insert(s > index ? s - 1 : s);
    }
    list.selected = moved;
}

// Also puts the caret back to -1 and the top to 0. The sorted mark is kept apart from the list and
// survives.
void MemoryWindow::list_reset(int id) { lists_[id] = List{}; }

int MemoryWindow::list_count(int id) const {
    auto it = lists_.find(id);
    return it == lists_.end() ? 0 : static_cast<int>(it->second.rows.size());
}

std::string MemoryWindow::list_text(int id, int index) const {
    auto it = lists_.find(id);
    if (it == lists_.end() || index < 0 || index >= static_cast<int>(it->second.rows.size())) return {};
    return it->second.rows[static_cast<std::size_t>(index)];
}

int MemoryWindow::list_caret(int id) const {
    auto it = lists_.find(id);
    return it == lists_.end() ? -1 : it->second.caret;
}

void MemoryWindow::list_set_current(int id, int index) {
    auto& list = lists_[id];
    list.selected.clear();
    // An index out of range, such as -1, clears the selection but leaves the caret where it was.
    if (index >= 0 && index < static_cast<int>(list.rows.size())) {
        list.selected.insert(index);
        list.caret = index;
    }
}

std::vector<int> MemoryWindow::list_selection(int id) const {
    auto it = lists_.find(id);
    if (it == lists_.end()) return {};
    return {it->second.selected.begin(), it->second.selected.end()};
}

void MemoryWindow::list_select_range(int id, int first, int last, bool selected) {
    auto& list = lists_[id];
    // Both ends are included and clamped to the rows present; first greater than last changes
    // nothing.
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(list.rows.size()); ++i) {
        if (selected) list.selected.insert(i); else list.selected.erase(i);
    }
}

void MemoryWindow::list_set_top(int id, int index) { lists_[id].top = index; }

int MemoryWindow::top_index(int id) const {
    auto it = lists_.find(id);
    return it == lists_.end() ? 0 : it->second.top;
}

bool MemoryWindow::checked(int id) const {
    auto it = checks_.find(id);
    return it != checks_.end() && it->second;
}

void MemoryWindow::set_checked(int id, bool on) { checks_[id] = on; }

void MemoryWindow::set_pressed(int id, bool pressed) {
    if (pressed) pressed_.insert(id); else pressed_.erase(id);
}

std::vector<std::string> MemoryWindow::rows(int id) const {
    auto it = lists_.find(id);
    return it == lists_.end() ? std::vector<std::string>{} : it->second.rows;
}

Answer MemoryPrompts::message_box(const Message& message) {
    messages.push_back(message);
    // A box with only an OK button takes nothing from the queue, so tests script answers just for
    // boxes that offer a choice.
    if (message.buttons == Buttons::ok) return Answer::ok;
    if (answers.empty()) return Answer::ok;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::vector<std::string> MemoryPrompts::choose_files(const FileDialog& dialog) {
    file_dialogs.push_back(dialog);
    if (file_choices.empty()) return {};
    auto c = file_choices.front();
    file_choices.pop_front();
    return c;
}

// A queued nullopt scripts a cancel in the middle of a sequence, with the same result as an empty
// queue.
std::optional<std::string> MemoryPrompts::choose_folder(const std::string&) {
    if (folder_choices.empty()) return std::nullopt;
    auto c = folder_choices.front();
    folder_choices.pop_front();
    return c;
}

void MemoryDialogHost::run_modal(DialogTemplate which, DialogController& controller) {
    opened.push_back(which);
    // A fresh window keeps state of an earlier dialog out of this one. It is a member, so tests
    // can still read the controls after the dialog closes.
    dialog_window = MemoryWindow{};
    // prompts and activity must be set by now, as MemoryUi does in its constructor. This Ui lives
    // only until run_modal returns.
    Ui ui{dialog_window, *prompts, *activity, *this};
    controller.init(ui);
    if (script) script(which, controller, ui);
}

}  // namespace retrodisk::ui
