/*
 * Stores one folder per dialog kind in QSettings and hands it back while it still exists as a
 * folder.
 */
#include "gui/remembered_folders.h"

#include <QDir>
#include <QFileInfo>

namespace retrodisk::gui {

namespace {

QString key(ui::FolderKind kind) {
    switch (kind) {
        case ui::FolderKind::images: return "folders/images";
        case ui::FolderKind::extract: return "folders/extract";
        case ui::FolderKind::import: return "folders/import";
    }
    // A value outside the enumeration shares the images entry.
    return "folders/images";
}

}  // namespace

RememberedFolders::RememberedFolders() : settings_(std::make_unique<QSettings>("retrodisk", "retrodisk")) {}

RememberedFolders::RememberedFolders(const QString& settings_file)
    : settings_(std::make_unique<QSettings>(settings_file, QSettings::IniFormat)) {}

QString RememberedFolders::folder(ui::FolderKind kind) const {
    QString folder = settings_->value(key(kind)).toString();
    // The folder may have been deleted or unmounted since it was stored; the entry itself is kept
    // and works again if the folder returns.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    return folder;
}

void RememberedFolders::remember(ui::FolderKind kind, const QString& folder) {
    if (folder.isEmpty()) return;
    // Made absolute, because a relative path would mean another place when the next run starts
    // elsewhere.
    settings_->setValue(key(kind), QDir(folder).absolutePath());
    // Writes now rather than at a later event loop pass or at destruction.
    settings_->sync();
}

}  // namespace retrodisk::gui
