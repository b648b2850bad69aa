// The folder each kind of file dialog used last (images, extraction, import),
// kept in the program's settings from one run to the next.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

#include "ui/prompts.h"

namespace retrodisk::gui {

class RememberedFolders {
public:
    // The program's own settings (organisation and application "retrodisk").
    RememberedFolders();
    // Settings in the given file (tests keep the user's settings out of reach).
    explicit RememberedFolders(const QString& settings_file);

    // The folder used last for `kind`; empty when none was, or it is gone.
    QString folder(ui::FolderKind kind) const;
    void remember(ui::FolderKind kind, const QString& folder);

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace retrodisk::gui
