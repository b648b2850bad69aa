// Window layouts as data: every control of a window with its ID, kind, text,
// place in dialog units and styles, read from the templates in res/templates.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace retrodisk::gui {

enum class ControlKind { static_text, edit, list_box, group_box, check_box, radio_button, push_button, picture_button, progress_bar };

struct ControlTemplate {
    int id = -1;
    std::string name;              // what the program and the layout checks call it
    ControlKind kind = ControlKind::static_text;
    std::string text;
    QRect place;                   // dialog units, or pixels with the "pixels" style
    std::set<std::string> styles;  // "center", "notify", "sorted", "digits", ...
    int picture = 0;               // picture buttons: the normal picture
    int pressed_picture = 0;       // and the one shown while the handler runs (0: none)
    std::string group;             // radio buttons of one group share a name
    std::string widest;            // edits: the widest text they must show whole
    int range_min = 0;             // progress bars
    int range_max = 100;

    bool has(const char* style) const { return styles.count(style) != 0; }
};

struct WindowTemplate {
    std::string name;
    std::string caption;
    int width = 0;  // client size in dialog units
    int height = 0;
    std::string font_face;
    int font_points = 8;
    std::set<std::string> styles;
    std::vector<ControlTemplate> controls;

    bool has(const char* style) const { return styles.count(style) != 0; }
    const ControlTemplate* control(int id) const;
};

// Parses one template; nullopt with a reason in `error` when the data is not a template.
std::optional<WindowTemplate> parse_window_template(const QByteArray& json, QString* error = nullptr);

// The template of a window of the program, compiled into it.
const WindowTemplate& window_template(ui::DialogTemplate which);

}  // namespace retrodisk::gui
