// Files dropped on the windows and rows dragged out of them, through the Qt
// windows: the drop events reach the controller's handlers with the local
// paths, and a drag offers the files its handler wrote as file URLs.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>

#include "app/gemdos_browser_ids.h"
#include "app/main_window_ids.h"
#include "gui/desktop.h"
#include "gui/file_transfers.h"
#include "gui/qt_activity.h"
#include "gui/qt_dialog_host.h"
#include "gui/qt_prompts.h"
#include "gui_test_helpers.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::gui {
namespace {

namespace ids = app::gemdos_ids;

// Packs addresses the way a drop carries them, so that tests can call drop_files() without a
// mouse.
std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

// Goes through a file URL, so a path with a space such as "c d.prg" must come back unchanged on
// the other side.
QUrl local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

// Takes drops on the file list and gives one file per drag from it.
struct FilesController : ui::DialogController {
    void init(ui::Ui&) override {}
    bool command(ui::Ui&, int id, int) override { return id == 2; }
    bool takes_files(int id) const override { return id == ids::file_list; }
    // Keeps one record per drop, with the control it landed on, so that the order and the grouping
    // of the paths can be checked.
    void files_dropped(ui::Ui&, int id, const std::vector<std::string>& paths) override {
        drops.emplace_back(id, paths);
    }
    bool gives_files(int id) const override { return id == ids::file_list; }
    // The caller picks the folder, and this handler only writes into it and returns the full
    // paths. An empty result means there is nothing to drag.
    std::vector<std::string> files_dragged(ui::Ui&, int, const std::string& folder) override {
        if (give_nothing) return {};
        std::string path = folder + "/README.TXT";
        // The stream is closed at the end of the statement, so the file is complete when its path
        // is handed out.
        std::ofstream(path) << "hello";
        return {path};
    }
    std::vector<std::pair<int, std::vector<std::string>>> drops;
    bool give_nothing = false;
};

TEST(FileTransfers, DropsReachTheControlsThatTakeFilesAndDragsOfferFileUrls) {
    test::TempDir dir;
    QtPrompts prompts(QString::fromStdString(dir.file("settings.ini")));
    QtActivity activity;
    QtDialogHost host(prompts, activity);
    FilesController controller;
    std::string drag_folder;
    // run_modal() below does not return while the dialog is open, so the checks are set up here
    // and run from a timer inside the dialog's own event loop.
    host.on_open = [&](ui::DialogTemplate, QtWindow& window) {
        QTimer::singleShot(0, [&] {
            auto* list = dynamic_cast<QAbstractItemView*>(window.control(ids::file_list));
            ASSERT_NE(nullptr, list);
            // A Qt item view receives drops on its viewport, so that is the widget to ask.
            EXPECT_TRUE(list->viewport()->acceptDrops());
            EXPECT_TRUE(list->dragEnabled());
            // The controller does not take files for this list, so the window leaves drops
            // switched off on it.
            EXPECT_FALSE(window.control(ids::partition_list)->acceptDrops());

            // What the drop event calls: web addresses are left out; a list that
            // takes no files refuses.
            EXPECT_TRUE(window.drop_files(
                ids::file_list,
                *urls({local(dir.file("a.prg")), QUrl("https://example.org/b.prg"), local(dir.file("c d.prg"))})));
            // A second drop has to be recorded by itself and not be added to the first.
            EXPECT_TRUE(window.drop_files(ids::file_list, *urls({local(dir.file("e.prg"))})));
            EXPECT_FALSE(window.drop_files(ids::partition_list, *urls({local(dir.file("f.prg"))})));
            // With the web address left out no path remains, so the drop is refused and the
            // handler is not called.
            EXPECT_FALSE(window.drop_files(ids::file_list, *urls({QUrl("https://example.org/g.prg")})));

            // The caller owns the data that drag_files() returns, hence the unique_ptr.
            std::unique_ptr<QMimeData> offered(window.drag_files(ids::file_list));
            ASSERT_NE(nullptr, offered);
            EXPECT_TRUE(offered->hasFormat("text/uri-list"));
            ASSERT_EQ(1, offered->urls().size());
            const std::string path = offered->urls().front().toLocalFile().toStdString();
            EXPECT_EQ("README.TXT", std::filesystem::path(path).filename().string());
            // Kept for the check after the dialog has closed.
            drag_folder = std::filesystem::path(path).parent_path().string();
            EXPECT_TRUE(std::filesystem::exists(path));
            EXPECT_EQ(nullptr, window.drag_files(ids::partition_list));
            // From here the handler returns no files, and the window must then offer no drag at
            // all.
            controller.give_nothing = true;
            EXPECT_EQ(nullptr, window.drag_files(ids::file_list));
            // Ends the modal loop, so that run_modal() returns and the recorded drops can be
            // compared.
            QTest::keyClick(&window.frame(), Qt::Key_Escape);
        });
    };
    host.run_modal(ui::DialogTemplate::gemdos_browser, controller);
    using Drop = std::pair<int, std::vector<std::string>>;
    // Two of the four drops were accepted. The refused ones must leave no record, and the first
    // record holds two paths because its web address was left out.
    EXPECT_EQ((std::vector<Drop>{{ids::file_list, {dir.file("a.prg"), dir.file("c d.prg")}},
                                 {ids::file_list, {dir.file("e.prg")}}}),
              controller.drops);
    // The folder of the drag goes with the window.
    ASSERT_FALSE(drag_folder.empty());
    // An empty path does not exist either, so without the assert above this would also pass when
    // no drag was made.
    EXPECT_FALSE(std::filesystem::exists(drag_folder));
}

TEST(FileTransfers, AnImageDroppedOnTheMainWindowOpens) {
    test::ScopedEnv env("RETRODISK_DRIVES", "");
    test::TempDir dir;
    ui::MemoryPrompts prompts;
    Desktop desktop(&prompts);
    desktop.start();
    const std::string image = dir.file("card.img");
    std::ofstream(image).close();
    // Stretches the empty file to 1 MB, which is 2048 sectors of 512 bytes.
    std::filesystem::resize_file(image, 1048576);
    EXPECT_TRUE(desktop.frame().acceptDrops());
    // The drop is aimed at the window as a whole, not at one of its controls.
    EXPECT_TRUE(desktop.window().drop_files(ui::window_itself, *urls({local(image)})));
    EXPECT_EQ("File selected", desktop.window().text(app::main_ids::line_selected));
    EXPECT_TRUE(prompts.file_dialogs.empty());
}

// Picks `file` in the next file dialog and reports the folder it opened in.
void pick_in_next_dialog(const QString& file, QString* opened_in) {
    // Call this before the dialog is opened, since opening it blocks the test. `opened_in` must
    // stay valid until the dialog has closed.
    test::when_modal([file, opened_in](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(nullptr, chooser);
        *opened_in = chooser->directory().absolutePath();
        // The chooser may be moved only after its first folder has been noted, or the test would
        // read back its own choice.
        chooser->setDirectory(QFileInfo(file).absolutePath());
        chooser->selectFile(QFileInfo(file).fileName());
        // accept() is a protected slot of QFileDialog, so it is called by name.
        QMetaObject::invokeMethod(chooser, "accept");
    });
}

TEST(RememberedFolders, EachKindOfDialogOpensWhereItWasLastUsed) {
    test::TempDir dir;
    const QString settings = QString::fromStdString(dir.file("settings.ini"));
    std::filesystem::create_directories(dir.file("zx"));
    std::filesystem::create_directories(dir.file("images"));
    std::filesystem::create_directories(dir.file("out"));
    std::ofstream(dir.file("zx/game.tap")) << "x";
    std::ofstream(dir.file("images/card.img")) << "x";
    ui::FileDialog import_dialog;
    import_dialog.kind = ui::FileDialog::Kind::open_multiple;
    import_dialog.remembered_folder = ui::FolderKind::import;
    ui::FileDialog image_dialog;
    image_dialog.kind = ui::FileDialog::Kind::open;
    const QString zx = QString::fromStdString(dir.file("zx"));
    const QString images = QString::fromStdString(dir.file("images"));
    const QString out = QString::fromStdString(dir.file("out"));
    QString opened_in;
    {
        // This block is the first run. Its prompts are gone before a second object reads the same
        // settings file.
        QtPrompts prompts(settings);
        pick_in_next_dialog(zx + "/game.tap", &opened_in);
        ASSERT_EQ(1u, prompts.choose_files(import_dialog).size());
        pick_in_next_dialog(images + "/card.img", &opened_in);
        ASSERT_TRUE(prompts.choose_file(image_dialog).has_value());
        // Here the folder itself is the choice, so the helper, which splits a path into folder and
        // file name, does not fit.
        test::when_modal([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(nullptr, chooser);
            chooser->setDirectory(out);
            chooser->selectFile(out);
            QMetaObject::invokeMethod(chooser, "accept");
        });
        EXPECT_EQ(dir.file("out"), prompts.choose_folder("Destination folder").value_or(""));
    }
    // A later run opens each dialog where its kind was used last.
    QtPrompts prompts(settings);
    // The file is picked again just to close the dialog; what counts is the folder noted in
    // `opened_in`.
    pick_in_next_dialog(zx + "/game.tap", &opened_in);
    prompts.choose_files(import_dialog);
    // The images folder was used after this one, so a single folder shared by both kinds would
    // fail here.
    EXPECT_EQ(zx, opened_in);
    pick_in_next_dialog(images + "/card.img", &opened_in);
    prompts.choose_files(image_dialog);
    EXPECT_EQ(images, opened_in);
    // choose_folder() was given no kind, and its folder is remembered as the one for extracting.
    EXPECT_EQ(out, prompts.folders().folder(ui::FolderKind::extract));
    // A folder that is gone is forgotten.
    std::filesystem::remove_all(dir.file("out"));
    // The stored folder is checked when it is asked for, and an empty string is the answer if it
    // no longer exists.
    EXPECT_TRUE(prompts.folders().folder(ui::FolderKind::extract).isEmpty());
}

}  // namespace
}  // namespace retrodisk::gui
