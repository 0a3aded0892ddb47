/*
 * Keeps the table header and the column model in step while the user drags sections. A resize is
 * clamped to the bounds of the column's id and then reported; a move is undone in the view,
 * checked by dropColumn() and reported as a new id order. Both handlers raise adjusting_ around
 * their own correction, since that correction fires the same signal again. The selection column is
 * known by its id and is painted here as a round tick box.
 */
#include "features/home/statistics/statistics_grid_header.h"

#include "app/zy_context_extensions.h"
#include "features/home/statistics/account_data_source.h"

#include <QPainter>
#include <QPainterPath>

StatisticsGridHeader::StatisticsGridHeader(ColumnIds columnIds, BoundsOf boundsOf, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , columnIds_(std::move(columnIds))
    , boundsOf_(std::move(boundsOf))
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setTextElideMode(Qt::ElideRight);
    setDefaultAlignment(Qt::AlignCenter);
    // These are the outer limits for every section and must span the per-column bounds: the page's
    // narrowest column is fixed at 44 and its widest may reach 720, so a tighter limit here would
    // cut those off.
    setMinimumSectionSize(44);
    setMaximumSectionSize(720);
    connect(this, &QHeaderView::sectionResized, this, &StatisticsGridHeader::onSectionResized);
    connect(this, &QHeaderView::sectionMoved, this, &StatisticsGridHeader::onSectionMoved);
}

void StatisticsGridHeader::onSectionResized(int logicalIndex, int, int newSize)
{
    if (adjusting_)
        return;
    const QString id = columnIds_().value(logicalIndex);
    const Bounds bounds = id == AccountDataSource::batchSelectColumn ? Bounds {44, 44} : boundsOf_(id);
    // With bounds of 56 to 480, a drag to 600 is put back to 480 and 480 is reported; the nested
    // signal from resizeSection() returns at the adjusting_ check.
    const int bounded = std::clamp(newSize, bounds.minimum, bounds.maximum);
    if (bounded != newSize) {
        adjusting_ = true;
        resizeSection(logicalIndex, bounded);
        adjusting_ = false;
    }
    if (id != AccountDataSource::batchSelectColumn && onColumnResized)
        onColumnResized(id, bounded);
}

void StatisticsGridHeader::onSectionMoved(int, int oldVisualIndex, int newVisualIndex)
{
    if (adjusting_)
        return;
    // Undone at once: the model takes the new order and rebuilds its columns.
    adjusting_ = true;
    moveSection(newVisualIndex, oldVisualIndex);
    adjusting_ = false;
    dropColumn(oldVisualIndex, newVisualIndex);
}

bool StatisticsGridHeader::dropColumn(int from, int to)
{
    const QStringList ids = columnIds_();
    if (from < 0 || to < 0 || from >= ids.size() || to >= ids.size() || from == to)
        return false;
    const bool batch = ids.value(0) == AccountDataSource::batchSelectColumn;
    // Nothing moves the selection column, and nothing goes before it.
    if (batch && (from == 0 || to == 0))
        return false;
    // With the selection column first, moving 1 to 3 in [select, time, type, name] gives [select,
    // type, name, time]. The indices count that column, so it is removed only after the move.
    QStringList order = ids;
    order.move(from, to);
    order.removeAll(AccountDataSource::batchSelectColumn);
    if (onColumnsReordered)
        onColumnsReordered(order);
    return true;
}

void StatisticsGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (columnIds_().value(logicalIndex) != AccountDataSource::batchSelectColumn) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    painter->fillRect(rect, ZyContextExtensions::subBackgroundColor());
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect.center().x() - 8 + 0.5, rect.center().y() - 8 + 0.5, 16, 16);
    const bool ticked = isAllSelected && isAllSelected();
    if (ticked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ZyContextExtensions::tintColor(this));
        painter->drawEllipse(box);
        QPainterPath tick;
        tick.moveTo(box.left() + 4, box.center().y());
        tick.lineTo(box.left() + 7, box.bottom() - 4.5);
        tick.lineTo(box.right() - 3.5, box.top() + 5);
        painter->setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    } else {
        painter->setPen(QPen(ZyContextExtensions::color38(this), 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box);
    }
    painter->restore();
}
