#pragma once

#include "platform/platform_plugin.h"

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

// Files dragged from the desktop onto the main window. The drop target tells
// when files start and stop hovering over the window and which local files
// were dropped.
class FileDrop : public QObject, public PlatformPlugin
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString registrationKey() const override { return QStringLiteral("file_drop"); }

Q_SIGNALS:
    void dragEntered();
    void dragExited();
    // The local paths of the dropped files, in the drop's order; never empty.
    void filesDropped(const QStringList &paths);
};

// The Qt drop target: an event filter on the window that accepts drags
// carrying at least one local file. Remote and non-file items are left out.
// A child widget that accepts drops itself (a text field) keeps its own.
class QtFileDrop : public FileDrop
{
    Q_OBJECT
public:
    explicit QtFileDrop(QWidget *window, QObject *parent = nullptr);

    // The local file paths that `mimeData` carries, without empty ones.
    static QStringList localFilePaths(const QMimeData *mimeData);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovering(bool hovering);

    QWidget *window_;
    bool hovering_ = false;
};
