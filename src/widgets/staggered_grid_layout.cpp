/*
 * Computes a masonry arrangement from plain numbers and applies it to widgets as a Qt layout.
 * placementFor() gathers the spans and heights of the cells that are not hidden, runs
 * staggeredPlacement() on them and maps the result back to the cells' own indexes. Both the
 * height-for-width answer and the final geometry come from it, so they agree. It remembers the
 * result for one width, so any change to the cells, columns or spacing must call invalidate().
 */
#include "widgets/staggered_grid_layout.h"

#include "widgets/page_kit/page_kit.h"
#include <QWidget>

#include <algorithm>
#include <cmath>

StaggeredPlacement staggeredPlacement(int columns, double width, double crossAxisSpacing, double mainAxisSpacing,
                                      const QList<int> &spans,
                                      const std::function<double(int index, double cellWidth)> &heightFor)
{
    StaggeredPlacement placement;
    columns = std::max(1, columns);
    // Width 320 with 3 columns and spacing 10 gives columns of 100; a span of 2 is then 210 wide,
    // as it takes in the spacing between. Spacing wider than the grid leaves columns of zero
    // width.
    const double columnWidth = std::max(0.0, (width - crossAxisSpacing * (columns - 1)) / columns);
    // Where the next cell of each column may start.
    QList<double> bottoms(columns, 0.0);
    placement.cells.reserve(spans.size());
    for (int index = 0; index < spans.size(); ++index) {
        const int span = std::clamp(spans[index], 1, columns);
        int bestColumn = 0;
        double bestTop = 0;
        // Tries each run of `span` neighbouring columns; the lowest bottom in a run decides how
        // high the cell can start. With bottoms 50, 20 and 30 and a span of 2 the runs start at 50
        // and 30, so the cell goes to column 1 at 30, and the gap above it in that column stays
        // empty.
        for (int first = 0; first + span <= columns; ++first) {
            const double top = *std::max_element(bottoms.cbegin() + first, bottoms.cbegin() + first + span);
            if (first == 0 || top < bestTop) {
                bestColumn = first;
                bestTop = top;
            }
        }
        const double cellWidth = columnWidth * span + crossAxisSpacing * (span - 1);
        double height = heightFor ? heightFor(index, cellWidth) : 0;
        // A height that is not finite or is negative would carry over into the column bottoms and
        // misplace the cells after it. A cell of zero height still adds its spacing.
        if (!std::isfinite(height) || height < 0)
            height = 0;
        placement.cells.append(
            QRectF(bestColumn * (columnWidth + crossAxisSpacing), bestTop, cellWidth, height));
        for (int column = bestColumn; column < bestColumn + span; ++column)
            bottoms[column] = bestTop + height + mainAxisSpacing;
        placement.height = std::max(placement.height, bestTop + height);
    }
    return placement;
}

StaggeredGridLayout::StaggeredGridLayout(int columns, QWidget *parent)
    : QLayout(parent)
    , columns_(std::max(1, columns))
{
    setContentsMargins(0, 0, 0, 0);
}

StaggeredGridLayout::~StaggeredGridLayout()
{
    // Deleting a QWidgetItem does not delete the widget it wraps.
    for (const Cell &cell : std::as_const(cells_))
        delete cell.item;
}

void StaggeredGridLayout::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    invalidate();
}

void StaggeredGridLayout::setCrossAxisSpacing(double spacing)
{
    crossAxisSpacing_ = std::max(0.0, spacing);
    invalidate();
}

void StaggeredGridLayout::setMainAxisSpacing(double spacing)
{
    mainAxisSpacing_ = std::max(0.0, spacing);
    invalidate();
}

void StaggeredGridLayout::addWidget(QWidget *widget, int span, std::optional<double> aspectRatio)
{
    addChildWidget(widget);
    // An unusable ratio is dropped, so that placementFor() can divide by it; the cell then takes
    // the widget's own height.
    if (aspectRatio && !(std::isfinite(*aspectRatio) && *aspectRatio > 0))
        aspectRatio.reset();
    cells_.append({new QWidgetItem(widget), std::max(1, span), aspectRatio});
    invalidate();
}

