#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class FileDrop;

// The hint over the whole window while files hover over it: a faint primary
// fill, a 2-point primary frame and "松开以导入或恢复" in the middle. It
// never takes the pointer, so the window below stays usable; dropped files
// go to the handler.
class DesktopFileDrop : public QWidget
{
    Q_OBJECT
public:
    // Covers `window` and follows its size; listens to `drop`.
    DesktopFileDrop(QWidget *window, FileDrop &drop, std::function<void(QStringList)> onFiles);

    bool isDragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDragging(bool dragging);
    void onDropped(const QStringList &paths);

    bool dragging_ = false;
    std::function<void(QStringList)> onFiles_;
};
