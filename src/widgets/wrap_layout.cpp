/*
 * Lays items out in rows from the leading edge and starts a new row when the next item no longer
 * fits. The measuring call heightForWidth and the placing call setGeometry both run through
 * arrange, so the height reported and the rows drawn follow the same breaks. The layout owns its
 * items until takeAt hands one out.
 */
#include "widgets/wrap_layout.h"

#include <QWidget>

#include <algorithm>
#include <utility>

WrapLayout::WrapLayout(QWidget *parent, int spacing, int runSpacing)
    : QLayout(parent)
    , spacing_(spacing)
    , runSpacing_(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::setSpacing(int spacing)
{
    // Changes the gap within a row only; the gap between rows stays as constructed.
    spacing_ = spacing;
    invalidate();
}

void WrapLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
}

int WrapLayout::count() const
{
    return int(items_.size());
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations WrapLayout::expandingDirections() const
{
    return {};
}

bool WrapLayout::hasHeightForWidth() const
{
    return true;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    // The widest and the tallest minimum are enough, because items can wrap down to one per row.
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrapLayout::sizeHint() const
{
    // One row of everything is the widest it ever asks to be.
    int width = 0;
    for (const QLayoutItem *item : items_)
        width += item->sizeHint().width() + (width > 0 ? spacing_ : 0);
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the full height including margins, and moves items only when apply is true.
int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    // A line narrower than the area starts where the alignment puts it:
    // AlignRight (AlignLeft from right to left) pushes it to the far edge,
    // AlignHCenter centres it.
    const Qt::Alignment align = alignment();
    const bool toFarEdge = rightToLeft ? bool(align & Qt::AlignLeft) : bool(align & Qt::AlignRight);
    const bool centred = align & Qt::AlignHCenter;
    QList<std::pair<QLayoutItem *, QSize>> line;
    int lineWidth = 0;
    int y = area.y();
    int rowHeight = 0;
    // Places the collected row using the current y and lineWidth, so it must run before either is
    // reset. A row 88 wide in an area of 100 leaves 12 free: centred it shifts by 6, at the far
    // edge by 12.
    const auto place = [&] {
        if (!apply || line.isEmpty())
            return;
        const int free = std::max(0, area.width() - lineWidth);
        const int offset = toFarEdge ? free : centred ? free / 2 : 0;
        int x = offset;
        for (const auto &[item, size] : line) {
            // QRect::right() is one less than the true edge, hence the 1 added when mirroring.
            const int left = rightToLeft ? area.right() + 1 - x - size.width() : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), size));
            x += size.width() + spacing_;
        }
    };
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to its width but keeps its hinted height.
        const QSize size = item->sizeHint().boundedTo(QSize(std::max(0, area.width()), item->sizeHint().height()));
        const int x = line.isEmpty() ? 0 : lineWidth + spacing_;
        // With width 100, spacing 8 and items of 40, 40 and 30, the second ends at 88; the third
        // would end at 126, so it wraps.
        if (!line.isEmpty() && x + size.width() > area.width()) {
            place();
            line.clear();
            lineWidth = 0;
            y += rowHeight + runSpacing_;
            rowHeight = 0;
        }
        lineWidth = line.isEmpty() ? size.width() : lineWidth + spacing_ + size.width();
        line.append({item, size});
        rowHeight = std::max(rowHeight, size.height());
    }
    // The loop places a row only when the next one begins, so the last is still pending.
    place();
    const QMargins margins = contentsMargins();
    return y + rowHeight - rect.y() + margins.bottom();
}