int StaggeredGridLayout::span(int index) const
{
    return index >= 0 && index < cells_.size() ? cells_[index].span : 0;
}

void StaggeredGridLayout::clear()
{
    PageKit::clearLayout(this);
}

void StaggeredGridLayout::addItem(QLayoutItem *item)
{
    // Items that come through QLayout's interface take one column and no fixed ratio.
    cells_.append({item, 1, std::nullopt});
    invalidate();
}

int StaggeredGridLayout::count() const
{
    return int(cells_.size());
}

QLayoutItem *StaggeredGridLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index past the end must
    // give null.
    return index >= 0 && index < cells_.size() ? cells_[index].item : nullptr;
}

QLayoutItem *StaggeredGridLayout::takeAt(int index)
{
    if (index < 0 || index >= cells_.size())
        return nullptr;
    // The caller now owns the item; the destructor will no longer delete it.
    QLayoutItem *item = cells_.takeAt(index).item;
    invalidate();
    return item;
}

Qt::Orientations StaggeredGridLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

StaggeredPlacement StaggeredGridLayout::placementFor(int width) const
{
    if (width == cachedWidth_)
        return cachedPlacement_;
    // Hidden widgets take no place; their cells are left out of the flow.
    QList<int> spans;
    QList<int> shown;
    for (int index = 0; index < cells_.size(); ++index) {
        if (cells_[index].item->isEmpty())
            continue;
        spans.append(cells_[index].span);
        shown.append(index);
    }
    const StaggeredPlacement visible = staggeredPlacement(
        columns_, width, crossAxisSpacing_, mainAxisSpacing_, spans, [this, &shown](int at, double cellWidth) {
            // `at` counts only the shown cells; `shown` leads back to the index in cells_.
            const Cell &cell = cells_[shown[at]];
            if (cell.aspectRatio)
                return cellWidth / *cell.aspectRatio;
            // Measured at the width rounded down: setGeometry() may make a cell of 100.5 either
            // 100 or 101 pixels wide, and wrapped text needs its height for the narrower one.
            const int whole = int(std::floor(cellWidth));
            if (cell.item->hasHeightForWidth())
                return double(cell.item->heightForWidth(whole));
            return double(cell.item->sizeHint().height());
        });
    StaggeredPlacement placement;
    placement.height = visible.height;
    // Hidden cells keep an empty rectangle, so that indexes here match those of cells_.
    placement.cells = QList<QRectF>(cells_.size());
    for (int at = 0; at < shown.size(); ++at)
        placement.cells[shown[at]] = visible.cells[at];
    cachedWidth_ = width;
    cachedPlacement_ = placement;
    return placement;
}

int StaggeredGridLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    // Rounded up, so that a content height of 240.2 gets 241 pixels and the last cell is not cut.
    return int(std::ceil(placementFor(inner).height)) + margins.top() + margins.bottom();
}

QSize StaggeredGridLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = 360;
    // The margins are added to the width because heightForWidth() takes them off again.
    return QSize(width, heightForWidth(width + margins.left() + margins.right()));
}

QSize StaggeredGridLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // Leaves the cells out, so the grid can be made narrower than its hint.
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void StaggeredGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const StaggeredPlacement placement = placementFor(inner.width());
    for (int index = 0; index < cells_.size(); ++index) {
        if (cells_[index].item->isEmpty())
            continue;
        // Whole pixels, edges rounded the same way, so neighbours keep the spacing.
        const QRectF cell = placement.cells[index].translated(inner.topLeft());
        // With a spacing of 10, a cell ending at 100.4 and the next starting at 110.4 land on 100
        // and 110.
        const QPoint topLeft(int(std::round(cell.left())), int(std::round(cell.top())));
        const QPoint bottomRight(int(std::round(cell.right())), int(std::round(cell.bottom())));
        cells_[index].item->setGeometry(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())));
    }
}

void StaggeredGridLayout::invalidate()
{
    // No cached width is left to match. Qt also calls this when a child's size hint or visibility
    // changes, so heights are measured anew.
    cachedWidth_ = -1;
    QLayout::invalidate();
}
