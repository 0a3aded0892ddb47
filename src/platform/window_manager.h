#pragma once

#include "platform/platform_plugin.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The main window as the application sees it: size, position, title bar,
// showing and focus, and closing that only asks the application.
class WindowManager : public QObject, public PlatformPlugin
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString registrationKey() const override { return QStringLiteral("window_manager"); }

    virtual void ensureInitialized() = 0;
    // The widget that draws the whole window's content (the root view).
    virtual void setContent(QWidget *content) = 0;

    virtual void setTitleBarHidden(bool hidden) = 0;
    virtual bool isTitleBarHidden() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isMaximized() const = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    // Minimises the window and says so through `minimized`, also where the
    // platform reports no state change (a window manager without
    // minimising, or Wayland).
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual QSize size() const = 0;
    virtual void setSize(const QSize &size) = 0;
    virtual QSize minimumSize() const = 0;
    virtual void setMinimumSize(const QSize &size) = 0;
    virtual QPoint position() const = 0;
    // Places the window in the middle of the visible area of the display
    // under the pointer, or of the primary display when none holds it.
    virtual void center() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isFocused() const = 0;
    // With closing prevented, the close button only emits closeRequested.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual bool isSkipTaskbar() const = 0;
    // Closes the window for good, whatever setPreventClose said.
    virtual void destroy() = 0;

    // The window values every start applies: hidden title bar, a normal
    // (not full-screen, maximised or minimised) window of `size`, centred,
    // no smaller than `minimum`, then shown, focused, closing intercepted and
    // present in the task bar.
    void applyStartupValues(const QSize &size, const QSize &minimum);

    // Where a window of `windowSize` is centred within `visibleArea`.
    static QPoint centeredPosition(const QRect &visibleArea, const QSize &windowSize);

Q_SIGNALS:
    void closeRequested();
    void focused();
    void blurred();
    void minimized();
    void restored();
    void resized();
};

// The Qt implementation over one top-level widget.
class QtWindowManager : public WindowManager
{
    Q_OBJECT
public:
    explicit QtWindowManager(QWidget *window, QObject *parent = nullptr);

    QWidget *window() const { return window_; }

    void ensureInitialized() override;
    void setContent(QWidget *content) override;
    void setTitleBarHidden(bool hidden) override;
    bool isTitleBarHidden() const override;
    bool isFullScreen() const override;
    void setFullScreen(bool fullScreen) override;
    bool isMaximized() const override;
    void unmaximize() override;
    bool isMinimized() const override;
    void minimize() override;
    void restore() override;
    QSize size() const override;
    void setSize(const QSize &size) override;
    QSize minimumSize() const override;
    void setMinimumSize(const QSize &size) override;
    QPoint position() const override;
    void center() override;
    void show() override;
    void focus() override;
    bool isVisible() const override;
    bool isFocused() const override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override;
    void setSkipTaskbar(bool skip) override;
    bool isSkipTaskbar() const override;
    void destroy() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setWindowFlag(Qt::WindowType flag, bool on);

    QWidget *window_;
    bool preventClose_ = false;
    bool closingForGood_ = false;
    bool minimizeReported_ = false;
};

// The registered window manager.
WindowManager &windowManager();
// Minimises `window` through the registered window manager when it manages
// that window, else directly.
void minimizeWindow(QWidget *window);
