/*
 * Turns drops of local files on a window into filesDropped() by filtering the window's events.
 * Drags are accepted by the same localFiles() test that later reads the drop. Events it does not
 * take go on to the base class.
 */
#include "window_drop_receiver.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace quirevo {

namespace {

// Skips URLs that are not local: a web link dropped with one file gives that file alone. Empty
// when there is no data or no URL.
QStringList localFiles(const QMimeData* data) {
    QStringList paths;
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                paths.append(url.toLocalFile());
            }
        }
    }
    return paths;
}

} // namespace

WindowDropReceiver::WindowDropReceiver(QWidget& window) {
    // Without this Qt delivers no drag events to the widget for the filter to see.
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool WindowDropReceiver::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!localFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (!paths.isEmpty()) {
            drop->acceptProposedAction();
            emit filesDropped(paths);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return DropReceiver::eventFilter(watched, event);
}

} // namespace quirevo
