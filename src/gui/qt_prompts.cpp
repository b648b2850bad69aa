/*
 * Asks the user through Qt's message boxes and file dialogs and translates between the ui types
 * and Qt's. A message box reduces the clicked button to an answer, with refusal as the default
 * wherever the user can refuse. The file choosers start in the folder stored for their kind and
 * store the new one after a choice, so a cancelled dialog changes nothing there.
 */
#include "gui/qt_prompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "gui/text.h"

namespace retrodisk::gui {

namespace {

// An open modal dialog comes first, so that a prompt raised from it stands above it and takes the
// input. The result is null when the application has no active window.
QWidget* owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon box_icon(ui::Icon icon) {
    switch (icon) {
        case ui::Icon::information: return QMessageBox::Information;
        case ui::Icon::question: return QMessageBox::Question;
        case ui::Icon::warning: return QMessageBox::Warning;
        case ui::Icon::error: return QMessageBox::Critical;
        case ui::Icon::none: break;
    }
    return QMessageBox::NoIcon;
}

// The bytes are in the encoding Qt uses for file names, so that the path can be opened outside Qt.
std::string local_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// The bracketed part of the description is dropped because Qt reads the patterns from the brackets
// added at the end. "All (*.*)" with "*.*" becomes "All (*)"; an empty pattern also gives "*".
QString name_filter(const ui::FileFilter& filter) {
    QString description = to_qt(filter.description);
    qsizetype bracket = description.indexOf('(');
    if (bracket >= 0) description = description.left(bracket);
    QStringList patterns;
    for (const QString& pattern : to_qt(filter.pattern).split(';', Qt::SkipEmptyParts)) {
        patterns << (pattern.trimmed() == "*.*" ? QString("*") : pattern.trimmed());
    }
    if (patterns.isEmpty()) patterns << "*";
    return description.trimmed() + " (" + patterns.join(' ') + ")";
}

ui::Answer QtPrompts::message_box(const ui::Message& message) {
    QMessageBox box(box_icon(message.icon), to_qt(message.caption), to_qt(message.text), QMessageBox::NoButton, owner());
    box.setTextFormat(Qt::PlainText);
    if (message.buttons == ui::Buttons::yes_all_no) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* all = box.addButton(QMessageBox::YesToAll);
        QPushButton* no = box.addButton(QMessageBox::No);
        box.setDefaultButton(no);
        // Esc and the close box count as No, which is returned as cancel.
        box.setEscapeButton(no);
        box.exec();
        if (box.clickedButton() == yes) return ui::Answer::ok;
        return box.clickedButton() == all ? ui::Answer::yes_to_all : ui::Answer::cancel;
    }
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    if (message.buttons == ui::Buttons::ok_cancel) {
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
    } else {
        box.setDefaultButton(ok);
        // With a single button, closing the box also answers ok.
        box.setEscapeButton(ok);
    }
    box.exec();
    return box.clickedButton() == ok ? ui::Answer::ok : ui::Answer::cancel;
}

std::vector<std::string> QtPrompts::choose_files(const ui::FileDialog& dialog) {
    QFileDialog chooser(owner(), to_qt(dialog.title));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const auto& filter : dialog.filters) filters << name_filter(filter);
    if (!filters.isEmpty()) chooser.setNameFilters(filters);
    // Added to a typed name that has no extension.
    if (!dialog.default_extension.empty()) chooser.setDefaultSuffix(to_qt(dialog.default_extension));
    switch (dialog.kind) {
        case ui::FileDialog::Kind::save:
            chooser.setAcceptMode(QFileDialog::AcceptSave);
            chooser.setFileMode(dialog.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            // Qt's option is the negative one: confirm_replace true leaves the question on.
            chooser.setOption(QFileDialog::DontConfirmOverwrite, !dialog.confirm_replace);
            break;
        case ui::FileDialog::Kind::open_multiple:
            chooser.setAcceptMode(QFileDialog::AcceptOpen);
            chooser.setFileMode(QFileDialog::ExistingFiles);
            break;
        case ui::FileDialog::Kind::open:
            chooser.setAcceptMode(QFileDialog::AcceptOpen);
            chooser.setFileMode(dialog.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            break;
    }
    // Empty when nothing is stored or the folder is gone; the chooser then keeps its own starting
    // folder.
    const QString start = folders_.folder(dialog.remembered_folder);
    if (!start.isEmpty()) chooser.setDirectory(start);
    std::vector<std::string> paths;
    if (chooser.exec() != QDialog::Accepted) return paths;
    for (const QString& path : chooser.selectedFiles()) paths.push_back(local_path(path));
    // With several files the first decides: /a/b/x.img stores /a/b.
    if (!chooser.selectedFiles().isEmpty())
        folders_.remember(dialog.remembered_folder, QFileInfo(chooser.selectedFiles().front()).absolutePath());
    return paths;
}

std::optional<std::string> QtPrompts::choose_folder(const std::string& title) {
    QFileDialog chooser(owner(), to_qt(title));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    const QString start = folders_.folder(ui::FolderKind::extract);
    if (!start.isEmpty()) chooser.setDirectory(start);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    // The chosen folder itself is stored, not its parent, so the next choice starts inside it.
    folders_.remember(ui::FolderKind::extract, chooser.selectedFiles().front());
    return local_path(chooser.selectedFiles().front());
}

}  // namespace retrodisk::gui
