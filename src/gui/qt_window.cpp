/*
 * Builds the Qt controls of a window from a template and lets the program read and change them by
 * control ID. build() records each control for fit_texts and, unless its ID is -1, in the maps
 * that the access methods search; an unknown ID or a control of the wrong kind gives an empty
 * result or no change. User actions reach the program through dispatch, drop_files and drag_files,
 * which share busy_ so that one started during another is refused. Pointers into the template are
 * kept, so the template must outlive the window.
 */
#include "gui/qt_window.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>

#include "gui/control_place.h"
#include "gui/controls.h"
#include "gui/text.h"

namespace retrodisk::gui {

namespace {

// Typed letters become capitals, as an upper-case edit field shows them.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewriting `input` in place is how a validator changes what the field shows. No text is
    // refused.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

Qt::Alignment text_alignment(const ControlTemplate& c) {
    if (c.has("center")) return Qt::AlignHCenter;
    if (c.has("right")) return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Rows of a sorted list stand in byte order, as the in-memory window keeps them.
int sorted_position(const QListWidget& list, const std::string& row) {
    int low = 0;
    int high = list.count();
    // Finds the first row greater than the new one, so a duplicate goes after its equals: adding
    // "C" to A, C, C, D tries row 2, then row 3, and returns 3. The rows must already be in order.
    // Bytes are compared, so "Z" comes before "a".
    while (low < high) {
        int mid = (low + high) / 2;
        std::string other = list.item(mid)->data(Qt::UserRole).toByteArray().toStdString();
        if (row < other) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

// The item carries the row's own bytes beside the displayed text, because sorting and list_text
// need them exactly as given. Passing the size keeps zero bytes inside a row.
QListWidgetItem* make_row(const std::string& row) {
    auto* item = new QListWidgetItem(to_qt(row));
    item->setData(Qt::UserRole, QByteArray(row.data(), static_cast<qsizetype>(row.size())));
    return item;
}

}  // namespace

QtWindow::QtWindow(WindowFrame& frame, const WindowTemplate& layout)
    : frame_(frame), units_(dialog_font(layout.font_face, layout.font_points)) {
    frame_.setFont(dialog_font(layout.font_face, layout.font_points));
    frame_.setWindowTitle(to_qt(layout.caption));
    QPalette palette = frame_.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(background_colour));
    palette.setColor(QPalette::WindowText, Qt::black);
    frame_.setPalette(palette);
    frame_.setAutoFillBackground(true);
    frame_.setFixedSize(units_.x(layout.width), units_.y(layout.height));
    for (const auto& control : layout.controls) build(control);
    // Needs all controls in place, since the neighbours limit how far a text may grow.
    fit_texts();
    // Esc and the close box pass through dispatch like a button, so they too are refused while a
    // command runs, and the frame stays open unless the sink closes it.
    frame_.on_cancel = [this] { dispatch(cancel_command, 0); };
}

// A fixed text wider than its place may run on to the right, up to the next
// control, so that labels and check boxes stay readable with the desktop's fonts.
void QtWindow::fit_texts() {
    for (auto& [widget, c] : built_) {
        // A centred or right-aligned text would shift if its box grew to the right, so those keep
        // their template width.
        bool fits_left = c->kind == ControlKind::check_box ||
                         (c->kind == ControlKind::static_text && !c->has("center") && !c->has("right"));
        int needed = widget->sizeHint().width();
        if (!fits_left || c->text.empty() || needed <= widget->width()) continue;
        QRect place = widget->geometry();
        int limit = frame_.width();
        for (auto& [other, oc] : built_) {
            QRect o = other->geometry();
            // A group box surrounds other controls, so its edge is no obstacle.
            if (other == widget || oc->kind == ControlKind::group_box) continue;
            // Counts controls that share some pixel row with the text and start further right.
            // Widening changes neither the left edge nor the height of a control, so the order of
            // the loop does not matter.
            if (o.top() <= place.bottom() && o.bottom() >= place.top() && o.left() > place.left())
                limit = std::min(limit, o.left() - 1);
        }
        // A text at x 10, 50 wide and needing 90, with a neighbour at x 80, has limit 79 and gets
        // min(90, 69) = 69. The outer max keeps the template width when the neighbour is closer
        // than that.
        widget->resize(std::max(place.width(), std::min(needed, limit - place.left())), place.height());
    }
}

void QtWindow::build(const ControlTemplate& c) {
    QWidget* widget = make_widget(c);
    // A control marked "pixels" has its place in pixels already; the others go through the dialog
    // units, which depend on the font.
    QRect place = c.has("pixels") ? c.place : units_.rect(control_place(c, units_));
    widget->setGeometry(place);
    widget->show();
    built_.emplace_back(widget, &c);
    // Controls with ID -1 cannot be told apart, so they stay out of the maps and are reachable
    // just through built_.
    if (c.id != -1) {
        controls_[c.id] = widget;
        templates_[c.id] = &c;
    }
}

// Creates the widget for one template entry and connects its user events to dispatch. The frame is
// the parent and deletes the widgets.
QWidget* QtWindow::make_widget(const ControlTemplate& c) {
    const int id = c.id;
    const QString text = to_qt(c.text);
    switch (c.kind) {
        case ControlKind::static_text: {
            auto* label = new StaticText(text, &frame_);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(text_alignment(c) | Qt::AlignTop);
            if (c.has("sunken")) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setLineWidth(1);
                label->setAlignment(text_alignment(c) | Qt::AlignVCenter);
            }
            if (c.has("notify")) label->on_click([this, id](int code) { dispatch(id, code); });
            return label;
        }
        case ControlKind::edit: {
            auto* edit = new QLineEdit(text, &frame_);
            edit->setFrame(c.has("border"));
            edit->setAlignment(text_alignment(c) | Qt::AlignVCenter);
            edit->setTextMargins(0, 0, 0, 0);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Window, Qt::white);
            edit->setPalette(palette);
            if (c.has("digits")) {
                // The star also accepts an empty field, so the reader of the text must expect one.
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            } else if (c.has("uppercase")) {
                edit->setValidator(new UpperCaseValidator(edit));
            }
            return edit;
        }
        case ControlKind::list_box: {
            auto* list = new ListBox(&frame_);
            if (c.has("extended")) {
                list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            } else if (c.has("multiple")) {
                list->setSelectionMode(QAbstractItemView::MultiSelection);
            } else {
                list->setSelectionMode(QAbstractItemView::SingleSelection);
            }
            list->setVerticalScrollBarPolicy(c.has("vscroll") ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setFrameShape(c.has("border") ? QFrame::StyledPanel : QFrame::NoFrame);
            list->setUniformItemSizes(true);
            if (c.has("notify")) list->on_notify([this, id](int code) { dispatch(id, code); });
            return list;
        }
        case ControlKind::group_box: return new QGroupBox(text, &frame_);
        case ControlKind::check_box: {
            auto* box = new QCheckBox(text, &frame_);
            // `clicked` is sent for the user's clicks but not for setChecked, so set_checked runs
            // no command.
            QObject::connect(box, &QCheckBox::clicked, &frame_, [this, id] { dispatch(id, 0); });
            return box;
        }
        case ControlKind::radio_button: {
            auto* radio = new RadioButton(text, &frame_);
            if (!c.group.empty()) groups_[c.group].push_back(radio);
            QObject::connect(radio, &QRadioButton::clicked, &frame_, [this, id, radio, group = c.group] {
                // The user's choice switches the rest of the group off.
                if (!group.empty()) {
                    for (auto* other : groups_[group]) {
                        if (other != radio) other->setChecked(false);
                    }
                }
                // Sent after the group is settled, so that a command asking checked() finds the
                // new choice and not the old one beside it.
                dispatch(id, 0);
            });
            return radio;
        }
        case ControlKind::push_button: {
            QPushButton* button = c.has("multiline") ? new WrapButton(text, &frame_) : new QPushButton(text, &frame_);
            // In a dialog, push buttons are auto-default unless told otherwise, and Enter would
            // press one.
            button->setAutoDefault(false);
            QObject::connect(button, &QPushButton::clicked, &frame_, [this, id] { dispatch(id, 0); });
            return button;
        }
        case ControlKind::picture_button: {
            auto* picture = new PictureButton(c.picture, c.pressed_picture, &frame_);
            picture->on_click([this, id](int code) { dispatch(id, code); });
            return picture;
        }
        case ControlKind::progress_bar: {
            auto* bar = new QProgressBar(&frame_);
            bar->setRange(c.range_min, c.range_max);
            bar->setValue(c.range_min);
            bar->setTextVisible(false);
            return bar;
        }
    }
    // Reached for a kind outside the cases above; build() needs a widget to place, so it gets a
    // blank one.
    return new QWidget(&frame_);
}

// A command may run the event loop, through a prompt or a check for abort, and a click could then
// arrive before it returns. busy_ drops that click instead of queuing it. The flag belongs to one
// window, so a dialog opened by the command has its own and still works.
void QtWindow::dispatch(int id, int code) {
    if (busy_ || !sink_) return;
    busy_ = true;
    sink_(id, code);
    busy_ = false;
}

void QtWindow::set_file_transfers(FileTransfers transfers) {
    // Stored first, because the filters and drag callbacks below use this member when an event
    // arrives later.
    transfers_ = std::move(transfers);
    if (transfers_.takes && transfers_.takes(ui::window_itself)) {
        frame_.setAcceptDrops(true);
        frame_.installEventFilter(
            new FileDropFilter(&frame_, [this](const QMimeData& data) { drop_files(ui::window_itself, data); }));
    }
    for (const auto& [id, widget] : controls_) {
        auto* box = dynamic_cast<ListBox*>(widget);
        if (!box) continue;
        const int list_id = id;
        if (transfers_.takes && transfers_.takes(id)) {
            box->setAcceptDrops(true);
            // A scrolling view receives its drag and drop events at the viewport, so the viewport
            // must accept drops and carry the filter.
            box->viewport()->setAcceptDrops(true);
            box->viewport()->installEventFilter(
                new FileDropFilter(box, [this, list_id](const QMimeData& data) { drop_files(list_id, data); }));
        }
        if (transfers_.gives && transfers_.gives(id)) {
            box->setDragEnabled(true);
            // Setting the mode also sets whether the box accepts drops, so the drop setup above
            // has to come first; DragOnly there would switch its drops off.
            box->setDragDropMode(box->acceptDrops() ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
            box->setDefaultDropAction(Qt::CopyAction);
            box->drag_out = [this, list_id] { return drag_files(list_id); };
        }
    }
}

// `takes` is asked again at the drop, since the controller's answer may differ from the one at
// setup. False means that the callback did not run.
bool QtWindow::drop_files(int id, const QMimeData& data) {
    std::vector<std::string> paths = local_files(data);
    if (busy_ || paths.empty() || !transfers_.dropped || !transfers_.takes || !transfers_.takes(id)) return false;
    busy_ = true;
    transfers_.dropped(id, paths);
    busy_ = false;
    return true;
}

// Null covers a running command, a list that gives nothing now, a temporary folder that could not
// be made, and a callback that returned no files.
QMimeData* QtWindow::drag_files(int id) {
    if (busy_ || !transfers_.dragged || !transfers_.gives || !transfers_.gives(id)) return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) return nullptr;
    busy_ = true;
    std::vector<std::string> paths = transfers_.dragged(id, QFile::encodeName(folder->path()).toStdString());
    busy_ = false;
    // Leaving here destroys the unique_ptr, which removes the temporary folder as well.
    if (paths.empty()) return nullptr;
    // The offered URLs point into this folder and the receiver may read them after the drag has
    // ended, so the folder is kept until the window is destroyed.
    drag_folders_.push_back(std::move(folder));
    return file_urls(paths);
}

QWidget* QtWindow::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Searches the map by ascending ID and returns the first bar; one with ID -1 is not found.
QProgressBar* QtWindow::progress_bar() const {
    for (const auto& [id, widget] : controls_) {
        if (auto* bar = dynamic_cast<QProgressBar*>(widget)) return bar;
    }
    return nullptr;
}

ListBox* QtWindow::list(int id) const { return dynamic_cast<ListBox*>(control(id)); }

std::string QtWindow::text(int id) const {
    QWidget* widget = control(id);
    QString shown;
    if (auto* label = dynamic_cast<QLabel*>(widget)) {
        shown = label->text();
    } else if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
        shown = edit->text();
    } else if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
        shown = button->text();
    } else if (auto* group = dynamic_cast<QGroupBox*>(widget)) {
        shown = group->title();
    } else {
        return {};
    }
    auto it = texts_.find(id);
    // The program's own bytes are returned while the control still shows them, so a text survives
    // the round trip even if to_qt cannot show it exactly. Once the user has typed something else,
    // the shown text is converted instead.
    if (it != texts_.end() && to_qt(it->second) == shown) return it->second;
    return from_qt(shown);
}

