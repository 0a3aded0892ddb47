#pragma once

#include <QWidget>

#include <functional>

// Which parts of a tap wrapper answer taps.
enum class HitTestBehavior {
    // Only where a view of the child lies, not its empty layout space.
    deferToChild,
    // The whole area, empty space included.
    opaque,
};

// The common tap wrapper: one child, one tap action. Without an action the
// wrapper is inert and lets every press through to what lies below it.
class ZyGestureDetector : public QWidget
{
    Q_OBJECT
public:
    explicit ZyGestureDetector(QWidget *child, std::function<void()> onTap = {},
                               HitTestBehavior behavior = HitTestBehavior::deferToChild, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    void setOnTap(std::function<void()> onTap);
    bool isInert() const { return !onTap_; }
    HitTestBehavior behavior() const { return behavior_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool takesPressAt(const QPoint &position) const;

    QWidget *child_;
    std::function<void()> onTap_;
    HitTestBehavior behavior_;
    bool pressed_ = false;
};
