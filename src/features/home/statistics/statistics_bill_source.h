#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/tag_bean.h"
#include "core/managers/bill_where_sql.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

// One bill of the table as the grid orders and counts it, without the bill:
// the bill itself is read only when its row comes into view.
struct StatisticsRow
{
    qint64 rid = 0;
    qint64 billTime = 0;
    // year × 12 + month − 1 of the local bill time.
    int monthKey = 0;
    // What the bill adds to the totals: income ≥ 0, expense ≤ 0.
    double income = 0;
    double pay = 0;
    // The keys of the sortable columns (amount and discount).
    double amountKey = 0;
    double discount = 0;
    // False when the bill's stored money cannot be read: listed, counted
    // nowhere.
    bool countable = true;

    bool operator==(const StatisticsRow &) const = default;
};

struct StatisticsMonthTotal
{
    int count = 0;
    double income = 0;
    double pay = 0;
    // The month's bills whose money cannot be read (in `count`, in no sum).
    int leftOut = 0;

    bool operator==(const StatisticsMonthTotal &) const = default;
};

// The totals of every month that holds a bill of the filter, and which
// month each of those bills lies in, so that one saved bill can move its
// month's totals without a pass over the others.
struct StatisticsTotals
{
    QHash<int, StatisticsMonthTotal> months;
    // The month sums' write counts by month when the totals were read
    // (BillMonthSums::writeStampsSql): what a later reading is compared with
    // to find the months a change touched.
    QHash<int, qint64> stamps;

    // Counts `row` in its month.
    void add(const StatisticsRow &row);
    // The month of `rid`, or none when the filter does not hold it.
    std::optional<int> monthOf(qint64 rid) const;
    void setMonthOf(qint64 rid, int month);
    // Forgets the bills of `months`.
    void forgetMonths(const QSet<int> &months);
    template<class Visit> void forEachMonthOf(Visit visit) const
    {
        for (size_t rid = 0; rid < monthById_.size(); ++rid) {
            if (monthById_[rid] != kNoMonth)
                visit(qint64(rid), monthById_[rid]);
        }
        for (auto it = monthOfFarId_.cbegin(); it != monthOfFarId_.cend(); ++it)
            visit(it.key(), it.value());
    }

private:
    // Bill ids are handed out in order, so a list by id is small; an id far
    // beyond it, or beyond twice the ids set so far, goes to the table. An
    // id is in the list when it lies below the list's end, else in the
    // table.
    static constexpr int kNoMonth = std::numeric_limits<int>::min();
    static constexpr qint64 kDenseIds = 8 * 1024 * 1024;
    static constexpr qint64 kDenseStart = 64 * 1024;
    std::vector<int> monthById_;
    QHash<qint64, int> monthOfFarId_;
    qint64 idsSeen_ = 0;
};

// How the rows of a period are found: as SQLite plans it, or through the
// index that holds every column of the bills' time, kind and type, read
// over the period alone. The second suits a filter on types and kinds only,
// for which SQLite would otherwise go through every bill of a type in every
// month and look each up in the table.
enum class StatisticsRowsPath { planned, byTime };

// One read of rows in the table's order (newest first, then the higher id),
// taken from either end: from the newest, past `after` when set (rows older
// than it), below `timeBefore` when set, skipping `offset`; from the oldest,
// past `after` when set (rows newer than it). Either way the rows come back
// newest first.
struct StatisticsPageAsk
{
    enum class From { newest, oldest };
    From from = From::newest;
    // A row's (billTime, rid).
    std::optional<std::pair<qint64, qint64>> after;
    std::optional<qint64> timeBefore;
    int offset = 0;
    int limit = 100;
};

// Where the table's figures come from. The database form reads what it
// needs per filter with a few statements; the bills are read only for the
// rows in view.
class StatisticsBillSource
{
public:
    virtual ~StatisticsBillSource() = default;

