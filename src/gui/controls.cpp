/*
 * Gives Qt widgets the notifications and the drawing the program expects. Mouse and selection
 * events end in a stored Notify, called with 0 for a click, 1 for a selection and 2 for a double
 * click, and left out when none is set. The list box mutes Qt's own selection signal during mouse
 * events, so that a click is reported once. The radio and wrapping buttons paint their labels
 * themselves where the text must wrap.
 */
#include "gui/controls.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

#include "gui/pictures.h"

namespace retrodisk::gui {

PictureButton::PictureButton(int normal, int pressed, QWidget* parent)
    : QWidget(parent), normal_(normal), pressed_picture_(pressed) {
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::set_pressed(bool pressed) {
    // The repaint below is immediate, so an unchanged state is not drawn again.
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    // The handler runs on this thread: show the change now, not after it.
    repaint();
}

void PictureButton::paintEvent(QPaintEvent*) {
    // A pressed picture number of 0 or less means there is none, and the normal picture stays. The
    // mouse handlers do not touch pressed_; only set_pressed does.
    int number = pressed_ && pressed_picture_ > 0 ? pressed_picture_ : normal_;
    QPainter painter(this);
    painter.drawPixmap(0, 0, draw_picture(number, size(), devicePixelRatioF()));
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held disarms the click.
    armed_ = event->button() == Qt::LeftButton;
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press that began here and a release inside the widget; dragging out
    // before letting go cancels it.
    bool click = armed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    armed_ = false;
    if (click && notify_) notify_(0);
}

void ListBox::on_notify(Notify notify) {
    // Call this once per list: each call adds another connection, and every connection uses the
    // notify_ set last.
    notify_ = std::move(notify);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Keyboard changes; clicks report once, from the press.
        if (!quiet && !in_mouse_ && notify_) notify_(1);
    });
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Accepted without reaching QListWidget, so the selection stays and the event does not go
        // on to the parent.
        event->accept();
        return;
    }
    // The base class changes the selection inside this call, and the flag keeps that signal
    // silent. The report below then also covers a click on the row already selected, for which no
    // signal comes.
    in_mouse_ = true;
    QListWidget::mousePressEvent(event);
    in_mouse_ = false;
    if (itemAt(event->position().toPoint()) != nullptr && notify_) notify_(1);
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    // Moving with the button held can change the selection, which stays silent here. Qt also
    // starts a drag from this event, so the flag remains set until startDrag returns.
    in_mouse_ = true;
    QListWidget::mouseMoveEvent(event);
    in_mouse_ = false;
}

void ListBox::startDrag(Qt::DropActions) {
    QMimeData* offered = drag_out ? drag_out() : nullptr;
    if (!offered) return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data.
    drag->setMimeData(offered);
    // Only copying is offered, so a drop never asks for the rows to be removed. The call returns
    // when the drag has ended.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    in_mouse_ = true;
    QListWidget::mouseDoubleClickEvent(event);
    in_mouse_ = false;
    // Qt delivers the first press of a double click as a normal press, so code 1 has already gone
    // out before this code 2.
    if (itemAt(event->position().toPoint()) != nullptr && notify_) notify_(2);
}

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    // Qt would otherwise switch off the sibling buttons of the same parent, across the groups that
    // the window keeps itself.
    setAutoExclusive(false);
}

namespace {

int indicator_width(const QStyle& style) { return style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth); }

bool label_beside(const QString& text, int width, const QFontMetrics& metrics, const QStyle& style) {
    int spacing = style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    // With a circle of 16, a spacing of 4 and a text of 60 pixels, a width of 80 fits and 79 does
    // not.
    return indicator_width(style) + spacing + metrics.horizontalAdvance(text) <= width;
}

// The label wrapped under the circle, in a box `width` pixels wide.
QRect stacked_label(const QString& text, int width, const QFontMetrics& metrics) {
    // The height is only ample room, so the width alone decides where lines break.
    return metrics.boundingRect(QRect(0, 0, width, 1 << 16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

}  // namespace

QSize RadioButton::label_size(const QString& text, int width, const QFontMetrics& metrics, const QStyle& style) {
    int indicator = indicator_width(style);
    if (label_beside(text, width, metrics, style)) {
        int spacing = style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
        return {indicator + spacing + metrics.horizontalAdvance(text), std::max(indicator, metrics.height())};
    }
    QRect label = stacked_label(text, width, metrics);
    // The 1 is the gap between circle and label, and paintEvent must use the same: a circle of 16
    // over a label 30 high takes 47.
    return {std::max(indicator, label.width()), indicator + 1 + label.height()};
}

void RadioButton::paintEvent(QPaintEvent* event) {
    // The same test as in label_size, so the measured and the drawn layout agree.
    if (label_beside(text(), width(), fontMetrics(), *style())) {
        QRadioButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    QStylePainter painter(this);
    int indicator = indicator_width(*style());
    int line = fontMetrics().height();
    QRect wrapped = stacked_label(text(), width(), fontMetrics());
    // The circle and every line of the label, centred as one block.
    int top = std::max(0, (height() - indicator - 1 - wrapped.height()) / 2);
    QStyleOptionButton circle = option;
    circle.rect = QRect((width() - indicator) / 2, top, indicator, indicator);
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, circle);
    // For a height of 60, a circle of 16 and a label of 30, top is 6 and the label starts at 23.
    // If the block is taller than the box, top is 0 and the circle stays in view.
    QRect label(0, top + indicator + 1, width(), height() - top - indicator - 1);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Cuts the frame down to the height of one line, so it surrounds the first line of the
        // label only.
        focus.rect = label.adjusted(0, 0, 0, -(label.height() - line));
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QString label = option.text;
    // The style then draws just the button; with the text left in, it would draw the label a
    // second time, unwrapped.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(palette().color(QPalette::ButtonText));
    QRect room = rect().marginsRemoved(label_margins);
    // The label shifts with the button while it is held down.
    if (isDown()) room.translate(1, 1);
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, label);
}

void StaticText::mouseReleaseEvent(QMouseEvent* event) {
    // Only the release is examined: it must be the left button and inside the label.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && notify_) notify_(0);
    QLabel::mouseReleaseEvent(event);
}

}  // namespace retrodisk::gui
