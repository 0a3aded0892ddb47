#pragma once

#include "features/home/statistics/statistics_bill_source.h"

class StatisticsController;

// The bills table's figures as the page worked them out before it read them
// from the database per filter: every bill of the filter loaded once with
// its relations, and the month totals, rows and search derived from that
// list in memory. The list is taken as the filter's result, whatever
// condition is asked for.
class ReferenceStatisticsBillSource : public StatisticsBillSource
{
public:
    // `bills` in the query's order (newest first); the labels loading put
    // beside the user's tags are moved to their own column here.
    explicit ReferenceStatisticsBillSource(QList<BillBean> bills);

    StatisticsTotals totals(const SqlCondition &where,
                            const std::optional<std::pair<qint64, qint64>> &range = std::nullopt) const override;
    QList<StatisticsRow> rows(const SqlCondition &where, const std::optional<std::pair<qint64, qint64>> &range,
                              const QString &search,
                              StatisticsRowsPath path = StatisticsRowsPath::planned) const override;
    QList<BillBean> bills(const QList<qint64> &rids, QHash<qint64, QList<TagBean>> &statusTags) const override;

    const QList<BillBean> &loaded() const { return bills_; }

private:
    QList<BillBean> bills_;
    QHash<qint64, QList<TagBean>> statusTags_;
};

// The controller's filter run as the one query that loaded every bill with
// its relations: the bill query, the ids left out, the kind buckets.
QList<BillBean> referenceFilteredBills(const StatisticsController &controller);
