// Acting on real widgets as a user would.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "gui/qt_window.h"

namespace retrodisk::test {

// A failed assert ends just this helper, and the calling test goes on.
inline void click(gui::QtWindow& window, int id, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* widget = window.control(id);
    ASSERT_NE(nullptr, widget) << "no control " << id;
    QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
}

inline void click_row(gui::QtWindow& window, int id, int row, Qt::MouseButton button = Qt::LeftButton) {
    auto* list = dynamic_cast<QListWidget*>(window.control(id));
    ASSERT_NE(nullptr, list);
    // The row's rectangle is in viewport coordinates, so the click below goes to the viewport and
    // not to the list.
    QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), button, Qt::NoModifier, place.center());
}

inline void type_into(gui::QtWindow& window, int id, const QString& text) {
    auto* edit = dynamic_cast<QLineEdit*>(window.control(id));
    ASSERT_NE(nullptr, edit);
    // The old text is removed first, then the new text goes in key by key, so that the edit can
    // refuse single characters.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Runs `act` on the modal dialog that the next call opens, once it is open.
inline void when_modal(std::function<void(QWidget*)> act, int tries = 500) {
    // The first look comes at once and later ones 10 ms apart. After 500 repeats, about 5 seconds,
    // it gives up without running `act`.
    QTimer::singleShot(tries == 500 ? 0 : 10, [act, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            if (tries > 0) when_modal(act, tries - 1);
            return;
        }
        act(modal);
    });
}

}  // namespace retrodisk::test
