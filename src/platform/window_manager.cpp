/*
 * Drives one top-level widget as the application's main window and turns its events into signals.
 * Setters act on the widget directly, and most getters read it back, so little state is kept here:
 * whether closing is intercepted, whether it is final, and whether a minimise was already
 * announced. An event filter on the widget uses these flags to hold back a close or report state
 * changes. minimizeWindow goes through the registered manager where it can, so that the minimise
 * is announced.
 */
#include "platform/window_manager.h"

#include <QTimer>

#include "platform/platform_registry.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

// The order matters: full-screen, maximised and minimised states are left before the size is set,
// and centring follows because it uses the new size.
void WindowManager::applyStartupValues(const QSize &size, const QSize &minimum)
{
    ensureInitialized();
    setTitleBarHidden(true);
    if (isFullScreen())
        setFullScreen(false);
    if (isMaximized())
        unmaximize();
    if (isMinimized())
        restore();
    setSize(size);
    center();
    setMinimumSize(minimum);
    if (isMinimized())
        restore();
    show();
    focus();
    setPreventClose(true);
    setSkipTaskbar(false);
}

// For a visible area of 1920x1040 at (0, 40) and a window of 1280x800 this gives x = 0 + 640 / 2 =
// 320 and y = 40 + 240 / 2 = 160. A window larger than the area gets a negative offset and sticks
// out on both sides.
QPoint WindowManager::centeredPosition(const QRect &visibleArea, const QSize &windowSize)
{
    return {visibleArea.left() + (visibleArea.width() - windowSize.width()) / 2,
            visibleArea.top() + (visibleArea.height() - windowSize.height()) / 2};
}

QtWindowManager::QtWindowManager(QWidget *window, QObject *parent)
    : WindowManager(parent)
    , window_(window)
{
    window_->installEventFilter(this);
}

// Gives the window a borderless layout once; with a layout present it does nothing, so setContent
// can call it every time.
void QtWindowManager::ensureInitialized()
{
    if (!window_->layout()) {
        auto *layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
}

void QtWindowManager::setContent(QWidget *content)
{
    ensureInitialized();
    QLayout *layout = window_->layout();
    // takeAt passes ownership of the item, hence the delete. The old widget goes later, from the
    // event loop, so content can be replaced from within one of its own handlers.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (content)
        layout->addWidget(content);
}

void QtWindowManager::setWindowFlag(Qt::WindowType flag, bool on)
{
    const bool wasVisible = window_->isVisible();
    window_->setWindowFlag(flag, on);
    // Changing flags hides a shown window; bring it back as it was.
    if (wasVisible)
        window_->show();
}

void QtWindowManager::setTitleBarHidden(bool hidden)
{
    setWindowFlag(Qt::FramelessWindowHint, hidden);
}

bool QtWindowManager::isTitleBarHidden() const
{
    return window_->windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool QtWindowManager::isFullScreen() const
{
    return window_->isFullScreen();
}

void QtWindowManager::setFullScreen(bool fullScreen)
{
    // Changes only the full-screen bit. A window that was also maximised stays so, which is why
    // applyStartupValues calls unmaximize separately.
    window_->setWindowState(fullScreen ? (window_->windowState() | Qt::WindowFullScreen)
                                       : (window_->windowState() & ~Qt::WindowFullScreen));
}

bool QtWindowManager::isMaximized() const
{
    return window_->isMaximized();
}

void QtWindowManager::unmaximize()
{
    window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
}

bool QtWindowManager::isMinimized() const
{
    return window_->isMinimized();
}

void QtWindowManager::restore()
{
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
}

QSize QtWindowManager::size() const
{
    return window_->size();
}

void QtWindowManager::setSize(const QSize &size)
{
    window_->resize(size);
}

QSize QtWindowManager::minimumSize() const
{
    return window_->minimumSize();
}

void QtWindowManager::setMinimumSize(const QSize &size)
{
    window_->setMinimumSize(size);
}

QPoint QtWindowManager::position() const
{
    return window_->pos();
}

void QtWindowManager::center()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the window stays where it is.
    if (!screen)
        return;
    QRect visible = screen->availableGeometry();
    // Falls back to the whole screen when no usable area is reported.
    if (visible.isEmpty())
        visible = screen->geometry();
    window_->move(centeredPosition(visible, window_->size()));
}

void QtWindowManager::show()
{
    // Showing alone would leave a minimised window minimised.
    if (window_->isMinimized())
        restore();
    window_->show();
}

void QtWindowManager::focus()
{
    window_->raise();
    window_->activateWindow();
}

bool QtWindowManager::isVisible() const
{
    return window_->isVisible();
}

bool QtWindowManager::isFocused() const
{
    return window_->isActiveWindow();
}

void QtWindowManager::setPreventClose(bool prevent)
{
    preventClose_ = prevent;
}

bool QtWindowManager::isPreventClose() const
{
    return preventClose_;
}

void QtWindowManager::setSkipTaskbar(bool skip)
{
    // Tool windows carry no task-bar entry on X11 and Wayland desktops.
    if (skip != isSkipTaskbar())
        setWindowFlag(Qt::Tool, skip);
}

bool QtWindowManager::isSkipTaskbar() const
{
    // Window types share bits, so the whole type field is compared: a splash screen's flags
    // contain all the bits of Qt::Tool too.
    return (window_->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
}

void QtWindowManager::destroy()
{
    // Set before close(), which sends its Close event through eventFilter at once; otherwise the
    // filter could still hold it back. It is not reset afterwards.
    closingForGood_ = true;
    window_->close();
}

bool QtWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (preventClose_ && !closingForGood_) {
            // Ignoring the event keeps the window open, and returning true keeps it from the
            // window's own handler, which could accept it again.
            event->ignore();
            Q_EMIT closeRequested();
            return true;
        }
        break;
    case QEvent::WindowActivate:
        Q_EMIT focused();
        break;
    case QEvent::WindowDeactivate:
        Q_EMIT blurred();
        break;
    case QEvent::WindowStateChange:
        // The event comes after the change, so the widget holds the new state and the event the
        // old one. Minimised to normal emits restored; maximised to normal emits neither signal.
        if (window_->isMinimized()) {
            minimizeReported_ = true;
            Q_EMIT minimized();
        }
        else if (auto *change = static_cast<QWindowStateChangeEvent *>(event);
                 change->oldState().testFlag(Qt::WindowMinimized))
            Q_EMIT restored();
        break;
    case QEvent::Resize:
        Q_EMIT resized();
        break;
    default:
        break;
    }
    // The window still handles everything that was only observed here.
    return false;
}

WindowManager &windowManager()
{
    return PlatformRegistry::instance().get<WindowManager>();
}

void QtWindowManager::minimize()
{
    // Cleared before minimising, so that a state change arriving during the call still counts.
    minimizeReported_ = false;
    window_->showMinimized();
    // The state change arrives through the event loop, if at all: the
    // application's own minimise is told either way.
    QTimer::singleShot(100, this, [this] {
        // True when eventFilter has already announced this minimise. With `this` as context, the
        // timer dies with the manager.
        if (!minimizeReported_)
            Q_EMIT minimized();
    });
}

void minimizeWindow(QWidget *window)
{
    if (!window)
        return;
    // A null result, from no registered manager or one of another class, leads to the direct call
    // below, as does a manager of a different window.
    auto *manager = dynamic_cast<QtWindowManager *>(PlatformRegistry::instance().find<WindowManager>());
    if (manager && manager->window() == window)
        manager->minimize();
    else
        window->showMinimized();
}
