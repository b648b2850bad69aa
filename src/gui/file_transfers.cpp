/*
 * Links drag and drop of files to a window's controller and converts between file paths and the
 * URLs a drag carries. FileDropFilter offers to take drags from outside the window that hold local
 * files, then hands the mime data of a drop to its callback.
 */
#include "gui/file_transfers.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QUrl>
#include <QWidget>

namespace retrodisk::gui {

// The lambdas hold references, so `controller` and `ui` must outlive the returned object.
FileTransfers file_transfers_of(ui::DialogController& controller, ui::Ui& ui) {
    return {
        [&controller](int id) { return controller.takes_files(id); },
        [&controller, &ui](int id, const std::vector<std::string>& paths) { controller.files_dropped(ui, id, paths); },
        [&controller](int id) { return controller.gives_files(id); },
        [&controller, &ui](int id, const std::string& folder) { return controller.files_dragged(ui, id, folder); },
    };
}

// encodeName gives the bytes the file system uses for the name; file_urls reverses this with
// decodeName.
std::vector<std::string> local_files(const QMimeData& data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return paths;
}

// The caller owns the returned object.
QMimeData* file_urls(const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Returning true keeps the event from the watched widget's own handling.
bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Rows dragged out of this same window are not dropped back into it.
            QObject* source = drag->source();
            auto* widget = qobject_cast<QWidget*>(watched);
            // A drag from another program has no source object here, so it never counts as own.
            bool own = source && widget && qobject_cast<QWidget*>(source) &&
                       qobject_cast<QWidget*>(source)->window() == widget->window();
            if (!own && drag->mimeData() && !local_files(*drag->mimeData()).empty()) {
                // Copying is forced so that the source does not treat the drop as a move and
                // remove its files.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (drop->mimeData()) drop_(*drop->mimeData());
            return true;
        }
        default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace retrodisk::gui
