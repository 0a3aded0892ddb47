/*
 * Turns Qt's drag events on one window into the three signals of FileDrop. The constructor hooks
 * the object into the window's events, eventFilter() judges each event by the local paths it
 * carries, and setHovering() reduces the stream of moves to one signal per change.
 */
#include "platform/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QtFileDrop::QtFileDrop(QWidget *window, QObject *parent)
    : FileDrop(parent)
    , window_(window)
{
    // Without this Qt sends the window no drag events for the filter to see. The window must not
    // be null.
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

QStringList QtFileDrop::localFilePaths(const QMimeData *mimeData)
{
    QStringList paths;
    if (!mimeData || !mimeData->hasUrls())
        return paths;
    for (const QUrl &url : mimeData->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void QtFileDrop::setHovering(bool hovering)
{
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    if (hovering)
        Q_EMIT dragEntered();
    else
        Q_EMIT dragExited();
}

bool QtFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (localFilePaths(drag->mimeData()).isEmpty()) {
            drag->ignore();
            return true;
        }
        // Copy tells the source to keep its files, even if it proposed a move.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        setHovering(true);
        return true;
    }
    case QEvent::DragLeave:
        setHovering(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localFilePaths(drop->mimeData());
        // Qt sends no DragLeave after a drop, so hovering ends here, and dragExited() comes before
        // filesDropped().
        setHovering(false);
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        Q_EMIT filesDropped(paths);
        return true;
    }
    default:
        return false;
    }
}
