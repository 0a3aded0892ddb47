// The account page of a file whose day sums an open left to fill after the
// first screen: it fills its own account's sums before reading them, and no
// other account's.
#include "features/home/cash/cash_bill_repository.h"

#include "core/db/bill_account_sums.h"
#include "core/db/sql_connection.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_rows.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

namespace {

// Seeds two accounts joined by transfers, reads the day figures of one, defers the filling of the
// day sums and reads the same account again. The second reading must give the same text, while the
// pending list loses just the account that was read. The order matters: the first reading is the
// yardstick, so it has to be taken before refillDays runs.
class CashUnfilledDaysTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
    }

    static qint64 account()
    {
        return sql().insert(QStringLiteral("cash"),
                            {{QStringLiteral("name"), QStringLiteral("account")},
                             {QStringLiteral("ctid"), 0},
                             {QStringLiteral("amount"), 100.0},
                             {QStringLiteral("isCredit"), false},
                             {QStringLiteral("reckon"), true}});
    }

    // The page's day figures of account `cid`, as text.
    static QStringList shownDays(qint64 cid)
    {
        CashBean cash;
        cash.cid = cid;
        cash.name = QStringLiteral("account");
        cash.amount = 100.0;
        CashBillRepository repository(cash, {}, 1);
        repository.init();
        awaitTask(repository.reload());
        QStringList days;
        for (const SQLIncomeBean &day : repository.dayIncomes())
            days.append(QStringLiteral("%1 %2 %3").arg(day.date).arg(day.income, 0, 'f', 4).arg(day.payout, 0, 'f', 4));
        // Sorted, so that two readings compare equal whatever order the repository lists its days
        // in.
        days.sort();
        return days;
    }
};

TEST_F(CashUnfilledDaysTest, TheAccountPageFillsOnlyItsOwnAccount)
{
    const qint64 a = account();
    const qint64 b = account();
    for (int i = 0; i < 40; ++i) {
        const QDateTime at(QDate(2024, 1 + i % 5, 1 + i % 27), QTime(9 + i % 12, 0));
        // Account b gets the 14 bills whose i divides by 3, a the other 26.
        insertBillRow({.income = 1 + i % 2, .tid = 1, .cid = i % 3 ? a : b, .amount = 1.25 * (i + 1), .billTime = at});
        if (i % 4 == 0)
            insertBillRow({.income = 3, .tid = 497, .cid = b, .toCid = a, .amount = 7.5 + i, .billTime = at});
    }
    const QStringList filled = shownDays(a);
    // Two empty lists would also compare equal further down.
    ASSERT_FALSE(filled.isEmpty());
    QStringList deferred;
    sql().transaction([&] { BillAccountSums::refillDays(sql(), &deferred); });
    // Had the fill run at once, nothing would be pending and the rest would prove nothing.
    ASSERT_TRUE(deferred.contains(QLatin1String(BillAccountSums::kDaysFillStep)));
    const auto pending = [] { return integers(QStringLiteral("SELECT cid FROM bill_account_day_sum_pending")); };
    EXPECT_EQ(pending(), (QList<qint64> {a, b}));

    EXPECT_EQ(shownDays(a), filled);
    EXPECT_EQ(pending(), QList<qint64> {b});
    // Account b shares transfers with a, yet reading a must not write day sums for b.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum WHERE cid = ?1"), {b}).value(0), 0);
}

} // namespace
