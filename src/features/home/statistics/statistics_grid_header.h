#pragma once

#include <QHeaderView>
#include <QStringList>

#include <functional>

// The bills table's header: each column keeps its own width bounds, the
// selection column is neither resized nor moved nor preceded, and a drop
// reports the new column order instead of moving sections behind the
// model's back (the model rebuilds its columns in that order).
class StatisticsGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    struct Bounds
    {
        int minimum = 56;
        int maximum = 480;
    };
    // The column ids of the sections, in model order.
    using ColumnIds = std::function<QStringList()>;
    using BoundsOf = std::function<Bounds(const QString &id)>;

    StatisticsGridHeader(ColumnIds columnIds, BoundsOf boundsOf, QWidget *parent = nullptr);

    // A width the user dragged to, already within the column's bounds.
    std::function<void(const QString &id, int width)> onColumnResized;
    // The ids in their new order after a drop, the selection column left out.
    std::function<void(const QStringList &order)> onColumnsReordered;
    // Whether the header's selection box is ticked.
    std::function<bool()> isAllSelected;

    // Moves the section at visual index `from` to `to` as a drop would;
    // false when refused.
    bool dropColumn(int from, int to);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void onSectionResized(int logicalIndex, int oldSize, int newSize);
    void onSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);

    ColumnIds columnIds_;
    BoundsOf boundsOf_;
    bool adjusting_ = false;
};
