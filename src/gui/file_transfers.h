// Files dragged between the program's windows and the desktop: the controls a
// window's controller names take dropped files and give dragged rows.
#pragma once

#include <QMimeData>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace retrodisk::gui {

struct FileTransfers {
    std::function<bool(int id)> takes;
    std::function<void(int id, const std::vector<std::string>& paths)> dropped;
    std::function<bool(int id)> gives;
    // Writes the dragged rows into the folder; the paths written there.
    std::function<std::vector<std::string>(int id, const std::string& folder)> dragged;
};

// The controller's own answers, run with `ui`.
FileTransfers file_transfers_of(ui::DialogController& controller, ui::Ui& ui);

// The local files among the URLs of a drag; others (web addresses) are left out.
std::vector<std::string> local_files(const QMimeData& data);
// The files as file URLs (text/uri-list), as file managers take them.
QMimeData* file_urls(const std::vector<std::string>& paths);

// Takes drops of local files on the widget it watches (a list's viewport or a
// whole window) and hands their mime data to `drop`.
class FileDropFilter : public QObject {
public:
    FileDropFilter(QObject* parent, std::function<void(const QMimeData&)> drop)
        : QObject(parent), drop_(std::move(drop)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QMimeData&)> drop_;
};

}  // namespace retrodisk::gui