    // The totals of the filter `where` (over bill_record as A), optionally
    // within [range.first, range.second) of bill time.
    virtual StatisticsTotals totals(const SqlCondition &where,
                                    const std::optional<std::pair<qint64, qint64>> &range = std::nullopt) const
        = 0;
    // The bills of the filter that have a bill time, newest first (then the
    // higher id), within `range` when set and matching `search` (trimmed, in
    // lower case; empty matches every bill).
    virtual QList<StatisticsRow> rows(const SqlCondition &where,
                                      const std::optional<std::pair<qint64, qint64>> &range, const QString &search,
                                      StatisticsRowsPath path = StatisticsRowsPath::planned) const
        = 0;
    // One read of the filter's rows as `ask` says (no search). A source
    // without a statement of its own takes them from `rows`.
    virtual QList<StatisticsRow> page(const SqlCondition &where, const StatisticsPageAsk &ask,
                                      StatisticsRowsPath path = StatisticsRowsPath::planned) const;
    // The bills of `rids` with their relations, in the order asked; the
    // labels that loading puts beside the user's tags are moved into
    // `statusTags`.
    virtual QList<BillBean> bills(const QList<qint64> &rids, QHash<qint64, QList<TagBean>> &statusTags) const = 0;

    // Whether the source keeps month sums of the bills (BillMonthSums).
    virtual bool readsSums() const { return false; }
    // The totals of the filter `where` as `totals` gives them, read from
    // the month sums through `sums` (the same filter over
    // BillMonthSums::sourceSql()), the bills outside the sums one by one;
    // only the month `monthKey` when set.
    virtual StatisticsTotals sumTotals(const SqlCondition &where, const SqlCondition &sums,
                                       std::optional<int> monthKey = std::nullopt) const;
    // The months' share of the sums alone, for `sums` as above.
    virtual QHash<int, StatisticsMonthTotal> summedMonths(const SqlCondition &sums,
                                                          std::optional<int> monthKey = std::nullopt) const;
    // The sums' write counts by month.
    virtual QHash<int, qint64> writeStamps() const { return {}; }
};

// The figures read from the open database.
class SqlStatisticsBillSource : public StatisticsBillSource
{
public:
    StatisticsTotals totals(const SqlCondition &where,
                            const std::optional<std::pair<qint64, qint64>> &range = std::nullopt) const override;
    QList<StatisticsRow> rows(const SqlCondition &where, const std::optional<std::pair<qint64, qint64>> &range,
                              const QString &search,
                              StatisticsRowsPath path = StatisticsRowsPath::planned) const override;
    QList<StatisticsRow> page(const SqlCondition &where, const StatisticsPageAsk &ask,
                              StatisticsRowsPath path = StatisticsRowsPath::planned) const override;
    QList<BillBean> bills(const QList<qint64> &rids, QHash<qint64, QList<TagBean>> &statusTags) const override;
    bool readsSums() const override { return true; }
    StatisticsTotals sumTotals(const SqlCondition &where, const SqlCondition &sums,
                               std::optional<int> monthKey = std::nullopt) const override;
    QHash<int, StatisticsMonthTotal> summedMonths(const SqlCondition &sums,
                                                  std::optional<int> monthKey = std::nullopt) const override;
    QHash<int, qint64> writeStamps() const override;
};

namespace StatisticsAmounts {

// year × 12 + month − 1 of the local date of `msecs`.
int monthKeyOf(qint64 msecs);
// The first instant of the month `monthKey` and of the month after it.
std::pair<qint64, qint64> monthRange(int monthKey);
// The row of a bill (with its relations loaded as the table loads them).
StatisticsRow rowOf(const BillBean &bill);
// The two amounts a bill adds to the totals: income ≥ 0, expense ≤ 0.
std::pair<double, double> summaryAmounts(const BillBean &bill);
// The amount column's sort key.
double sortAmountValue(const BillBean &bill);
// Moves the labels loading added beside the user's tags into `into`.
void prepareStatusTags(QList<BillBean> &bills, QHash<qint64, QList<TagBean>> &into);
// The tag names of the bill's comma-separated tag ids, blank ones left out.
QStringList originTagNames(const BillBean &bill);
// The quick search over one bill; `search` trimmed and in lower case.
bool billMatchesSearch(const BillBean &bill, const QString &search);

} // namespace StatisticsAmounts
