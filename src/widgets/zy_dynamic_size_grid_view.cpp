/*
 * Lays out equally sized cells in rows and keeps widgets only for those near the view. gridFor
 * turns a width into columns, cell size and rows, and the size hints, cellRect and relayout all
 * derive their geometry from it. relayout is the one place that builds, places and drops cells;
 * resizing, scrolling and a new item count all lead there. The vertical scroll bar's value is the
 * scroll offset, although the bar itself is hidden. Built cells are held in cells_ by item index.
 */
#include "widgets/zy_dynamic_size_grid_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ZyDynamicSizeGridView::ZyDynamicSizeGridView(ItemBuilder itemBuilder, int itemCount, int itemWidth, Options options,
                                             QWidget *parent)
    : QAbstractScrollArea(parent)
    , itemBuilder_(std::move(itemBuilder))
    , itemCount_(std::max(0, itemCount))
    , itemWidth_(itemWidth)
    , options_(std::move(options))
{
    setFrameShape(QFrame::NoFrame);
    // The view itself takes no focus, so Tab goes to the widgets inside the cells.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The application's thin bar, where there is one, is drawn over the
    // grid by its scroll configuration; the platform's bars never show.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    QSizePolicy policy(QSizePolicy::Expanding, options_.shrinkWrap ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    policy.setHeightForWidth(options_.shrinkWrap);
    setSizePolicy(policy);
    // A cell reached with Tab is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *focused) { revealFocused(focused); });
}

// Returns at least 1, even for a width or maximum of 0, so callers can divide by it. A width of
// 1000 with items of 300 gives 3, or 2 with a maximum of 2. Without a positive item width the
// maximum itself is used.
int ZyDynamicSizeGridView::columnCount(double width, int itemWidth, std::optional<int> maxCount)
{
    int count = itemWidth > 0 ? int(std::floor(width / itemWidth)) : maxCount.value_or(1);
    if (maxCount)
        count = std::min(count, *maxCount);
    return std::max(1, count);
}

double ZyDynamicSizeGridView::cellAspectRatio(double width, int columns, int itemWidth, double childAspectRatio,
                                              double crossAxisSpacing, bool fixedHeight)
{
    const double ratio = childAspectRatio > 0 ? childAspectRatio : 1;
    if (!fixedHeight || itemWidth <= 0 || columns < 1)
        return ratio;
    // For a width of 1000, 3 columns, spacing 10, items of 300 and ratio 1.5, cells are 980 / 3 =
    // 326.7 wide and 300 / 1.5 = 200 high, so the ratio becomes about 1.63.
    const double cellWidth = (width - crossAxisSpacing * (columns - 1)) / columns;
    const double cellHeight = itemWidth / ratio;
    return cellWidth > 0 ? cellWidth / cellHeight : ratio;
}

ZyDynamicSizeGridView::Grid ZyDynamicSizeGridView::gridFor(double width) const
{
    Grid grid;
    grid.columns = columnCount(width, itemWidth_, options_.maxCount);
    const double ratio = cellAspectRatio(width, grid.columns, itemWidth_, options_.childAspectRatio,
                                         options_.crossAxisSpacing, options_.fixedHeight);
    // The padding takes its room from the cells, not from the count.
    const double inner = width - options_.padding.left() - options_.padding.right();
    grid.cellWidth = std::max(0.0, (inner - options_.crossAxisSpacing * (grid.columns - 1)) / grid.columns);
    grid.cellHeight = grid.cellWidth / ratio;
    // Rounds up so a partly filled last row counts: 7 items in 3 columns give 9 / 3 = 3 rows, and
    // no items give 0.
    grid.rows = (itemCount_ + grid.columns - 1) / grid.columns;
    return grid;
}

int ZyDynamicSizeGridView::columns() const
{
    return gridFor(width()).columns;
}

double ZyDynamicSizeGridView::aspectRatio() const
{
    const int count = columns();
    return cellAspectRatio(width(), count, itemWidth_, options_.childAspectRatio, options_.crossAxisSpacing,
                           options_.fixedHeight);
}

// Fills row by row: with 3 columns, index 5 lies in row 1, column 2. Taking a finished grid spares
// relayout from computing it again for each cell.
QRectF ZyDynamicSizeGridView::cellRectIn(const Grid &grid, int index) const
{
    const int row = index / grid.columns;
    const int column = index % grid.columns;
    return QRectF(options_.padding.left() + column * (grid.cellWidth + options_.crossAxisSpacing),
                  options_.padding.top() + row * (grid.cellHeight + options_.mainAxisSpacing), grid.cellWidth,
                  grid.cellHeight);
}

QRectF ZyDynamicSizeGridView::cellRect(int index) const
{
    return cellRectIn(gridFor(width()), index);
}

double ZyDynamicSizeGridView::contentHeight(double width) const
{
    const Grid grid = gridFor(width);
    return options_.padding.top() + options_.padding.bottom() + grid.rows * grid.cellHeight
        + std::max(0, grid.rows - 1) * options_.mainAxisSpacing;
}

QSize ZyDynamicSizeGridView::sizeHint() const
{
    // Asks for up to 4 columns, or the maximum, but no more than there are items. The inner max
    // keeps the clamp's upper bound at 1 when the grid is empty.
    const int shown = std::clamp(options_.maxCount.value_or(4), 1, std::max(1, itemCount_));
    const int width = options_.padding.left() + options_.padding.right() + std::max(1, itemWidth_) * shown
        + int(std::ceil(options_.crossAxisSpacing * (shown - 1)));
    // A grid not sized to its content asks for at most 400, as the rest can lie beyond its view.
    const int height = options_.shrinkWrap ? heightForWidth(width) : std::min(heightForWidth(width), 400);
    return QSize(width, height);
}

