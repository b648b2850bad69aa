/*
 * Turns JSON descriptions of windows into WindowTemplate values and hands out the program's own
 * ones from its resources. parse_window_template checks the root object, then passes the entries
 * of "controls" one by one to read_control; the first problem ends the parse with a reason in
 * `error`. window_template loads a resource when it is first asked for and keeps the result for
 * the rest of the run. A template that fails there ends the program, so its callers need no error
 * path.
 */
#include "gui/dialog_template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace retrodisk::gui {

namespace {

// The match is exact and case-sensitive. A missing "kind" arrives as an empty string, which is no
// key, and so gives nullopt like an unknown name.
std::optional<ControlKind> kind_named(const QString& name) {
    static const std::map<QString, ControlKind> kinds = {
        {"static", ControlKind::static_text},   {"edit", ControlKind::edit},
        {"listbox", ControlKind::list_box},     {"groupbox", ControlKind::group_box},
        {"checkbox", ControlKind::check_box},   {"radio", ControlKind::radio_button},
        {"button", ControlKind::push_button},   {"picture", ControlKind::picture_button},
        {"progress", ControlKind::progress_bar},
    };
    auto it = kinds.find(name);
    if (it == kinds.end()) return std::nullopt;
    return it->second;
}

// A missing "styles" reads as an empty array and gives an empty set; a style listed twice counts
// once.
std::set<std::string> styles_of(const QJsonObject& object) {
    std::set<std::string> styles;
    for (const auto& style : object.value("styles").toArray()) styles.insert(style.toString().toStdString());
    return styles;
}

// Returns false so that read_control can report and leave in one statement; a null `error` just
// drops the reason.
bool fail(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

// Fills `control` field by field and may fail after most of them are set, so on false the caller
// must throw `control` away.
bool read_control(const QJsonObject& object, ControlTemplate& control, QString* error) {
    auto kind = kind_named(object.value("kind").toString());
    if (!kind) return fail(error, "unknown control kind " + object.value("kind").toString());
    const QJsonArray place = object.value("place").toArray();
    // The four are x, y, width and height: [10, 20, 50, 14] is 50 wide and 14 high at (10, 20).
    // This check also guards the indexing below.
    if (place.size() != 4) return fail(error, "a control needs a place of four numbers");
    // -1 stands for a control without an ID; such controls are exempt from the check for
    // duplicates.
    control.id = object.value("id").toInt(-1);
    control.name = object.value("name").toString().toStdString();
    control.kind = *kind;
    control.text = object.value("text").toString().toStdString();
    control.place = QRect(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
    control.styles = styles_of(object);
    control.picture = object.value("picture").toInt();
    control.pressed_picture = object.value("pressed").toInt();
    control.group = object.value("group").toString().toStdString();
    control.widest = object.value("widest").toString().toStdString();
    // Without exactly two numbers the defaults of 0 to 100 stay.
    const QJsonArray range = object.value("range").toArray();
    if (range.size() == 2) {
        control.range_min = range[0].toInt();
        control.range_max = range[1].toInt();
    }
    if (control.kind == ControlKind::picture_button && control.picture <= 0)
        return fail(error, "a picture button needs a picture");
    return true;
}

}  // namespace

// The pointer leads into `controls`, so it is good only until that vector changes or the template
// goes away.
const ControlTemplate* WindowTemplate::control(int id) const {
    for (const auto& c : controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

std::optional<WindowTemplate> parse_window_template(const QByteArray& json, QString* error) {
    QJsonParseError parse_error{};
    QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    if (!document.isObject()) {
        fail(error, parse_error.errorString());
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    WindowTemplate result;
    result.name = root.value("name").toString().toStdString();
    result.caption = root.value("caption").toString().toStdString();
    const QJsonArray size = root.value("size").toArray();
    const QJsonObject font = root.value("font").toObject();
    // The length is tested first, so the elements are read only when both exist.
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
        fail(error, "a window needs a size");
        return std::nullopt;
    }
    result.width = size[0].toInt();
    result.height = size[1].toInt();
    result.font_face = font.value("face").toString().toStdString();
    result.font_points = font.value("points").toInt(8);
    result.styles = styles_of(root);
    for (const auto& value : root.value("controls").toArray()) {
        ControlTemplate control;
        if (!read_control(value.toObject(), control, error)) return std::nullopt;
        // `result` holds just the controls accepted so far, so a hit means an earlier one has the
        // same ID.
        if (control.id != -1 && result.control(control.id) != nullptr) {
            fail(error, QString("control %1 is twice in the template").arg(control.id));
            return std::nullopt;
        }
        result.controls.push_back(control);
    }
    return result;
}

namespace {

// qFatal does not return, so `parsed` holds a value at the last line.
WindowTemplate load(const char* resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing window template %s", resource);
    QString error;
    auto parsed = parse_window_template(file.readAll(), &error);
    if (!parsed) qFatal("bad window template %s: %s", resource, qPrintable(error));
    return *parsed;
}

}  // namespace

// Each static is loaded once, on the first request for its window, and the returned reference
// stays valid while the program runs.
const WindowTemplate& window_template(ui::DialogTemplate which) {
    switch (which) {
        case ui::DialogTemplate::pelmor_browser: {
            static const WindowTemplate t = load(":/templates/pelmor_browser.json");
            return t;
        }
        case ui::DialogTemplate::pelmor_initializer: {
            static const WindowTemplate t = load(":/templates/pelmor_initializer.json");
            return t;
        }
        case ui::DialogTemplate::gemdos_browser: {
            static const WindowTemplate t = load(":/templates/gemdos_browser.json");
            return t;
        }
        // Leaves the switch for the main window's template below, which also serves a value that
        // matches no case.
        case ui::DialogTemplate::main_window: break;
    }
    static const WindowTemplate t = load(":/templates/main_window.json");
    return t;
}

}  // namespace retrodisk::gui
