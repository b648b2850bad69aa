// Windows built from their templates: sizes from dialog units, and each kind of
// control behaving as the program's handlers expect.
#include "gui/qt_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/gemdos_browser_ids.h"
#include "app/main_window_ids.h"
#include "app/pelmor_browser_ids.h"
#include "app/pelmor_initializer_ids.h"
#include "gui/controls.h"
#include "gui/dialog_units.h"
#include "gui/pictures.h"
#include "gui_test_helpers.h"

namespace retrodisk::gui {
namespace {

using test::click;
using test::click_row;

// One window on show with a record of the commands it sends, as (control id, notification code)
// pairs in order of arrival. The frame is declared before the window because members are
// constructed in that order and the window is built on the frame. The sink captures `this`, so a
// Built has to stay at the address where it was made.
struct Built {
    explicit Built(ui::DialogTemplate which) : window(frame, window_template(which)) {
        window.set_command_sink([this](int id, int code) { commands.emplace_back(id, code); });
        frame.show();
    }
    WindowFrame frame;
    QtWindow window;
    std::vector<std::pair<int, int>> commands;
};

// A horizontal unit is a quarter of the average character width and a vertical one an eighth of
// the height. So 362 * 6 / 4 = 543, and 182 * 13 / 8 = 295.75 rounds to 296. The width 151 gives
// 226.5, which rounds up to 227.
TEST(DialogUnits, ScaleFromTheFontsAverageWidthAndHeight) {
    DialogUnits units(6, 13);  // an 8-point sans serif on a 96 dpi screen
    EXPECT_EQ(543, units.x(362));
    EXPECT_EQ(296, units.y(182));
    EXPECT_EQ(QRect(12, 26, 227, 153), units.rect(QRect(8, 16, 151, 94)));
    // A place in pixels (the Main window's progress bar) in the units that cover it.
    EXPECT_EQ(QRect(6, 160, 268, 9), units.covering(QRect(10, 260, 400, 14)));
    // Covering rounds the near edges down and the far edges up. Here the left edge -1 * 4 / 6 =
    // -0.67 has to become -1, where truncation towards zero would give 0 and leave part of the
    // pixels uncovered; the right edge 0.67 becomes 1, which makes the width 2.
    EXPECT_EQ(QRect(-1, -1, 2, 2), units.covering(QRect(-1, -1, 2, 2)));
}

TEST(DialogUnits, TemplateFontsMapToTheDesktopsFonts) {
    QFont sans = dialog_font("MS Sans Serif", 8);
    EXPECT_EQ(8, sans.pointSize());
    QFontMetrics fixed(dialog_font("Fixedsys", 6));
    // Equal advances for the narrow "i" and the wide "M" tell a fixed-pitch font without naming
    // the face that the desktop supplied; the proportional font is recognised by the opposite
    // result below.
    EXPECT_EQ(fixed.horizontalAdvance('i'), fixed.horizontalAdvance('M'));
    QFontMetrics proportional(sans);
    EXPECT_NE(proportional.horizontalAdvance('i'), proportional.horizontalAdvance('M'));
    // One raster size, whatever the template asks for.
    EXPECT_EQ(dialog_font("Fixedsys", 6), dialog_font("Fixedsys", 9));
}

TEST(WindowTemplates, EveryWindowIsBuiltAtItsSizeWithEveryControlInside) {
    for (auto which : {ui::DialogTemplate::main_window, ui::DialogTemplate::pelmor_browser,
                       ui::DialogTemplate::pelmor_initializer, ui::DialogTemplate::gemdos_browser}) {
        const WindowTemplate& layout = window_template(which);
        Built built(which);
        // The expected pixels are worked out from the font the frame really has, so the test holds
        // whichever font this platform chose.
        DialogUnits units(built.frame.font());
        EXPECT_EQ(QSize(units.x(layout.width), units.y(layout.height)), built.frame.size()) << layout.name;
        for (const auto& c : layout.controls) {
            // Controls with the id -1 are not looked up, so the checks below cover only those with
            // an id of their own.
            if (c.id == -1) continue;
            QWidget* widget = built.window.control(c.id);
            ASSERT_NE(nullptr, widget) << layout.name << " " << c.id;
            // A partial overlap already satisfies this check. Whether a control lies wholly inside
            // is tested in dialog units by the layout tests.
            EXPECT_TRUE(built.frame.rect().intersects(widget->geometry())) << layout.name << " " << c.id;
            // Picture buttons and controls with the "pixels" style are left out because their
            // position need not be the scaled corner of their place. For the rest only the top
            // left corner is compared, not the size.
            if (c.kind != ControlKind::picture_button && !c.has("pixels")) {
                EXPECT_EQ(units.rect(c.place).topLeft(), widget->pos()) << layout.name << " " << c.id;
            }
        }
    }
}

TEST(WindowTemplates, TheMainWindowHoldsEveryControlItsHandlersUse) {
    using namespace app::main_ids;
    Built built(ui::DialogTemplate::main_window);
    const std::pair<int, const char*> controls[] = {
        {drive_list, "QListWidget"}, {start_sector, "QLineEdit"}, {sector_count, "QLineEdit"},
        {line_selected, "QLabel"}, {line_holds, "QLabel"}, {line_count, "QLabel"}, {line_name, "QLabel"},
        {status, "QLabel"}, {sectors_per_track, "QLineEdit"}, {heads, "QLineEdit"}, {cylinders, "QLineEdit"},
        {format_raw, "QRadioButton"}, {format_hdf, "QRadioButton"}, {format_hdf256, "QRadioButton"},
        {swap, "QCheckBox"}, {info_group, "QGroupBox"}, {chs_group, "QGroupBox"}, {format_group, "QGroupBox"},
        {progress, "QProgressBar"},
    };
    for (const auto& [id, kind] : controls) {
        QWidget* widget = built.window.control(id);
        ASSERT_NE(nullptr, widget) << id;
        // inherits() compares class names along the Qt meta-object chain, so a subclass of the
        // named widget passes as well.
        EXPECT_TRUE(widget->inherits(kind)) << id << " is not a " << kind;
    }
    // These must be PictureButton itself or a class derived from it. The cast of a null pointer
    // gives null, so a control that is absent fails here too.
    for (int id : {refresh, size_chs, lba, help, create_image, init, open_image, file_transfer, read, write, quit, homesite}) {
        EXPECT_NE(nullptr, dynamic_cast<PictureButton*>(built.window.control(id))) << id;
    }
}

TEST(WindowTemplates, TheDialogsHoldEveryControlTheirHandlersUse) {
    struct Use {
        ui::DialogTemplate dialog;
        int id;
        const char* kind;
    };
    namespace g = app::gemdos_ids;
    namespace p = app::pelmor_ids;
    namespace i = app::init_ids;
    const Use uses[] = {
        {ui::DialogTemplate::gemdos_browser, g::file_list, "QListWidget"},
        {ui::DialogTemplate::gemdos_browser, g::path_line, "QLabel"},
        {ui::DialogTemplate::gemdos_browser, g::info_line, "QLabel"},
        {ui::DialogTemplate::gemdos_browser, g::info_line2, "QLabel"},
        {ui::DialogTemplate::gemdos_browser, g::usage_line, "QLabel"},
        {ui::DialogTemplate::gemdos_browser, g::folder_name, "QLineEdit"},
        {ui::DialogTemplate::gemdos_browser, g::current_time, "QCheckBox"},
        {ui::DialogTemplate::gemdos_browser, g::select_all, "QPushButton"},
        {ui::DialogTemplate::gemdos_browser, 304, "QListWidget"},
        {ui::DialogTemplate::gemdos_browser, 317, "QLabel"},
        {ui::DialogTemplate::gemdos_browser, 319, "QPushButton"},
        {ui::DialogTemplate::gemdos_browser, 320, "QPushButton"},
        {ui::DialogTemplate::gemdos_browser, 321, "QPushButton"},
        {ui::DialogTemplate::pelmor_browser, p::area_list, "QListWidget"},
        {ui::DialogTemplate::pelmor_browser, p::catalogue_list, "QListWidget"},
        {ui::DialogTemplate::pelmor_browser, p::selection_list, "QListWidget"},
        {ui::DialogTemplate::pelmor_browser, p::save_bin, "QCheckBox"},
        {ui::DialogTemplate::pelmor_browser, p::transfer_line, "QLabel"},
        {ui::DialogTemplate::pelmor_browser, p::space_line, "QLabel"},
        {ui::DialogTemplate::pelmor_browser, p::headerless_stem, "QLineEdit"},
        {ui::DialogTemplate::pelmor_browser, p::rename_stem, "QLineEdit"},
        {ui::DialogTemplate::pelmor_browser, p::areas_label, "QLabel"},
        {ui::DialogTemplate::pelmor_initializer, i::area_list, "QListWidget"},
        {ui::DialogTemplate::pelmor_initializer, i::data_size, "QLineEdit"},
        {ui::DialogTemplate::pelmor_initializer, i::cat_slots, "QLineEdit"},
        {ui::DialogTemplate::pelmor_initializer, i::data_at_edit, "QLineEdit"},
        {ui::DialogTemplate::pelmor_initializer, i::data_at_label, "QLabel"},
        {ui::DialogTemplate::pelmor_initializer, i::share, "QLabel"},
        {ui::DialogTemplate::pelmor_initializer, i::free_kb, "QLabel"},
        {ui::DialogTemplate::pelmor_initializer, i::big_sectors, "QCheckBox"},
        {ui::DialogTemplate::pelmor_initializer, i::perform, "QPushButton"},
    };
    // Each row gets a newly built dialog, so no row depends on what another left behind. The
    // ASSERT ends the whole test at the first absent control, which keeps the next line from using
    // a null pointer.
    for (const Use& use : uses) {
        Built built(use.dialog);
        QWidget* widget = built.window.control(use.id);
        ASSERT_NE(nullptr, widget) << use.id;
        EXPECT_TRUE(widget->inherits(use.kind)) << use.id << " is not a " << use.kind;
    }
    for (int id : {g::close, g::extract, g::dest_dir, g::dir_up, g::open_dir, g::add_files, g::new_folder}) {
        Built built(ui::DialogTemplate::gemdos_browser);
        EXPECT_NE(nullptr, dynamic_cast<PictureButton*>(built.window.control(id))) << id;
    }
}

// Three refusals: an unknown kind, whose name has to appear in the reason, the id 5 given to two
// controls, and a document whose root is an array instead of an object. The reason's text is
// checked for the first one only.
TEST(WindowTemplates, ABrokenTemplateIsRefusedWithAReason) {
    QString error;
    EXPECT_FALSE(parse_window_template("{\"size\": [10, 10], \"controls\": [{\"kind\": \"dial\", \"place\": [0,0,1,1]}]}", &error));
    EXPECT_TRUE(error.contains("dial"));
    EXPECT_FALSE(parse_window_template("{\"size\": [10, 10], \"controls\": [{\"id\": 5, \"kind\": \"edit\", \"place\": [0,0,1,1]},"
                                       "{\"id\": 5, \"kind\": \"edit\", \"place\": [0,0,1,1]}]}", &error));
    EXPECT_FALSE(parse_window_template("[]", &error));
}

TEST(Pictures, EveryPictureIsDrawnAndThePressedOneDiffers) {
    for (int number = 1; number <= 24; ++number) {
        QSize size = picture_size(number);
        ASSERT_FALSE(size.isEmpty()) << number;
        // The doubled size is in logical pixels and the ratio 2.0 doubles it again, so a 10x10
        // picture would come out as 40x40 image pixels.
        QImage image = draw_picture(number, size * 2, 2.0).toImage();
        EXPECT_EQ(size * 4, image.size()) << number;
        // A centre pixel that is not fully transparent shows that something was painted there, not
        // just a blank pixmap returned.
        EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 0) << number;
    }
    // Both pictures of a pair must have the same size, so that a button can swap them without
    // changing its own, yet differ in their pixels.
    for (auto [normal, pressed] : {std::pair{1, 2}, {3, 4}, {5, 6}, {9, 10}, {11, 12}}) {
        QSize size = picture_size(normal);
        EXPECT_EQ(size, picture_size(pressed));
        EXPECT_NE(draw_picture(normal, size, 1).toImage(), draw_picture(pressed, size, 1).toImage()) << normal;
    }
}

TEST(Controls, SortedListKeepsRowsInOrderAndProgramChangesSendNothing) {
    Built built(ui::DialogTemplate::main_window);
    auto& w = built.window;
    // The result is the row where the text landed: "5: x" is first in an empty list, "1: x" goes
    // before it at 0, and "9: x" ends up last at 2.
    EXPECT_EQ(0, w.list_add(1009, "5: x"));
    EXPECT_EQ(0, w.list_add(1009, "1: x"));
    EXPECT_EQ(2, w.list_add(1009, "9: x"));
    w.list_set_current(1009, 1);
    EXPECT_EQ(1, w.list_caret(1009));
    EXPECT_EQ(std::vector<int>{1}, w.list_selection(1009));
    // Row -1 stands for no row and clears the selection.
    w.list_set_current(1009, -1);
    EXPECT_TRUE(w.list_selection(1009).empty());
    // Handlers change lists themselves, so a notification for such a change would call them back
    // in the middle of their own work.
    EXPECT_TRUE(built.commands.empty());
}

TEST(Controls, ListClicksNotifySelectionAndDoubleClickRightClicksNothing) {
    Built built(ui::DialogTemplate::gemdos_browser);
    auto& w = built.window;
    for (const char* row : {"GAMES   .     DIR", "README  .TXT  1234"}) w.list_add(302, row);
    click_row(w, 302, 1);
    click_row(w, 302, 1);  // the row that is already current notifies again
    click_row(w, 302, 0, Qt::RightButton);
    // Code 1 reports a selection. Both clicks on row 1 are in the record, and the right click on
    // row 0 adds nothing and leaves row 1 selected.
    std::vector<std::pair<int, int>> clicks = {{302, 1}, {302, 1}};
    EXPECT_EQ(clicks, built.commands);
    EXPECT_EQ(std::vector<int>{1}, w.list_selection(302));

    auto* list = dynamic_cast<QListWidget*>(w.control(302));
    // The event goes to the viewport because item views take their mouse input there and
    // visualItemRect() is in its coordinates. Only the last command is compared with code 2, so
    // selection notices sent earlier in the same gesture do not matter.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(std::make_pair(302, 2), built.commands.back());
}

TEST(Controls, ExtendedListSelectsRangesAndScrolls) {
    Built built(ui::DialogTemplate::gemdos_browser);
    auto& w = built.window;
    for (int i = 0; i < 200; ++i) w.list_add(302, "ROW" + std::to_string(1000 + i));
    EXPECT_EQ("ROW1000", w.list_text(302, 0));  // not sorted: rows stay as added
    // Ranges include both ends and add to what is selected. The second one runs to 400 in a list
    // whose last row is 199 and stops there, and the third takes row 4 out again, which leaves 3,
    // 5 and 150 to 199.
    w.list_select_range(302, 3, 5, true);
    w.list_select_range(302, 150, 400, true);
    w.list_select_range(302, 4, 4, false);
    std::vector<int> expected = {3, 5};
    for (int i = 150; i < 200; ++i) expected.push_back(i);
    EXPECT_EQ(expected, w.list_selection(302));
    auto* list = dynamic_cast<QListWidget*>(w.control(302));
    // With 200 rows there are enough below row 120 to fill the view, so the list can really scroll
    // that row to the top. The point (2, 2) lies just inside the first visible row.
    w.list_set_top(302, 120);
    EXPECT_EQ(120, list->indexAt(QPoint(2, 2)).row());
    w.list_delete(302, 0);
    EXPECT_EQ("ROW1001", w.list_text(302, 0));
    w.list_reset(302);
    EXPECT_EQ(0, w.list_count(302));
}

TEST(Controls, RadioButtonsAreSetOneByOneButAClickSwitchesTheGroup) {
    Built built(ui::DialogTemplate::main_window);
    auto& w = built.window;
    // Setting a button from the program leaves its neighbours alone, so two can be on at once.
    // Qt's automatic exclusivity would have switched 1005 off at the second call; a handler that
    // sets one button therefore has to clear the others itself.
    w.set_checked(1005, true);
    w.set_checked(1006, true);
    EXPECT_TRUE(w.checked(1005));
    EXPECT_TRUE(w.checked(1006));
    // A user's click, in contrast, clears the rest of the group, here both buttons that were on.
    click(w, 1007);
    EXPECT_FALSE(w.checked(1005));
    EXPECT_FALSE(w.checked(1006));
    EXPECT_TRUE(w.checked(1007));
    click(w, 1007);  // a second click leaves it on
    EXPECT_TRUE(w.checked(1007));
    EXPECT_EQ(std::make_pair(1007, 0), built.commands.back());
}

TEST(Controls, UpperCaseEditAndClickableLabel) {
    Built built(ui::DialogTemplate::gemdos_browser);
    auto& w = built.window;
    test::type_into(w, 315, "games2");
    EXPECT_EQ("GAMES2", w.text(315));
    click(w, 317);
    click(w, 318);
    std::vector<std::pair<int, int>> expected = {{317, 0}, {318, 0}};
    // The comparison is with the whole record, so it also shows that typing into the edit sent no
    // command.
    EXPECT_EQ(expected, built.commands);
}

TEST(Controls, TextsKeepTheirBytes) {
    Built built(ui::DialogTemplate::pelmor_browser);
    auto& w = built.window;
    // The byte C9 opens a two-byte UTF-8 sequence, but a space follows it, so a plain UTF-8
    // conversion would replace it and the name could not be read back unchanged.
    const std::string latin = "CAF\xC9 \x7F<b>x</b>";  // a name from a medium, not UTF-8
    w.set_text(110, latin);
    EXPECT_EQ(latin, w.text(110));
    // Plain text keeps the label from treating the <b> in a name as markup, which Qt's automatic
    // format detection might do.
    EXPECT_EQ(Qt::PlainText, dynamic_cast<QLabel*>(w.control(110))->textFormat());
    w.list_add(102, latin);
    EXPECT_EQ(latin, w.list_text(102, 0));
    // Valid UTF-8 is still decoded: the bytes C3 A9 have to show as one character, not two.
    w.set_text(110, "Trinfo \xC3\xA9");
    EXPECT_EQ(QString::fromUtf8("Trinfo \xC3\xA9"), dynamic_cast<QLabel*>(w.control(110))->text());
}

TEST(Controls, PicturesShowTheirPressedStateAndClickOnce) {
    Built built(ui::DialogTemplate::main_window);
    auto& w = built.window;
    // The pressed look is set by the program and sends nothing; the single command in the record
    // below comes from the left click, as the right click is ignored.
    w.set_pressed(1003, true);
    EXPECT_TRUE(dynamic_cast<PictureButton*>(w.control(1003))->pressed());
    w.set_pressed(1003, false);
    click(w, 1003);
    click(w, 1003, Qt::RightButton);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1003, 0}}), built.commands);
}

TEST(Controls, EscAndTheCloseBoxSendCancel) {
    Built built(ui::DialogTemplate::pelmor_initializer);
    QTest::keyClick(&built.frame, Qt::Key_Escape);
    built.frame.close();
    // Both routes send the same pair, id 2 with code 0, once each, so a handler need not tell Esc
    // from the close box.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}, {2, 0}}), built.commands);
}

}  // namespace
}  // namespace retrodisk::gui
