// The bills table's pass over bills whose stored money cannot be read: they
// are listed, count in no sum, are counted as left out per month, and a
// combined payment's unreadable part adds nothing to its head.
#include "features/home/statistics/statistics_bill_source.h"

#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "support/bill_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

class StatisticsLeftOutTest : public FreshDatabaseTest
{
protected:
    static void set(qint64 rid, const char *assignment)
    {
        DB::instance().sql().execute(
            QStringLiteral("UPDATE bill_record SET %1 WHERE rid = ?1").arg(QLatin1String(assignment)), {rid});
    }

    static const QDateTime &day()
    {
        static const QDateTime time(QDate(2026, 3, 10), QTime(12, 0));
        return time;
    }
};

TEST_F(StatisticsLeftOutTest, UnreadableBillsAreListedCountedAsLeftOutAndInNoSum)
{
    insertBillRow({.income = 2, .amount = 10, .billTime = day()});
    insertBillRow({.income = 1, .amount = 100, .billTime = day()});
    // A combined payment of 30 + 5, with a third part beyond any sum.
    const qint64 head = insertBillRow({.income = 2, .amount = 30, .billTime = day()});
    const qint64 good = insertBillRow({.income = 2, .amount = 5, .billTime = day()});
    const qint64 bad = insertBillRow({.income = 2, .amount = 7, .billTime = day()});
    set(head, qPrintable(QStringLiteral("combine = '%1,%2,%3'").arg(head).arg(good).arg(bad)));
    set(good, qPrintable(QStringLiteral("combine = '%1'").arg(head)));
    set(bad, qPrintable(QStringLiteral("combine = '%1', discount = 9e999").arg(head)));
    const StatisticsTotals before = SqlStatisticsBillSource().totals({});
    const int month = StatisticsAmounts::monthKeyOf(day().toMSecsSinceEpoch());

    QList<qint64> unreadable;
    for (const char *assignment : {"amount = 'NaN'", "amount = 9e999", "amount = -9e999", "amount = 1e308",
                                   "refundAmount = 9e999", "amount = NULL"}) {
        const qint64 rid = insertBillRow({.income = 2, .amount = 1, .billTime = day()});
        set(rid, assignment);
        unreadable.append(rid);
    }
    const StatisticsTotals after = SqlStatisticsBillSource().totals({});
    const StatisticsMonthTotal was = before.months.value(month);
    const StatisticsMonthTotal is = after.months.value(month);
    EXPECT_DOUBLE_EQ(is.income, was.income);
    EXPECT_DOUBLE_EQ(is.pay, was.pay);
    EXPECT_DOUBLE_EQ(is.income, 100);
    // This pass lists parts on their own as well: the plain bill, the head
    // with its good part, the good part; the part of 7 counts nowhere.
    EXPECT_DOUBLE_EQ(is.pay, -(10 + (30 + 5) + 5));
    EXPECT_EQ(was.leftOut, 1) << "the unreadable part";
    EXPECT_EQ(is.leftOut, 1 + int(unreadable.size()));

    const QList<StatisticsRow> rows = SqlStatisticsBillSource().rows({}, StatisticsAmounts::monthRange(month), {});
    int listed = 0;
    for (const StatisticsRow &row : rows) {
        if (!unreadable.contains(row.rid))
            continue;
        ++listed;
        EXPECT_FALSE(row.countable) << row.rid;
        EXPECT_EQ(row.income, 0);
        EXPECT_EQ(row.pay, 0);
        EXPECT_EQ(row.amountKey, 0);
    }
    EXPECT_EQ(listed, unreadable.size());
}

} // namespace
