// A window as a set of controls with numeric IDs, as the handlers see it.
#pragma once

#include <string>
#include <vector>

namespace retrodisk::ui {

class Window {
public:
    virtual ~Window() = default;

    // Edits, static texts, group boxes, buttons
    virtual std::string text(int id) const = 0;
    virtual void set_text(int id, const std::string& text) = 0;

    // List boxes. Sorted lists place a new row in order; add returns its index.
    virtual int list_add(int id, const std::string& row) = 0;
    virtual void list_insert(int id, int index, const std::string& row) = 0;
    virtual void list_delete(int id, int index) = 0;
    virtual void list_reset(int id) = 0;
    virtual int list_count(int id) const = 0;
    virtual std::string list_text(int id, int index) const = 0;
    virtual int list_caret(int id) const = 0;                 // -1 when none
    virtual void list_set_current(int id, int index) = 0;     // single selection; -1 clears
    virtual std::vector<int> list_selection(int id) const = 0;  // ascending
    virtual void list_select_range(int id, int first, int last, bool selected) = 0;
    virtual void list_set_top(int id, int index) = 0;

    // Check boxes and radio buttons
    virtual bool checked(int id) const = 0;
    virtual void set_checked(int id, bool on) = 0;

    // Picture buttons: the pressed picture while the handler runs
    virtual void set_pressed(int id, bool pressed) = 0;

    virtual void repaint() = 0;
};

}  // namespace retrodisk::ui