void QtWindow::set_text(int id, const std::string& text) {
    QWidget* widget = control(id);
    QString shown = to_qt(text);
    if (auto* label = dynamic_cast<QLabel*>(widget)) {
        label->setText(shown);
    } else if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
        edit->setText(shown);
    } else if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
        button->setText(shown);
    } else if (auto* group = dynamic_cast<QGroupBox*>(widget)) {
        group->setTitle(shown);
    } else {
        return;
    }
    // Reached just for a control that can show text, so text() has a matching widget for each
    // stored entry.
    texts_[id] = text;
}

int QtWindow::list_add(int id, const std::string& row) {
    ListBox* box = list(id);
    if (!box) return -1;
    // A list found by ID was entered in both maps by build(), so the template exists. The returned
    // index is the row's real position, which in a sorted list need not be the end.
    int index = templates_[id]->has("sorted") ? sorted_position(*box, row) : box->count();
    // Changes to rows and selection by the program are made with `quiet` raised, and it must be
    // lowered again before returning.
    box->quiet = true;
    box->insertItem(index, make_row(row));
    box->quiet = false;
    return index;
}

void QtWindow::list_insert(int id, int index, const std::string& row) {
    ListBox* box = list(id);
    if (!box) return;
    // Outside the range means append: with 3 rows, both -1 and 7 become 3. The "sorted" flag is
    // not consulted, so on a sorted list the caller must choose an index that keeps the order
    // list_add relies on.
    if (index < 0 || index > box->count()) index = box->count();
    box->quiet = true;
    box->insertItem(index, make_row(row));
    box->quiet = false;
}

