// A window of the program built from its template: the Qt side of ui::Window.
#pragma once

#include <QDialog>
#include <QProgressBar>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/dialog_template.h"
#include "gui/dialog_units.h"
#include "gui/file_transfers.h"
#include "ui/window.h"

namespace retrodisk::gui {

class RadioButton;

// The frame of every window: a dialog whose Esc key and close box send command 2.
class WindowFrame : public QDialog {
public:
    using QDialog::QDialog;
    std::function<void()> on_cancel;
    void reject() override {
        if (on_cancel) on_cancel();
    }
};

class QtWindow final : public ui::Window {
public:
    // Builds every control of `layout` inside `frame` and sizes the frame.
    QtWindow(WindowFrame& frame, const WindowTemplate& layout);

    // Where the controls' commands go: control ID and notification code.
    // While one command runs, other commands are refused.
    void set_command_sink(std::function<void(int id, int code)> sink) { sink_ = std::move(sink); }
    void dispatch(int id, int code);
    bool busy() const { return busy_; }

    // Files dropped on and rows dragged out of the controls `transfers` names
    // (ui::window_itself: the whole window). Refused, as commands are, while one runs.
    void set_file_transfers(FileTransfers transfers);
    // What a drop of `data` on control `id` runs; true when the controller took it.
    bool drop_files(int id, const QMimeData& data);
    // What a drag from list `id` offers: its rows written into a fresh folder
    // that lives as long as the window; null when there is nothing to drag.
    QMimeData* drag_files(int id);

    QWidget* control(int id) const;
    QProgressBar* progress_bar() const;
    WindowFrame& frame() { return frame_; }
    const DialogUnits& units() const { return units_; }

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
    void repaint() override;

private:
    void build(const ControlTemplate& control);
    void fit_texts();
    QWidget* make_widget(const ControlTemplate& control);
    class ListBox* list(int id) const;

    WindowFrame& frame_;
    DialogUnits units_;
    std::map<int, QWidget*> controls_;
    std::map<int, const ControlTemplate*> templates_;
    std::vector<std::pair<QWidget*, const ControlTemplate*>> built_;
    std::map<int, std::string> texts_;  // the bytes behind each text the program set
    std::map<std::string, std::vector<RadioButton*>> groups_;
    std::function<void(int, int)> sink_;
    bool busy_ = false;
    FileTransfers transfers_;
    std::vector<std::unique_ptr<QTemporaryDir>> drag_folders_;
};

// The command of Esc and the close box.
constexpr int cancel_command = 2;

// Background of every window; static texts are black on it.
constexpr unsigned background_colour = 0xD9D9D9;

}  // namespace retrodisk::gui
