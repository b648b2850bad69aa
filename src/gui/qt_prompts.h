// Message boxes and file choices with Qt's own dialogs (never the desktop's native ones).
#pragma once

#include <QString>
#include <QStringList>

#include "gui/remembered_folders.h"
#include "ui/prompts.h"

namespace retrodisk::gui {

// "Img Files (*.img;*.raw)" / "*.img;*.raw" as a Qt name filter: "Img Files (*.img *.raw)".
// "*.*" means every file, with or without a dot.
QString name_filter(const ui::FileFilter& filter);

// The file dialogs open in the folder used last for their kind.
class QtPrompts final : public ui::Prompts {
public:
    QtPrompts() = default;
    explicit QtPrompts(const QString& settings_file) : folders_(settings_file) {}

    ui::Answer message_box(const ui::Message& message) override;
    std::vector<std::string> choose_files(const ui::FileDialog& dialog) override;
    std::optional<std::string> choose_folder(const std::string& title) override;

    RememberedFolders& folders() { return folders_; }

private:
    RememberedFolders folders_;
};

}  // namespace retrodisk::gui