void QtWindow::list_delete(int id, int index) {
    ListBox* box = list(id);
    if (!box || index < 0 || index >= box->count()) return;
    box->quiet = true;
    // takeItem removes the row and hands over its item, which the list then no longer deletes.
    delete box->takeItem(index);
    box->quiet = false;
}

void QtWindow::list_reset(int id) {
    ListBox* box = list(id);
    if (!box) return;
    box->quiet = true;
    box->clear();
    box->quiet = false;
}

int QtWindow::list_count(int id) const {
    ListBox* box = list(id);
    return box ? box->count() : 0;
}

std::string QtWindow::list_text(int id, int index) const {
    ListBox* box = list(id);
    if (!box || index < 0 || index >= box->count()) return {};
    // Reads the stored bytes, not the label, so the caller gets back exactly what was added.
    return box->item(index)->data(Qt::UserRole).toByteArray().toStdString();
}

// The current row need not be selected; -1 stands for no current row as well as for no such list.
int QtWindow::list_caret(int id) const {
    ListBox* box = list(id);
    return box ? box->currentRow() : -1;
}

void QtWindow::list_set_current(int id, int index) {
    ListBox* box = list(id);
    if (!box) return;
    box->quiet = true;
    // Done before the range check, so an index such as -1 removes the selection while the current
    // row stays where it was.
    box->clearSelection();
    if (index >= 0 && index < box->count()) {
        box->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        box->scrollToItem(box->item(index));
    }
    box->quiet = false;
}

