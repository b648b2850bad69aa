// The widgets that behave as the program's controls: picture buttons, list boxes
// that notify as the program expects, stacked radio buttons, clickable labels.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QMargins>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <functional>

namespace retrodisk::gui {

using Notify = std::function<void(int code)>;

// A picture that sends its command when clicked; shows its second picture while pressed.
class PictureButton : public QWidget {
public:
    PictureButton(int normal, int pressed, QWidget* parent);
    void set_pressed(bool pressed);
    bool pressed() const { return pressed_; }
    void on_click(Notify notify) { notify_ = std::move(notify); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int normal_;
    int pressed_picture_;
    bool pressed_ = false;
    bool armed_ = false;
    Notify notify_;
};

// A list box: code 1 when the user changes the selection (also by clicking the
// row that is already current), code 2 on a double click. Right clicks select nothing.
class ListBox : public QListWidget {
public:
    explicit ListBox(QWidget* parent) : QListWidget(parent) {}
    void on_notify(Notify notify);
    // Changes made by the program send nothing.
    bool quiet = false;
    // Rows dragged out: the data offered (null: no drag).
    std::function<QMimeData*()> drag_out;

protected:
    void startDrag(Qt::DropActions actions) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Notify notify_;
    bool in_mouse_ = false;
};

// A radio button that the user switches on (never off by a second click); the
// window switches the rest of its group off. In a box too narrow for the label
// beside the circle, the label stands centred under it.
class RadioButton : public QRadioButton {
public:
    RadioButton(const QString& text, QWidget* parent);
    // The size the circle and `text` take in a box `width` pixels wide, beside
    // or stacked as the button draws them.
    static QSize label_size(const QString& text, int width, const QFontMetrics& metrics, const QStyle& style);

protected:
    void nextCheckState() override { setChecked(true); }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;
};

// A push button whose text wraps over several lines.
class WrapButton : public QPushButton {
public:
    WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}
    // The room a button keeps between its edges and its label.
    static constexpr QMargins label_margins{4, 2, 4, 2};

protected:
    void paintEvent(QPaintEvent*) override;
};

// A static text; with notify it sends its command when clicked.
class StaticText : public QLabel {
public:
    StaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    void on_click(Notify notify) { notify_ = std::move(notify); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Notify notify_;
};

}  // namespace retrodisk::gui
