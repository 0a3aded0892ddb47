/*
 * Derives totals and rows by walking a list of bills in memory, ignoring the SQL condition passed
 * in. Bills without a time are skipped, the others are narrowed by time range and, for rows, by
 * the search text. The constructor fills the status tags that bills() later hands out by rid, and
 * referenceFilteredBills() produces a bill list from a controller's filter.
 */
#include "support/statistics_reference.h"

#include "core/managers/bill_controller.h"
#include "features/home/statistics/statistics_controller.h"

#include <QDate>

#include <algorithm>

namespace {

// The month of the local date of the bill time, as the list was grouped.
int referenceMonthKey(const BillBean &bill)
{
    // Dereferenced unchecked: callers skip bills without a time first.
    const QDateTime &time = *bill.billTime;
    // Other time specs are converted before the date is taken: at UTC+8, 20:00 UTC on 31 January
    // counts as 1 February.
    const QDate day = time.timeSpec() == Qt::LocalTime ? time.date() : time.toLocalTime().date();
    // Counting months from year 0 keeps neighbours one apart across a year's end: December 2024
    // gives 24299, January 2025 gives 24300.
    return day.year() * 12 + day.month() - 1;
}

bool inRange(const BillBean &bill, const std::optional<std::pair<qint64, qint64>> &range)
{
    if (!range)
        return true;
    const qint64 at = bill.billTime->toMSecsSinceEpoch();
    // The end is exclusive, so a bill exactly on a boundary belongs to just one of two adjoining
    // ranges.
    return at >= range->first && at < range->second;
}

} // namespace

ReferenceStatisticsBillSource::ReferenceStatisticsBillSource(QList<BillBean> bills)
    : bills_(std::move(bills))
{
    StatisticsAmounts::prepareStatusTags(bills_, statusTags_);
}

StatisticsTotals ReferenceStatisticsBillSource::totals(const SqlCondition &,
                                                       const std::optional<std::pair<qint64, qint64>> &range) const
{
    StatisticsTotals totals;
    for (const BillBean &bill : bills_) {
        if (!bill.billTime || !inRange(bill, range))
            continue;
        StatisticsRow row = StatisticsAmounts::rowOf(bill);
        row.monthKey = referenceMonthKey(bill);
        totals.add(row);
    }
    return totals;
}

QList<StatisticsRow> ReferenceStatisticsBillSource::rows(const SqlCondition &,
                                                         const std::optional<std::pair<qint64, qint64>> &range,
                                                         const QString &search, StatisticsRowsPath) const
{
    QList<StatisticsRow> rows;
    for (const BillBean &bill : bills_) {
        if (!bill.billTime || !inRange(bill, range) || !StatisticsAmounts::billMatchesSearch(bill, search))
            continue;
        StatisticsRow row = StatisticsAmounts::rowOf(bill);
        row.monthKey = referenceMonthKey(bill);
        rows.append(row);
    }
    return rows;
}

QList<BillBean> ReferenceStatisticsBillSource::bills(const QList<qint64> &rids,
                                                     QHash<qint64, QList<TagBean>> &statusTags) const
{
    QList<BillBean> found;
    for (const qint64 rid : rids) {
        const auto at = std::find_if(bills_.cbegin(), bills_.cend(), [rid](const BillBean &b) { return b.rid == rid; });
        // Unknown rids are left out, so the result may be shorter than `rids`; it otherwise
        // follows their order.
        if (at == bills_.cend())
            continue;
        found.append(*at);
        statusTags.insert(rid, statusTags_.value(rid));
    }
    return found;
}

QList<BillBean> referenceFilteredBills(const StatisticsController &controller)
{
    QList<BillBean> bills = BillController::instance().queryBills(controller.filteredBillsQuery());
    const QList<qint64> &excluded = controller.extraQueryParams().excludedRids;
    // A bill without a rid can't be excluded and stays.
    if (!excluded.isEmpty())
        bills.removeIf([&excluded](const BillBean &bill) { return bill.rid && excluded.contains(*bill.rid); });
    const QList<int> kinds = controller.checkedKinds();
    // No checked kinds means no kind filter, not an empty result.
    if (!kinds.isEmpty())
        bills.removeIf([&](const BillBean &bill) { return !controller.matchIncomeBucketFilter(bill, kinds); });
    return bills;
}
