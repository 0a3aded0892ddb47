#pragma once

#include <QWidget>

#include <functional>

// A widget that runs its action on a left click released inside it, and on
// Enter, Return or Space while it has the keyboard; other keys go on to the
// parent. Without the sound and ripple of ZyTapSurface.
class PlainTapBox : public QWidget
{
public:
    explicit PlainTapBox(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> onTap_;
};
