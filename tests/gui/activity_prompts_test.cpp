// Long operations on the GUI thread, message boxes and file choices.
#include "gui/qt_activity.h"
#include "gui/qt_dialog_host.h"
#include "gui/qt_prompts.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "gui_test_helpers.h"
#include "support/temp_dir.h"

namespace retrodisk::gui {
namespace {

// Posts a mouse press and release to a control, as the window system queues them.
void post_click(QWidget* widget, Qt::MouseButton button) {
    // Mouse events carry the position twice, relative to the widget and on the screen, so the
    // centre is mapped before posting.
    QPointF at = widget->rect().center();
    QPointF global = widget->mapToGlobal(at.toPoint());
    // The events are only queued here and are delivered when events are next processed, which in
    // these tests happens inside the poll. Qt takes ownership of posted events, hence the plain
    // `new`.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier));
}

// `frame` is declared before `window`, which is built on it. The two vectors record, in order, the
// commands that reached the sink and the result of each poll.
struct Operation : ::testing::Test {
    Operation() : window(frame, window_template(ui::DialogTemplate::main_window)) { frame.show(); }
    WindowFrame frame;
    QtWindow window;
    QtActivity activity;
    std::vector<int> commands;
    std::vector<bool> polls;
};

TEST_F(Operation, PollRefusesOtherCommandsAndStopsOnARightClick) {
    window.set_command_sink([&](int id, int) {
        commands.push_back(id);
        // Commands other than 1003 are recorded but do not start another round of polling.
        if (id != 1003) return;
        post_click(window.control(1016), Qt::LeftButton);  // Quit, while reading
        // The click on 1016 is consumed by this poll: it neither stops the operation nor reaches
        // the sink. The right click that follows does stop it, whichever control it lands on.
        polls.push_back(activity.abort_requested());
        post_click(window.control(1009), Qt::RightButton);
        polls.push_back(activity.abort_requested());
    });
    test::click(window, 1003);
    EXPECT_EQ(std::vector<int>{1003}, commands);
    EXPECT_EQ((std::vector<bool>{false, true}), polls);
    // Ends the operation. The earlier click on 1016 was dropped and not merely delayed, so the
    // list afterwards holds 1016 once, from the new click.
    activity.arrow_cursor();
    test::click(window, 1016);  // after the operation the window takes commands again
    EXPECT_EQ((std::vector<int>{1003, 1016}), commands);
}

TEST_F(Operation, EscStopsAndTheWaitCursorShows) {
    window.set_command_sink([&](int, int) {
        QCoreApplication::postEvent(&frame, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        polls.push_back(activity.abort_requested());
        // The test never asks for the wait cursor itself; it is in place by the time the first
        // poll returns. Without an override cursor the pointer would be null, as checked at the
        // end.
        EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
    });
    test::click(window, 1004);
    EXPECT_EQ(std::vector<bool>{true}, polls);
    activity.arrow_cursor();
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

// Qt separates patterns by spaces inside the parentheses, so the list is rebuilt from the pattern
// and replaces one already in the description. `*.*` becomes `*`, because Qt would otherwise leave
// out names without a dot.
TEST(NameFilter, WindowsFiltersBecomeQtFilters) {
    const std::pair<ui::FileFilter, const char*> cases[] = {
        {{"Img Files (*.img;*.raw)", "*.img;*.raw"}, "Img Files (*.img *.raw)"},
        {{"Hdf Files (*.hdf)", "*.hdf"}, "Hdf Files (*.hdf)"},
        {{"All Files (*.*)", "*.*"}, "All Files (*)"},
        {{"Snapshots", "*.sna;*.z80"}, "Snapshots (*.sna *.z80)"},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(QString(expected), name_filter(filter));
}

TEST(MessageBox, QuestionsDefaultToCancel) {
    QtPrompts prompts;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Must be set up before the call below, which blocks until the box is closed.
    test::when_modal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(nullptr, box);
        caption = box->windowTitle();
        icon = box->icon();
        QTest::keyClick(box, Qt::Key_Return);  // Enter takes the default button
    });
    ui::Answer answer = prompts.message_box({"Probably PC disk!", "Warning!", ui::Icon::warning, ui::Buttons::ok_cancel});
    EXPECT_EQ(ui::Answer::cancel, answer);
    EXPECT_EQ("Warning!", caption);
    EXPECT_EQ(QMessageBox::Warning, icon);

    // With OK as the sole button, Enter gives ok, so the cancel above comes from the choice of
    // default button.
    test::when_modal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(ui::Answer::ok, prompts.message_box({"Done.", "Info", ui::Icon::information, ui::Buttons::ok}));
}

TEST(FileChoice, QtsOwnDialogWithTheFiltersAndDefaultExtension) {
    test::TempDir dir;
    QtPrompts prompts;
    QStringList filters;
    QString suffix;
    // Starts with the value the test rejects, so the check fails if the callback does not run.
    bool native = true;
    test::when_modal([&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(nullptr, chooser);
        filters = chooser->nameFilters();
        suffix = chooser->defaultSuffix();
        native = !chooser->testOption(QFileDialog::DontUseNativeDialog);
        chooser->setDirectory(QString::fromStdString(dir.path().string()));
        // The name is given without an extension; the default suffix turns it into card.hdf in the
        // final check.
        chooser->selectFile("card");
        // Invoked by name because `accept` is protected in QFileDialog.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    ui::FileDialog dialog;
    dialog.kind = ui::FileDialog::Kind::save;
    dialog.filters = {{"Hdf Files (*.hdf)", "*.hdf"}, {"All Files (*.*)", "*.*"}};
    dialog.default_extension = "hdf";
    auto chosen = prompts.choose_file(dialog);
    EXPECT_FALSE(native);
    EXPECT_EQ((QStringList{"Hdf Files (*.hdf)", "All Files (*)"}), filters);
    EXPECT_EQ("hdf", suffix);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(dir.file("card.hdf"), *chosen);

    test::when_modal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_FALSE(prompts.choose_folder("Destination").has_value());
}

// A dialog whose controller closes it from a command.
struct ClosingController : ui::DialogController {
    void init(ui::Ui& ui) override { ui.window.set_text(310, "ROOT"); }
    // Returning true closes the dialog. The edit is read on each command, which shows that the
    // window's text is still available to the closing one.
    bool command(ui::Ui& ui, int id, int) override {
        seen.push_back(id);
        path = ui.window.text(310);
        return id == 303 || id == 2;
    }
    std::vector<int> seen;
    std::string path;
};

TEST(ModalDialogs, RunUntilTheirControllerClosesThem) {
    QtPrompts prompts;
    QtActivity activity;
    QtDialogHost host(prompts, activity);
    ClosingController controller;
    host.on_open = [](ui::DialogTemplate which, QtWindow& window) {
        EXPECT_EQ(ui::DialogTemplate::gemdos_browser, which);
        // The clicks wait for the dialog's event loop, since `on_open` is called before it runs.
        // 318 leaves the dialog open and 303 closes it.
        QTimer::singleShot(0, [&window] {
            test::click(window, 318);
            test::click(window, 303);
        });
    };
    host.run_modal(ui::DialogTemplate::gemdos_browser, controller);
    EXPECT_EQ((std::vector<int>{318, 303}), controller.seen);
    EXPECT_EQ("ROOT", controller.path);

    ClosingController by_esc;
    host.on_open = [](ui::DialogTemplate, QtWindow& window) {
        // Escape arrives at the controller as command 2, and the controller still decides whether
        // the dialog closes.
        QTimer::singleShot(0, [&window] { QTest::keyClick(&window.frame(), Qt::Key_Escape); });
    };
    host.run_modal(ui::DialogTemplate::pelmor_browser, by_esc);
    EXPECT_EQ(std::vector<int>{2}, by_esc.seen);
}

}  // namespace
}  // namespace retrodisk::gui