std::vector<int> QtWindow::list_selection(int id) const {
    std::vector<int> rows;
    ListBox* box = list(id);
    if (!box) return rows;
    for (const QModelIndex& index : box->selectionModel()->selectedRows()) rows.push_back(index.row());
    // Qt does not promise row order here; callers get ascending indexes.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QtWindow::list_select_range(int id, int first, int last, bool selected) {
    ListBox* box = list(id);
    if (!box || box->count() == 0) return;
    // Both ends are clamped: in a list of 10 rows, -3 to 20 becomes 0 to 9. A range wholly past
    // the end, such as 12 to 20, becomes 12 to 9 and the loop does nothing.
    first = std::max(first, 0);
    last = std::min(last, box->count() - 1);
    box->quiet = true;
    for (int row = first; row <= last; ++row) box->item(row)->setSelected(selected);
    box->quiet = false;
}

void QtWindow::list_set_top(int id, int index) {
    ListBox* box = list(id);
    if (!box || index < 0 || index >= box->count()) return;
    // Near the end of the list the row may stop below the top, as the view does not scroll past
    // its last row.
    box->scrollToItem(box->item(index), QAbstractItemView::PositionAtTop);
}

bool QtWindow::checked(int id) const {
    auto* button = dynamic_cast<QAbstractButton*>(control(id));
    return button && button->isChecked();
}

void QtWindow::set_checked(int id, bool on) {
    // Only this button changes: the program sets each radio button on or off itself.
    if (auto* button = dynamic_cast<QAbstractButton*>(control(id))) button->setChecked(on);
}

void QtWindow::set_pressed(int id, bool pressed) {
    if (auto* picture = dynamic_cast<PictureButton*>(control(id))) picture->set_pressed(pressed);
}

// Paints at once instead of waiting for the event loop, which does not run during a long command.
void QtWindow::repaint() { frame_.repaint(); }

}  // namespace retrodisk::gui
