/*
 * Lets a frameless window be resized from its borders by handing the drag to the window system. An
 * application-wide filter sees each mouse press before its target does, edgesAt() turns the
 * position into edges, and the platform window starts the resize.
 */
#include "main_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Pimo"));
    setMouseTracking(true);
    // Presses that no child takes reach the window through this filter.
    qApp->installEventFilter(this);
}

Qt::Edges MainWindow::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    // A maximised or full-screen window has no edges to drag.
    if (isMaximized() || isFullScreen())
        return edges;
    if (pos.x() <= kResizeMargin)
        edges |= Qt::LeftEdge;
    // With a width of 800, x from 794 on is the right edge and x up to 6 the left. Near a corner
    // two flags combine, giving a diagonal resize.
    if (pos.x() >= width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (pos.y() <= kResizeMargin)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton || !windowHandle())
        return false;
    // The press may belong to a child, so its global position is mapped to this window first.
    const QPoint pos = mapFromGlobal(press->globalPosition().toPoint());
    // Moving the window is the title bar's: its empty stretch drags it.
    if (const Qt::Edges edges = edgesAt(pos); edges != Qt::Edges())
        return windowHandle()->startSystemResize(edges);
    return false;
}
