#pragma once

#include <QPointer>
#include <QScrollArea>

// A scroll area that moves what it has painted when it scrolls and paints
// only what comes into view: the view's pixels move with its widgets (a
// header pinned over them too, which its page puts back). Qt moves pixels
// only while nothing is shown over them, so the widgets laid over the view
// (a floating button) are left out of its look for the move, and their places
// before and after it are painted again; so are the moved copies of the
// view's pixels that a parent's mask (rounded corners) leaves to what lies
// behind.
class MovingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    // The part of the view outside the mask of the view or a parent, in the
    // coordinates of `level`, each with `visit`.
    template<class Visit> void forMaskedOutOfView(Visit visit) const;
    QRegion maskedOutOfView() const;
    // What lies behind a mask is its parent's: the pixels moved there are
    // painted again from the parent down.
    void repaintBehindMasks() const;
    // The shown widgets stacked above the view or one of its parents that
    // overlap the view.
    QList<QPointer<QWidget>> overlaysOfView() const;
};
