/*
 * Checks how members' sums are turned into a list of payments that settles them. A member's
 * balance is income plus fukuan minus cost minus shoukuan; those below zero pay those above it.
 * The calculation writes the balances into the rows it receives and lowers them with each payment,
 * so what is left there afterwards is the unsettled part. Members whose figures cannot be used are
 * skipped and reported through the optional second argument.
 */
#include "core/db/beans/member_settlement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The order is easy to mix up: cost comes before income, and shoukuan before fukuan. row(1, 50, 0,
// 0, 100) has paid 100 and owes 50, a balance of +50.
MemberSettle row(qint64 mid, double cost, double income = 0, double shoukuan = 0, double fukuan = 0)
{
    MemberSettle settle;
    settle.mid = mid;
    settle.cost = cost;
    settle.income = income;
    settle.shoukuan = shoukuan;
    settle.fukuan = fukuan;
    return settle;
}

TEST(MemberSettlementTest, PlansForUnevenSplits)
{
    const struct
    {
        const char *name;
        QList<MemberSettle> rows;
        QList<MemberPayment> payments;
    } cases[] = {
        {"even split of one payment", {row(1, 50, 0, 0, 100), row(2, 50)}, {{2, 1, 50}}},
        // Balances +30, +10, -25, -15: the largest debt pays the smallest claim first.
        {"uneven claims and debts",
         {row(1, 0, 30), row(2, 0, 10), row(3, 25), row(4, 15)},
         {{3, 2, 10}, {3, 1, 15}, {4, 1, 15}}},
        {"balanced member takes no part", {row(1, 0, 20, 20), row(2, 10), row(3, 0, 0, 0, 10)}, {{2, 3, 10}}},
        {"nothing to settle", {row(1, 0), row(2, 0, 5, 5)}, {}},
        // 0.1 + 0.2 - 0.3 is 5.55e-17, not 0: no "pay 0.00" rows for crumbs.
        {"float crumbs settle nothing", {row(1, 0.3, 0.1 + 0.2), row(2, 0.1 + 0.2, 0.3)}, {}},
        {"float crumbs beside a real debt",
         {row(1, 0.3, 0.1 + 0.2), row(2, 40), row(3, 0, 0, 0, 40)},
         {{2, 3, 40}}},
        {"empty", {}, {}},
    };
    for (const auto &c : cases) {
        // Works on a copy, because the call changes the rows.
        QList<MemberSettle> rows = c.rows;
        EXPECT_EQ(MemberSettlement::calculateMinTransactions(rows), c.payments) << c.name;
    }
}

TEST(MemberSettlementTest, ThreeWaySplitIsNotRounded)
{
    QList<MemberSettle> rows {row(1, 100.0 / 3, 0, 0, 100), row(2, 100.0 / 3), row(3, 100.0 / 3)};
    const auto payments = MemberSettlement::calculateMinTransactions(rows);
    ASSERT_EQ(payments.size(), 2);
    // The amount passes on the full double and is not cut to cents. The second payment is compared
    // loosely, since it may come from a subtraction.
    EXPECT_EQ(payments[0], (MemberPayment {2, 1, 33.333333333333336}));
    EXPECT_EQ(payments[1].fromMid, 3);
    EXPECT_NEAR(payments[1].amount, 100.0 / 3, 1e-12);
}

TEST(MemberSettlementTest, TinyRemainderCountsAsSettled)
{
    // The creditor's claim exceeds the debt by 5e-11: one payment settles both.
    QList<MemberSettle> rows {row(1, 0, 10 + 5e-11), row(2, 10)};
    const auto payments = MemberSettlement::calculateMinTransactions(rows);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_DOUBLE_EQ(payments[0].amount, 10.0);
    // The crumb stays in the balance instead of becoming a payment, and the input sums remain
    // untouched.
    EXPECT_NEAR(rows[0].balance, 5e-11, 1e-12);
    EXPECT_EQ(rows[0].income, 10 + 5e-11);
    EXPECT_EQ(rows[1].cost, 10);
}

TEST(MemberSettlementTest, UnbalancedInputLeavesRemainderUnpaid)
{
    QList<MemberSettle> rows {row(1, 0, 50), row(2, 30)};
    EXPECT_EQ(MemberSettlement::calculateMinTransactions(rows), (QList<MemberPayment> {{2, 1, 30}}));
    // The only debt covers 30 of the claim of 50, and nobody is left to pay the other 20.
    EXPECT_DOUBLE_EQ(rows[0].balance, 20.0);
}

TEST(MemberSettlementTest, EndsForAnyInputWithFewerPaymentsThanMembers)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    QList<MemberSettle> tenMembers;
    // These balances do not add up to zero, so the calculation must end without relying on that.
    for (int mid = 1; mid <= 10; ++mid)
        tenMembers.append(row(mid, mid * 1.37, mid % 3 == 0 ? 20.11 : 0, 0, mid == 10 ? 7.5 : 0));
    QList<MemberSettle> tenWithHostile = tenMembers;
    // Index 2 is member 3, and likewise 5 and 8 are members 6 and 9, the ones expected in leftOut.
    tenWithHostile[2].cost = inf;
    tenWithHostile[5].income = nan;
    tenWithHostile[8].fukuan = 1e308;
    const struct
    {
        const char *name;
        QList<MemberSettle> rows;
        QList<qint64> leftOut;
    } cases[] = {
        {"+inf against -inf", {row(1, inf), row(2, -inf), row(3, 10), row(4, 0, 10)}, {1, 2}},
        {"two of 1e308", {row(1, 1e308), row(2, 1e308), row(3, 0, 0, 0, 5)}, {1, 2}},
        {"balance overflows", {row(1, 0, 9e14, 0, 9e14), row(2, 1e15)}, {1}},
        {"NaN", {row(1, nan), row(2, 0, 5), row(3, 5)}, {1}},
        {"all zero", {row(1, 0), row(2, 0), row(3, 0)}, {}},
        {"ten members", tenMembers, {}},
        {"ten members, three hostile", tenWithHostile, {3, 6, 9}},
        {"unbalanced ten", {row(1, 3), row(2, 0, 1), row(3, 0, 1), row(4, 0, 1e-9), row(5, 1e-9)}, {}},
    };
    for (const auto &c : cases) {
        QList<MemberSettle> rows = c.rows;
        QList<qint64> leftOut;
        const QList<MemberPayment> payments = MemberSettlement::calculateMinTransactions(rows, &leftOut);
        EXPECT_EQ(leftOut, c.leftOut) << c.name;
        // A payment needs two open members and should close at least one of them, so n members
        // need at most n − 1 payments.
        EXPECT_LE(payments.size(), std::max<qsizetype>(0, c.rows.size() - 1)) << c.name;
        for (const MemberPayment &payment : payments) {
            EXPECT_TRUE(std::isfinite(payment.amount) && payment.amount > 0) << c.name;
            EXPECT_FALSE(leftOut.contains(payment.fromMid) || leftOut.contains(payment.toMid)) << c.name;
        }
    }
}

} // namespace
