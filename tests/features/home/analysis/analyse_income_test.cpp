/*
 * Checks the income figures against the database: seeds are saved as bills through BillController,
 * read back with the SQL that AnalyseIncome supplies, and turned into AnalyseIncomeFigures. Saved
 * bills add up within a test, so each reading covers everything saved before it. Small cases with
 * known results come first, then an empty table and excluded bills, and last a generated mix
 * compared with sums worked out in plain C++. Throughout, income 1 marks income and 2 an expense,
 * while tid 506 feeds the refund figure and 507 the baoxiao figure.
 */
#include "core/managers/bill_controller.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/analysis/analyse_income.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Noon keeps a bill well inside its day, away from range bounds set at midnight.
QDateTime incomeAt(int day)
{
    return QDateTime(QDate(2024, 3, day), QTime(12, 0));
}

// Tests fill this by position, as in {2, 100, 30} for an expense of 100 with 30 refunded, so the
// order of the fields matters and a new one belongs at the end.
struct IncomeSeed
{
    int income = 2;
    double amount = 0;
    std::optional<double> refund;
    qint64 tid = 1;
    bool noStatistics = false;
    // The sums below only ask whether this is empty, which decides if the bill counts as linked;
    // the text itself is arbitrary.
    QString extend2;
    bool reimbursable = false;
    std::optional<double> discount;
    int day = 5;
};

class AnalyseIncomeTest : public ManagerDatabaseTest
{
protected:
    // Returns the id of the saved bill. A child carries its head's id in combine, so the head has
    // to be saved first.
    static qint64 save(const IncomeSeed &seed, std::optional<QString> combine = std::nullopt)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = seed.tid;
        bill.income = seed.income;
        bill.amount = seed.amount;
        bill.refundAmount = seed.refund;
        bill.noStatistics = seed.noStatistics;
        if (!seed.extend2.isEmpty())
            bill.extend2 = seed.extend2;
        bill.canReimbursement = seed.reimbursable;
        bill.discount = seed.discount;
        bill.combine = std::move(combine);
        bill.billTime = incomeAt(seed.day);
        return *BillController::instance().createOrUpdateBill(bill, false).rid;
    }

    // The query is the same for both settings; netOfLinked acts only when the row is converted.
    // The row is dereferenced, so the query has to give one even when no bill matches.
    static AnalyseIncomeFigures figures(bool netOfLinked, const BillQueryFilter &filter = {})
    {
        return AnalyseIncomeFigures::fromRow(
            *BillController::instance().queryAmountsNow(AnalyseBase::whereOf(filter), AnalyseIncome::selectSql()),
            netOfLinked);
    }
};

TEST_F(AnalyseIncomeTest, TheNamedCasesOfTheOverview)
{
    // An expense of 100 with 30 refunded by a refund bill.
    save({2, 100, 30});
    // The refund bill adds to refund alone: its tid keeps it out of income and count, so count is
    // 1 with two bills saved.
    save({1, 30, std::nullopt, 506});
    AnalyseIncomeFigures f = figures(false);
    EXPECT_DOUBLE_EQ(f.payout, 70);
    EXPECT_DOUBLE_EQ(f.refund, 30);
    EXPECT_DOUBLE_EQ(f.income, 0);
    EXPECT_EQ(f.count, 1);

    // A linked expense refunded beyond its amount counts the surplus as income.
    save({2, 50, 80, 1, false, QStringLiteral("link")});
    f = figures(false);
    // The refund of 80 exceeds the 50 by 30, which goes to income. The bill's own net is 0, so
    // payout keeps the 70 from before.
    EXPECT_DOUBLE_EQ(f.income, 30);
    EXPECT_DOUBLE_EQ(f.payout, 70);

    // A reimbursable combination of 100 with two children of 20: 140, one bill.
    IncomeSeed head {2, 100};
    head.reimbursable = true;
    const qint64 headRid = save(head, QStringLiteral("a,b"));
    IncomeSeed child {2, 20};
    child.reimbursable = true;
    save(child, QString::number(headRid));
    save(child, QString::number(headRid));
    f = figures(false);
    // 100 + 20 + 20 = 140. Count was 2 before the combination and rises by one for the head, as
    // its children are not counted.
    EXPECT_DOUBLE_EQ(f.nobaoxiao, 140);
    EXPECT_EQ(f.count, 3);

    // A linked reimbursable bill of 100 with 60 back: 40 with the setting, 0 without.
    IncomeSeed linked {2, 100, 60, 1, false, QStringLiteral("r")};
    linked.reimbursable = true;
    save(linked);
    // Without the setting the linked bill adds nothing and 140 stands; with it, 100 - 60 = 40 is
    // added to make 180.
    EXPECT_DOUBLE_EQ(figures(false).nobaoxiao, 140);
    EXPECT_DOUBLE_EQ(figures(true).nobaoxiao, 180);
}

