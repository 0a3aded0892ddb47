/*
 * Scrolls by shifting the pixels already painted, then has only the spoilt places painted again.
 * Overlays and masked-out regions are gathered before the move, while their positions still match
 * the screen, and the repaints are requested after it. Both helpers climb from the viewport to its
 * window, translating coordinates at each level.
 */
#include "widgets/moving_scroll_area.h"

void MovingScrollArea::scrollContentsBy(int dx, int dy)
{
    // A view that is not shown has no pixels to move, so the base class alone does the work.
    if (widget() && viewport()->isVisible()) {
        const QList<QPointer<QWidget>> overlays = overlaysOfView();
        QRegion stale = maskedOutOfView();
        for (const QPointer<QWidget> &overlay : overlays) {
            stale += QRect(viewport()->mapFrom(overlay->parentWidget(), overlay->pos()), overlay->size());
            // Only the flag Qt reads: no hide, no show, no repaint.
            overlay->setAttribute(Qt::WA_WState_Visible, false);
        }
        viewport()->scroll(dx, dy);
        for (const QPointer<QWidget> &overlay : overlays) {
            // The pointer is null if the overlay was destroyed during the move.
            if (!overlay)
                continue;
            overlay->setAttribute(Qt::WA_WState_Visible, true);
            overlay->update();
        }
        // Spoilt pixels have travelled with the view: an overlay at y 500 leaves its copy at 470
        // when dy is -30. Parts moved out of the viewport need no repaint.
        if (!stale.isEmpty())
            viewport()->update(stale.translated(dx, dy) & viewport()->rect());
        repaintBehindMasks();
    }
    // Puts the widget where the bars say, as it already stands after the
    // move.
    QScrollArea::scrollContentsBy(dx, dy);
}

template<class Visit> void MovingScrollArea::forMaskedOutOfView(Visit visit) const
{
    const QRect view(QPoint(0, 0), viewport()->size());
    for (QWidget *level = viewport(); !level->isWindow() && level->parentWidget(); level = level->parentWidget()) {
        // An empty mask means that the widget has none, not that all of it is hidden.
        if (const QRegion mask = level->mask(); !mask.isEmpty()) {
            const QRegion out
                = (QRegion(level->rect()) - mask) & view.translated(viewport()->mapTo(level, QPoint(0, 0)));
            if (!out.isEmpty())
                visit(level, out);
        }
    }
}

QRegion MovingScrollArea::maskedOutOfView() const
{
    QRegion out;
    forMaskedOutOfView([this, &out](const QWidget *level, const QRegion &region) {
        out += region.translated(viewport()->mapFrom(level, QPoint(0, 0)));
    });
    return out;
}

void MovingScrollArea::repaintBehindMasks() const
{
    forMaskedOutOfView(
        [](QWidget *level, const QRegion &region) { level->parentWidget()->update(region.translated(level->pos())); });
}

QList<QPointer<QWidget>> MovingScrollArea::overlaysOfView() const
{
    QList<QPointer<QWidget>> overlays;
    QRect area = viewport()->geometry();
    for (QWidget *level = viewport(); !level->isWindow() && level->parentWidget(); level = level->parentWidget()) {
        QWidget *parent = level->parentWidget();
        bool above = false;
        for (QObject *child : parent->children()) {
            auto *sibling = qobject_cast<QWidget *>(child);
            if (!sibling || sibling->isWindow())
                continue;
            // Qt lists children from bottom to top, so only the siblings after `level` lie above
            // it.
            if (!above) {
                above = sibling == level;
                continue;
            }
            if (sibling->isVisible() && sibling->geometry().intersects(area))
                overlays.append(sibling);
        }
        // Turns the area into the next parent's coordinates: a viewport at (0, 0) in a scroll area
        // at (20, 100) is compared there at (20, 100).
        area.translate(parent->pos());
    }
    return overlays;
}