QSize ZyDynamicSizeGridView::minimumSizeHint() const
{
    // Cells shrink with the width; a grid sized to its content keeps its
    // content's height.
    if (options_.shrinkWrap)
        return QSize(0, heightForWidth(width() > 0 ? width() : sizeHint().width()));
    return QSize(0, 0);
}

bool ZyDynamicSizeGridView::hasHeightForWidth() const
{
    return options_.shrinkWrap;
}

int ZyDynamicSizeGridView::heightForWidth(int width) const
{
    return int(std::ceil(contentHeight(width)));
}

void ZyDynamicSizeGridView::setItemCount(int itemCount)
{
    itemCount_ = std::max(0, itemCount);
    clearCells();
    updateGeometry();
    // Called directly because the widget's size may stay the same, and then no resize event would
    // come to rebuild the cells.
    relayout();
}

void ZyDynamicSizeGridView::clearCells()
{
    for (QWidget *cell : std::as_const(cells_)) {
        cell->hide();
        // Deletion is deferred because the change may come from an event handler inside the cell;
        // hiding removes it from view at once.
        cell->deleteLater();
    }
    cells_.clear();
}

void ZyDynamicSizeGridView::relayout()
{
    const Grid grid = gridFor(width());
    const double content = contentHeight(width());
    const int viewportHeight = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    const bool scrolls = options_.physics == Physics::scrollable;
    bar->setRange(0, scrolls ? std::max(0, int(std::ceil(content)) - viewportHeight) : 0);
    bar->setPageStep(std::max(1, viewportHeight));
    // Read after setRange, which may clamp the value to a shorter range and thereby run a nested
    // relayout through scrollContentsBy.
    const int offset = bar->value();

    // Rows within a screen's height above and below the view are kept built,
    // so that scrolling shows finished cells.
    int firstRow = 0;
    int lastRow = grid.rows - 1;
    const double rowStride = grid.cellHeight + options_.mainAxisSpacing;
    if (!options_.shrinkWrap && rowStride > 0) {
        // With a view 600 high, rows 200 apart, offset 1000 and no padding, this spans 400 to
        // 2200, so rows 2 to 11 are built while 5 to 7 are visible.
        const double top = offset - viewportHeight - options_.padding.top();
        const double bottom = offset + 2.0 * viewportHeight - options_.padding.top();
        firstRow = std::max(0, int(std::floor(top / rowStride)));
        lastRow = std::min(grid.rows - 1, int(std::floor(bottom / rowStride)));
    }
    const int firstIndex = firstRow * grid.columns;
    const int lastIndex = std::min(itemCount_ - 1, (lastRow + 1) * grid.columns - 1);

    for (auto cell = cells_.begin(); cell != cells_.end();) {
        if (cell.key() < firstIndex || cell.key() > lastIndex || cell.key() >= itemCount_) {
            cell.value()->hide();
            cell.value()->deleteLater();
            cell = cells_.erase(cell);
        } else {
            ++cell;
        }
    }
    for (int index = firstIndex; index <= lastIndex; ++index) {
        QWidget *cell = cells_.value(index);
        if (!cell) {
            // A null result leaves the place empty and is not remembered, so the builder is asked
            // again at the next relayout.
            cell = itemBuilder_ ? itemBuilder_(index) : nullptr;
            if (!cell)
                continue;
            // The viewport becomes the owner of the cell. Changing the parent hides a widget,
            // hence the show below.
            cell->setParent(viewport());
            cells_.insert(index, cell);
        }
        // Both edges are rounded, so neighbouring cells meet without a seam.
        const QRectF place = cellRectIn(grid, index).translated(0, -offset);
        // Three cells sharing 100 pixels have edges at 0, 33, 67 and 100, so they are 33, 34 and
        // 33 wide.
        const int left = int(std::lround(place.left()));
        const int top = int(std::lround(place.top()));
        cell->setGeometry(left, top, int(std::lround(place.right())) - left, int(std::lround(place.bottom())) - top);
        cell->show();
    }
}

void ZyDynamicSizeGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ZyDynamicSizeGridView::scrollContentsBy(int, int)
{
    relayout();
}

void ZyDynamicSizeGridView::wheelEvent(QWheelEvent *event)
{
    // The ignored event travels on to the parent widget, so the page around the grid scrolls.
    if (options_.physics == Physics::neverScroll) {
        event->ignore();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool ZyDynamicSizeGridView::viewportEvent(QEvent *event)
{
    // The wheel reaches the viewport first. Returning false with the event ignored lets it pass up
    // to wheelEvent, which ignores it too.
    if (event->type() == QEvent::Wheel && options_.physics == Physics::neverScroll) {
        event->ignore();
        return false;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ZyDynamicSizeGridView::revealFocused(QWidget *focused)
{
    // The signal reports focus changes in the whole application, so widgets outside this grid are
    // dropped here.
    if (!focused || options_.physics == Physics::neverScroll || !viewport()->isAncestorOf(focused))
        return;
    for (auto cell = cells_.constBegin(); cell != cells_.constEnd(); ++cell) {
        if (cell.value() != focused && !cell.value()->isAncestorOf(focused))
            continue;
        const QRectF place = cellRect(cell.key());
        // Scrolls only as far as needed: a cell from 900 to 1100 in a view 600 high at offset 400
        // moves the offset to 500.
        QScrollBar *bar = verticalScrollBar();
        if (place.top() < bar->value())
            bar->setValue(int(std::floor(place.top())));
        else if (place.bottom() > bar->value() + viewport()->height())
            bar->setValue(int(std::ceil(place.bottom())) - viewport()->height());
        // setValue can run relayout, which may erase from cells_ and invalidate the iterator, so
        // the loop must not continue.
        return;
    }
}
