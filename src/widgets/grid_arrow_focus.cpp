/*
 * Finds cells for keyboard movement by list order and by geometry. An index from `cellHolding` can
 * go straight into `arrowNeighbour`, which answers -1 for -1.
 */
#include "widgets/grid_arrow_focus.h"

#include <cmath>

int arrowNeighbour(const QList<QPointer<QWidget>> &cells, int index, int key)
{
    if (index < 0 || index >= cells.size() || !cells[index])
        return -1;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int target = index + (key == Qt::Key_Left ? -1 : 1);
        return target >= 0 && target < cells.size() ? target : -1;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return -1;
    // `geometry()` is relative to the parent, so the cells must share one parent for these
    // comparisons to hold.
    const QRect here = cells[index]->geometry();
    int target = -1;
    double best = 0;
    for (int other = 0; other < cells.size(); ++other) {
        const QWidget *cell = cells[other];
        if (!cell || other == index)
            continue;
        const QRect there = cell->geometry();
        // Cells that merely touch at a side share no column, since `right()` is the last pixel
        // inside.
        if (there.right() < here.left() || there.left() > here.right())
            continue;
        const bool above = there.bottom() < here.top();
        const bool below = there.top() > here.bottom();
        if ((key == Qt::Key_Up && !above) || (key == Qt::Key_Down && !below))
            continue;
        // Sideways offset weighs a hundredth: a cell 100 down and 200 across scores 102 and beats
        // one 110 straight down. On a tie the earlier cell stays.
        const double distance = std::abs(there.center().y() - here.center().y())
            + std::abs(there.center().x() - here.center().x()) * 0.01;
        if (target < 0 || distance < best) {
            target = other;
            best = distance;
        }
    }
    return target;
}

int cellHolding(const QList<QPointer<QWidget>> &cells, const QObject *from)
{
    const auto *widget = qobject_cast<const QWidget *>(from);
    for (int i = 0; i < cells.size(); ++i) {
        if (cells[i] && widget && (cells[i] == widget || cells[i]->isAncestorOf(widget)))
            return i;
    }
    return -1;
}
