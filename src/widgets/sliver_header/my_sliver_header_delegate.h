#pragma once

#include "widgets/sliver_header/pinned_header.h"

// A pinned header of fixed height holding one view (a filter bar, a tab row,
// a summary strip): exactly as high as that view's preferred height, however
// far the list has scrolled.
class MySliverHeaderDelegate : public PinnedHeader
{
    Q_OBJECT
public:
    explicit MySliverHeaderDelegate(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    double minExtent() const override { return preferredHeight(); }
    double maxExtent() const override { return preferredHeight(); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double preferredHeight() const;

    QWidget *child_;
};
