#pragma once

#include <QList>
#include <QWidget>

class QVariantAnimation;

// Pages side by side, one in view: a horizontal drag or a two-finger
// sideways scroll moves to the neighbour, and `setCurrentIndex` slides (or
// jumps) to any page. Page changes the user makes are announced by
// `pageChanged`; those asked for by code are announced too, once they land.
class PagedView : public QWidget
{
    Q_OBJECT
public:
    explicit PagedView(QWidget *parent = nullptr);

    static constexpr int kSlideMs = 300;

    // The view takes the pages; the old ones are deleted.
    void setPages(const QList<QWidget *> &pages);
    QList<QWidget *> pages() const { return pages_; }
    int count() const { return int(pages_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index, bool animate);
    // Off, drags and sideways scrolls leave the pages where they are (code
    // still moves them), for a page whose own gestures must stay its own.
    void setSwipeEnabled(bool enabled) { swipeEnabled_ = enabled; }
    bool isSwipeEnabled() const { return swipeEnabled_; }

Q_SIGNALS:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void finishDrag(double dx);

    QList<QWidget *> pages_;
    int current_ = 0;
    // How far the strip of pages has moved from the current one, in pixels.
    double offset_ = 0;
    QVariantAnimation *slide_ = nullptr;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    double wheelSum_ = 0;
    bool swipeEnabled_ = true;
};
