/*
 * Works out where a key press takes the mark among rectangles, and scrolls a cell into view.
 * Keyboard::press() changes only whether the mark shows; it returns the target from next() as a
 * Step, and the caller keeps the position.
 */
#include "widgets/sheet/cell_navigation.h"

#include "widgets/focus_ring.h"

#include <QScrollArea>

#include <cmath>

namespace CellNavigation {

int next(const QList<QRectF> &cells, int from, int key)
{
    const int count = int(cells.size());
    if (count == 0)
        return -1;
    // An index left over from a longer list restarts at the first cell.
    if (from < 0 || from >= count)
        return 0;
    switch (key) {
    case Qt::Key_Left:
        return std::max(0, from - 1);
    case Qt::Key_Right:
        return std::min(count - 1, from + 1);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return from;
    }
    const bool down = key == Qt::Key_Down;
    const QRectF origin = cells[from];
    int best = -1;
    double bestLine = 0;
    double bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const QRectF &rect = cells[i];
        // Skips cells not wholly beyond the origin's line; half a unit of slack admits rows that
        // touch or overlap by rounding.
        if (down ? rect.top() < origin.bottom() - 0.5 : rect.bottom() > origin.top() + 0.5)
            continue;
        // Negating makes the smallest value the nearest line upwards too: from 100, tops 50 and 0
        // become -50 and 0, and -50 wins.
        const double line = down ? rect.top() : -rect.top();
        const double distance = std::abs(rect.center().x() - origin.center().x());
        // Tops within half a unit are one line, where the closer centre wins; a tie keeps the
        // earlier cell.
        if (best < 0 || line < bestLine - 0.5 || (std::abs(line - bestLine) <= 0.5 && distance < bestDistance)) {
            best = i;
            bestLine = line;
            bestDistance = distance;
        }
    }
    return best < 0 ? from : best;
}

void ensureVisible(QWidget *view, const QRectF &rect)
{
    for (QWidget *ancestor = view ? view->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(ancestor);
        if (!area || !area->widget())
            continue;
        const QPoint centre = view->mapTo(area->widget(), rect.center().toPoint());
        // Half the size plus 8 around the centre covers the whole cell and a margin.
        area->ensureVisible(centre.x(), centre.y(), int(rect.width() / 2) + 8, int(rect.height() / 2) + 8);
        return;
    }
}

bool isWalkKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

Keyboard::Step Keyboard::press(int key, const QList<QRectF> &cells, int current)
{
    Step step;
    if (isWalkKey(key)) {
        step.handled = true;
        // With a position but a hidden mark, moveTo stays -1, so this press only reveals the mark.
        if (shown_ || current < 0)
            step.moveTo = next(cells, current, key);
        shown_ = true;
        return step;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        step.handled = true;
        // The range check keeps a stale position from being activated.
        if (shown_ && current >= 0 && current < cells.size())
            step.activate = current;
        shown_ = true;
        return step;
    default:
        return step;
    }
}

void Keyboard::focusIn(Qt::FocusReason reason)
{
    shown_ = FocusRing::isKeyboardReason(reason);
}

} // namespace CellNavigation
