#pragma once

#include <QWidget>

// A header that stays at the top of a scrolling view while the content
// scrolls under it, between a tallest and a shortest height. The view tells
// it how far the content has scrolled under it (the shrink offset) and gives
// it the height it asks for then.
class PinnedHeader : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual double minExtent() const = 0;
    virtual double maxExtent() const = 0;
    virtual void setShrinkOffset(double shrinkOffset) { shrinkOffset_ = shrinkOffset; }
    double shrinkOffset() const { return shrinkOffset_; }
    // The height at the current shrink offset.
    double extent() const;
    // How far the header's surface stands above the content (its shadow).
    virtual double elevation() const { return 0; }

Q_SIGNALS:
    // The elevation moved; the view repaints the shadow.
    void elevationChanged();

private:
    double shrinkOffset_ = 0;
};
