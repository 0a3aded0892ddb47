#pragma once

#include "widgets/zy_tap_surface.h"

#include <QWidget>

class QWindow;

// One caption button of the frameless window, painted for the appearance in
// effect; the close button turns red under the pointer.
class WindowCaptionButton : public ZyTapSurface
{
    Q_OBJECT
public:
    enum class Kind { minimize, maximize, restore, close };

    WindowCaptionButton(Kind kind, std::function<void()> onTap, QWidget *parent = nullptr);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);

    QSize sizeHint() const override { return QSize(46, 50); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void statesChanged() override;

private:
    Kind kind_;
};

// The three caption buttons of the window: minimise, maximise or restore,
// close (which asks the window to close, so the application may confirm).
class WindowButtons : public QWidget
{
    Q_OBJECT
public:
    explicit WindowButtons(QWidget *parent = nullptr);

    WindowCaptionButton *minimizeButton() const { return minimize_; }
    WindowCaptionButton *maximizeButton() const { return maximize_; }
    WindowCaptionButton *closeButton() const { return close_; }

    QSize sizeHint() const override { return QSize(138, 50); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followWindowState();

    WindowCaptionButton *minimize_;
    WindowCaptionButton *maximize_;
    WindowCaptionButton *close_;
};