TEST_F(AnalyseIncomeTest, NothingMatchedGivesZerosAndExcludedBillsStandApart)
{
    // Has to run before the first save, while the table is still empty.
    EXPECT_EQ(figures(false), AnalyseIncomeFigures {});
    save({2, 40, std::nullopt, 1, true});
    save({1, 25, std::nullopt, 507, true});
    const AnalyseIncomeFigures f = figures(false);
    EXPECT_DOUBLE_EQ(f.payout, 0);
    EXPECT_DOUBLE_EQ(f.income, 0);
    EXPECT_DOUBLE_EQ(f.nopayout, 40);
    EXPECT_DOUBLE_EQ(f.noincome, 25);
    EXPECT_DOUBLE_EQ(f.baoxiao, 25);
    // Exclusion from statistics does not take a bill out of count: the 40 is counted, and the 25
    // is left out for its tid.
    EXPECT_EQ(f.count, 1);
}

// Sums taken in the test from the seeded bills by the overview's rules, for
// a mixed table and a filtered range.
TEST_F(AnalyseIncomeTest, MixedBillsMatchSumsTakenHere)
{
    QList<IncomeSeed> seeds;
    for (int i = 0; i < 40; ++i) {
        IncomeSeed seed;
        seed.income = i % 3 == 0 ? 1 : 2;
        seed.amount = 10 + i * 3.5;
        // For i = 1 the amount is 13.5 and the refund 20.5, a surplus of 7; for i = 5 they are
        // 27.5 and 13.75, half back.
        if (i % 4 == 1)
            seed.refund = (i % 8 == 1) ? seed.amount + 7 : seed.amount / 2;
        // The test for 506 comes first, so i = 0, which both remainders match, gets 506.
        seed.tid = i % 11 == 0 ? 506 : (i % 13 == 0 ? 507 : 1 + i % 3);
        seed.noStatistics = i % 7 == 3;
        if (i % 5 == 2)
            seed.extend2 = QStringLiteral("x");
        seed.reimbursable = i % 6 == 4;
        if (i % 9 == 0)
            seed.discount = 1.5;
        seed.day = 1 + i % 28;
        seeds.append(seed);
        save(seed);
    }
    BillQueryFilter filter;
    // Twelve hours before noon is midnight, so the range takes in 10 to 19 March, like the day
    // check in the loop below. Should a clock change shift a bound by an hour, bills at noon still
    // fall on the same side.
    filter.range = {incomeAt(10).addSecs(-12 * 3600), incomeAt(20).addSecs(-12 * 3600)};
    for (bool netOfLinked : {false, true}) {
        SCOPED_TRACE(netOfLinked);
        AnalyseIncomeFigures expected;
        for (const IncomeSeed &s : seeds) {
            if (s.day < 10 || s.day >= 20)
                continue;
            const double refunded = s.refund.value_or(0);
            // Held at zero so that a bill refunded beyond its amount does not lower the totals;
            // the surplus is added to income separately.
            const double net = std::max(0.0, s.amount - refunded);
            const bool special = s.tid == 506 || s.tid == 507;
            if (s.income == 2 && !s.noStatistics)
                expected.payout += net;
            if (s.income == 1 && !s.noStatistics && !special)
                expected.income += net;
            if (s.income == 2 && !s.noStatistics && !s.extend2.isEmpty())
                expected.income += std::max(0.0, refunded - s.amount);
            if (s.noStatistics)
                (s.income == 1 ? expected.noincome : expected.nopayout) += net;
            expected.count += special ? 0 : 1;
            expected.discount += s.discount.value_or(0);
            // An unlinked bill adds its full amount whatever was refunded, a linked one its net
            // and only with the setting.
            if (s.reimbursable && s.extend2.isEmpty())
                expected.nobaoxiao += s.amount;
            else if (s.reimbursable && netOfLinked)
                expected.nobaoxiao += net;
            // This figure and refund take full amounts, also from bills excluded from statistics.
            if (s.tid == 507)
                expected.baoxiao += s.amount;
            if (s.tid == 506)
                expected.refund += s.amount;
        }
        const AnalyseIncomeFigures f = figures(netOfLinked, filter);
        // The database may add in another order than the loop, so the sums get a small tolerance;
        // count is whole and has to match exactly.
        EXPECT_NEAR(f.income, expected.income, 1e-9);
        EXPECT_NEAR(f.payout, expected.payout, 1e-9);
        EXPECT_NEAR(f.noincome, expected.noincome, 1e-9);
        EXPECT_NEAR(f.nopayout, expected.nopayout, 1e-9);
        EXPECT_EQ(f.count, expected.count);
        EXPECT_NEAR(f.discount, expected.discount, 1e-9);
        EXPECT_NEAR(f.nobaoxiao, expected.nobaoxiao, 1e-9);
        EXPECT_NEAR(f.baoxiao, expected.baoxiao, 1e-9);
        EXPECT_NEAR(f.refund, expected.refund, 1e-9);
    }
}

} // namespace
