// The live totals, bill lists and breakdowns of the bill engine, against a
// seeded database whose answers are worked out by hand below.
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/bill_fixture.h"
#include "support/dao_test_support.h"
#include "support/scoped_time_zone.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTimeZone>

#include <algorithm>
#include <ostream>
#include <tuple>

// GoogleTest finds this by the argument's type when a comparison fails, so the row is printed as
// JSON. The lookup goes by the type's namespace, which is why it stands outside the unnamed
// namespace below.
static void PrintTo(const SQLIncomeBean &row, std::ostream *out)
{
    *out << row.toJson().dump();
}

static void PrintTo(const SQLAnalyseBean &row, std::ostream *out)
{
    *out << row.toJson().dump();
}

namespace {

// The numbers are income, payout, discount and count, in that order. Ungrouped totals are one row
// with an empty date.
SQLIncomeBean incomeRow(const QString &date, double income, double payout, double discount, qint64 count)
{
    return SQLIncomeBean {date, income, payout, discount, count};
}

// sqlId is the id of whatever the breakdown groups by: type, tag, payer, merchant or member. The
// colour keeps its default, so a test that expects one sets it on the row.
SQLAnalyseBean analyseRow(qint64 sqlId, double amount, qint64 count, const QString &name = {})
{
    SQLAnalyseBean row;
    row.sqlId = sqlId;
    row.amount = amount;
    row.count = count;
    row.name = name;
    return row;
}

// Seeds a fresh database partly through saveBill and partly with plain SQL, then compares what the
// live queries give first with rows worked out by hand. Related records such as relation rows are
// written by the helpers themselves, so a test must call them before it listens.
class BillStatisticsTest : public FreshDatabaseTest
{
protected:
    static SqlConnection &sql() { return DB::instance().sql(); }
    static BillController &controller() { return BillController::instance(); }

    static BillBean bill(int income, qint64 tid, double amount)
    {
        BillBean bill;
        bill.income = income;
        bill.tid = tid;
        bill.amount = amount;
        return bill;
    }

    // An expense with one refund bill of `refund`, linked both ways.
    static std::pair<qint64, qint64> refundedExpense(double amount, double refund)
    {
        BillBean origin = bill(BillKind::expense, 1, amount);
        // The refund is recorded twice: as refundAmount on the expense and as an income bill of
        // its own. Totals must count it once, which the tests on refunds rely on.
        origin.refundAmount = refund;
        BillBean child = bill(BillKind::income, SystemTid::refund, refund);
        saveLinked(origin, child, &BillBean::extend2, &BillBean::extend2);
        return {*origin.rid, *child.rid};
    }

    // The bill's split: its members text and one relation row per member.
    static void split(qint64 rid, const QList<std::pair<qint64, double>> &shares)
    {
        // Writes the same split in two places, the relation rows and the members text, and they
        // must agree. Shares of 60 and 40 give two rows and a text with a total of 100. The total
        // is that of the shares, so they should add up to the bill's amount.
        QStringList items;
        double total = 0;
        for (const auto &[mid, amount] : shares) {
            sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, ?2, ?3)"),
                          {rid, mid, amount});
            items.append(QStringLiteral(R"({"mid":%1,"amount":%2,"portion":1})").arg(mid).arg(amount));
            total += amount;
        }
        // A split of one member is stored as that member's id alone.
        const QString members = shares.size() == 1
            ? QString::number(shares.first().first)
            : QStringLiteral(R"({"calcType":1,"total":%1,"members":[%2]})").arg(total).arg(items.join(u','));
        sql().execute(QStringLiteral("UPDATE bill_record SET members = ?1 WHERE rid = ?2"), {members, rid});
    }

    static void addMember(qint64 mid, const QString &name)
    {
        sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (?1, ?2)"), {mid, name});
    }

    // A fatherTid of 0 makes a type of the top level; any other value puts it under that type, as
    // 9002 under 9001 below.
    static void addType(qint64 tid, qint64 fatherTid, const QString &name)
    {
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, income) VALUES (?1, ?2, ?3, 2)"),
                      {tid, fatherTid, name});
    }

    // The first emission of a live query, or an empty value when none came.
    template<class T> static T first(std::unique_ptr<WatchedQuery<T>> query)
    {
        // The collector takes over the query and holds what it emits. An empty result and no
        // emission look alike here, so tests that care about the difference use Emissions
        // themselves.
        Emissions<T> emissions(std::move(query));
        return emissions.values.value(0);
    }

    static QList<SQLIncomeBean> totals(IncomeQuery query) { return first(controller().queryIncomeStream(query)); }

    // Turns grouping off, so everything falls into one row without a date. An empty list of
    // members means no filter, whereas a list holding 0 asks for the bills without members.
    static IncomeQuery ungrouped(QList<qint64> memberIds = {})
    {
        IncomeQuery query;
        query.groupEnable = false;
        query.where.memberIds = std::move(memberIds);
        return query;
    }

    // One expense of 100 split 60 and 40 between members 1 and 2, whose
    // refund of 60 all belongs to member 1.
    static qint64 sharedRefundedExpense()
    {
        addMember(1, QStringLiteral("ann"));
        addMember(2, QStringLiteral("bob"));
        // The refund is a bill with its own split, here to member 1 alone. That leaves member 1
        // with 60 - 60 = 0 and member 2 with the full 40.
        const auto [origin, refund] = refundedExpense(100, 60);
        split(origin, {{1, 60.0}, {2, 40.0}});
        split(refund, {{1, 60.0}});
        return origin;
    }
};

} // namespace

// A refund lowers the payout of its expense: 100 - 30 = 70. Refunded beyond the price, the payout
// stops at 0 and the rest is income: 130 - 100 = 30. The refund bill does not add to the count in
// either case.
TEST_F(BillStatisticsTest, RefundsAreNettedOnTheirOrigin)
{
    struct Case
    {
        double refund;
        // Unset and false are different here: only false brings the refund bill in as a row of the
        // income.
        std::optional<bool> excludeRefund;
        SQLIncomeBean expected;
    } const cases[] = {
        {30, std::nullopt, incomeRow({}, 0, 70, 0, 1)},
        {130, std::nullopt, incomeRow({}, 30, 0, 0, 1)},
        // The refund bill itself joins the income once refunds are asked for.
        {30, false, incomeRow({}, 30, 70, 0, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refund);
        // The cases share one database, so the bills of the one before must go first.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        refundedExpense(100, c.refund);
        IncomeQuery query = ungrouped();
        query.excludeRefund = c.excludeRefund;
        EXPECT_EQ(totals(query), (QList<SQLIncomeBean> {c.expected}));
    }
}

TEST_F(BillStatisticsTest, TransfersAddOnlyDiscountAndCount)
{
    saveBill(bill(BillKind::income, 1, 200));
    BillBean expense = bill(BillKind::expense, 1, 40);
    expense.discount = 2.0;
    saveBill(expense);
    BillBean transfer = bill(BillKind::transfer, 497, 50);
    transfer.discount = 5.0;
    saveBill(transfer);
    BillBean hidden = bill(BillKind::expense, 1, 1000);
    hidden.noStatistics = true;
    saveBill(hidden);

    // The transfer's 50 appears in neither income nor payout, but its discount does: 2 + 5 = 7,
    // and it is the fourth bill. Without a filter the bill marked noStatistics counts too: 40 +
    // 1000.
    EXPECT_EQ(totals(ungrouped()), (QList<SQLIncomeBean> {incomeRow({}, 200, 1040, 7, 4)}));
    IncomeQuery query = ungrouped();
    // False keeps only bills that take part in statistics, so the 1000 drops out and three bills
    // remain.
    query.where.noStatistics = false;
    EXPECT_EQ(totals(query), (QList<SQLIncomeBean> {incomeRow({}, 200, 40, 7, 3)}));
    // Asking for one kind removes the transfer altogether, and its discount of 5 with it.
    query.where.income = BillKind::expense;
    EXPECT_EQ(totals(query), (QList<SQLIncomeBean> {incomeRow({}, 0, 40, 2, 1)}));
}

TEST_F(BillStatisticsTest, MemberTotals)
{
    // Member 1 got the whole share back; member 2 still paid theirs.
    sharedRefundedExpense();
    // Member 4's share of a split bill, member 5's alone, and a bill
    // without members.
    addMember(4, QStringLiteral("cai"));
    addMember(5, QStringLiteral("dan"));
    const qint64 both = saveBill(bill(BillKind::expense, 1, 50));
    split(both, {{4, 20.0}, {5, 30.0}});
    split(saveBill(bill(BillKind::expense, 1, 70)), {{5, 70.0}});
    saveBill(bill(BillKind::expense, 1, 30));

    // Member 1 still gets a row, with a count of 0 because nothing of the share is left. Id 0
    // stands for bills without members, so {0, 4} adds the bill of 30 to member 4's share of 20
    // and counts two bills.
    struct Case
    {
        QList<qint64> memberIds;
        SQLIncomeBean expected;
    } const cases[] = {
        {{1}, incomeRow({}, 0, 0, 0, 0)},  {{2}, incomeRow({}, 0, 40, 0, 1)},    {{4}, incomeRow({}, 0, 20, 0, 1)},
        {{0}, incomeRow({}, 0, 30, 0, 1)}, {{0, 4}, incomeRow({}, 0, 50, 0, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.memberIds));
        // A split bill adds the member's share to the payout, not its whole amount: 20 of the 50
        // for member 4.
        EXPECT_EQ(totals(ungrouped(c.memberIds)), (QList<SQLIncomeBean> {c.expected}));
    }

    // One member over time counts every income kind; the refund bill is no
    // income of its own.
    for (const auto &[mid, expected] :
         {std::pair {1, incomeRow({}, 0, 0, 0, 0)}, std::pair {2, incomeRow({}, 0, 40, 0, 1)}}) {
        MemberIncomeQuery query;
        query.memberId = mid;
        query.groupEnable = false;
        EXPECT_EQ(first(controller().queryMemberIncomeStream(query)), (QList<SQLIncomeBean> {expected})) << mid;
    }
}

// With a start day of 5, a month runs from the 5th to the 4th and is named after the month it
// begins in. 3 March therefore belongs to 2024-02, while 5 March already opens 2024-03. Periods
// come newest first.
TEST_F(BillStatisticsTest, MonthsStartOnTheStartDay)
{
    BillBean early = bill(BillKind::expense, 1, 10);
    early.billTime = QDateTime(QDate(2024, 3, 3), QTime(12, 0));
    saveBill(early);
    BillBean onTheDay = bill(BillKind::expense, 1, 20);
    onTheDay.billTime = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
    saveBill(onTheDay);

    IncomeQuery query;
    query.group = GroupUnit::month;
    query.startDay = 5;
    EXPECT_EQ(totals(query),
              (QList<SQLIncomeBean> {incomeRow(QStringLiteral("2024-03"), 0, 20, 0, 1),
                                     incomeRow(QStringLiteral("2024-02"), 0, 10, 0, 1)}));
    // Without a start day, calendar months apply and both bills fall into March: 10 + 20 = 30.
    query.startDay.reset();
    EXPECT_EQ(totals(query), (QList<SQLIncomeBean> {incomeRow(QStringLiteral("2024-03"), 0, 30, 0, 2)}));
    query.group = GroupUnit::year;
    EXPECT_EQ(totals(query), (QList<SQLIncomeBean> {incomeRow(QStringLiteral("2024"), 0, 30, 0, 2)}));
}

TEST_F(BillStatisticsTest, DaysFollowTheLocalOffsetOfEachBill)
{
    // The bills are grouped by the process's local time, so the zone is switched before any time
    // is made and is put back at the end of the scope.
    const ScopedTimeZone zone("Europe/Berlin");
    const QTimeZone berlin("Europe/Berlin");
    // Late evenings on either side of the change to summer time on 31 March,
    // and half past midnight after it (22:30 UTC, still 31 March in winter
    // time).
    const QDateTime times[]
        = {QDateTime(QDate(2024, 3, 30), QTime(23, 30), berlin), QDateTime(QDate(2024, 3, 31), QTime(23, 30), berlin),
           QDateTime(QDate(2024, 4, 1), QTime(0, 30), berlin)};
    for (const QDateTime &time : times) {
        BillBean expense = bill(BillKind::expense, 1, 10);
        expense.billTime = time;
        saveBill(expense);
    }
    IncomeQuery query;
    query.where.begin = times[0].addDays(-1);
    // Each bill must use the offset of its own moment. A fixed winter offset would move the bill
    // of 1 April back to 31 March, and a fixed summer offset would move that of 30 March on to the
    // 31st. The query sets no group, so these are days.
    EXPECT_EQ(totals(query),
              (QList<SQLIncomeBean> {incomeRow(QStringLiteral("2024-04-01"), 0, 10, 0, 1),
                                     incomeRow(QStringLiteral("2024-03-31"), 0, 10, 0, 1),
                                     incomeRow(QStringLiteral("2024-03-30"), 0, 10, 0, 1)}));
}

TEST_F(BillStatisticsTest, TotalsFollowOnlyTheBillTable)
{
    saveBill(bill(BillKind::expense, 1, 10));
    // The save's own announcement goes by before the query listens.
    drainEvents();
    Emissions<QList<SQLIncomeBean>> emissions(controller().queryIncomeStream(ungrouped()));
    ASSERT_EQ(emissions.values.size(), 1);

    // Announces a change to another table. The events are drained before the count is checked,
    // since a wrong emission would otherwise arrive later and go unnoticed.
    dbInstance().changeListener().announce(QStringLiteral("bill_member_rel"));
    drainEvents();
    EXPECT_EQ(emissions.values.size(), 1);

    saveBill(bill(BillKind::expense, 1, 5));
    // The new emission comes through the event loop, so the test waits for it. It holds the new
    // total of both bills, 10 + 5, not only the change.
    ASSERT_TRUE(processEventsUntil([&] { return emissions.values.size() == 2; }));
    EXPECT_EQ(emissions.latest(), (QList<SQLIncomeBean> {incomeRow({}, 0, 15, 0, 2)}));
}

TEST_F(BillStatisticsTest, KeywordNarrowsTheTotals)
{
    BillBean lunch = bill(BillKind::expense, 1, 12);
    lunch.remark = QStringLiteral("lunch");
    saveBill(lunch);
    saveBill(bill(BillKind::expense, 1, 30));
    IncomeQuery query = ungrouped();
    query.keyword = QStringLiteral("lunch");
    // The filter's bound values come before the keyword's.
    query.where.minAmount = 10.0;
    // Both bills pass the minimum of 10, so the keyword alone decides: only the one with "lunch"
    // in its remark is left. Values bound in the wrong order would break the match.
    EXPECT_EQ(totals(query), (QList<SQLIncomeBean> {incomeRow({}, 0, 12, 0, 1)}));
    // A keyword of blanks is no filter, so both bills count again: 12 + 30 = 42.
    query.keyword = QStringLiteral("  ");
    EXPECT_EQ(totals(query), (QList<SQLIncomeBean> {incomeRow({}, 0, 42, 0, 2)}));
}

TEST_F(BillStatisticsTest, LiveBillList)
{
    QList<qint64> rids;
    for (int day = 1; day <= 3; ++day) {
        BillBean expense = bill(BillKind::expense, 1, 10);
        expense.billTime = QDateTime(QDate(2024, 5, day), QTime(9, 0));
        rids.append(saveBill(expense));
    }
    const auto [origin, refund] = refundedExpense(100, 30);

    BillsStreamQuery query;
    // Names the refund bill but not its expense, so the list holds four of the five stored bills.
    query.where.rids = {rids[0], rids[1], rids[2], refund};
    query.loadAll = false;
    const QList<BillBean> all = first(controller().queryBillsAsStream(query));
    // The refund was saved after the others and still comes last, so the order is not that of
    // saving. The three dated bills come newest first.
    EXPECT_EQ(idsOf(all, &BillBean::rid), (QList<qint64> {rids[2], rids[1], rids[0], refund}));
    // Without loadAll the related data stays unset, which is not the same as an empty list: loaded
    // bills have a tagList even though none of these has tags.
    EXPECT_FALSE(all.first().tagList);

    query.excludeRefund = true;
    // The limit applies after sorting, so the two latest days are kept.
    query.limit = 2;
    query.loadAll = true;
    const QList<BillBean> newest = first(controller().queryBillsAsStream(query));
    EXPECT_EQ(idsOf(newest, &BillBean::rid), (QList<qint64> {rids[2], rids[1]}));
    for (const BillBean &loaded : newest)
        EXPECT_TRUE(loaded.tagList);
}

TEST_F(BillStatisticsTest, LiveSingleBill)
{
    BillBean grouped = bill(BillKind::expense, 1, 10);
    grouped.relationId = QStringLiteral("g1");
    grouped.rid = saveBill(grouped);
    BillBean partner = grouped;
    // The copy carries the rid of the first bill. Clearing it makes the save store a second bill
    // with the same relationId instead of writing over the first.
    partner.rid.reset();
    partner.rid = saveBill(partner);
    drainEvents();

    Emissions<std::optional<BillBean>> emissions(controller().billOfAsStream(*grouped.rid));
    ASSERT_EQ(emissions.values.size(), 1);
    ASSERT_TRUE(emissions.latest());
    ASSERT_TRUE(emissions.latest()->relatedBills);
    // Bills with the same relationId are related, and the bill itself is left out of its own list.
    EXPECT_EQ(idsOf(*emissions.latest()->relatedBills, &BillBean::rid), (QList<qint64> {*partner.rid}));

    controller().deleteBill(grouped);
    // Deleting the watched bill does not end the stream; it emits an empty value.
    ASSERT_TRUE(processEventsUntil([&] { return !emissions.latest(); }));
    EXPECT_FALSE(first(controller().billOfAsStream(987654)).has_value());
}

TEST_F(BillStatisticsTest, TypeBreakdowns)
{
    addType(9001, 0, QStringLiteral("food"));
    addType(9002, 9001, QStringLiteral("snacks"));
    addType(9003, 0, QStringLiteral("rent"));
    saveBill(bill(BillKind::expense, 9001, 10));
    saveBill(bill(BillKind::expense, 9002, 20));
    saveBill(bill(BillKind::expense, 9003, 5));
    saveBill(bill(BillKind::income, 9001, 300));
    BillBean hidden = bill(BillKind::expense, 9002, 1000);
    hidden.noStatistics = true;
    saveBill(hidden);

    // By default, amounts of a subtype go to its father: 10 + 20 = 30 for 9001, with two bills.
    // The income of 300 is another kind, and the hidden 1000 is left out although no filter asks
    // for it, unlike in the totals.
    BillAnalyseQuery query;
    EXPECT_EQ(first(controller().queryTypeAnalyseStream(query)),
              (QList<SQLAnalyseBean> {analyseRow(9001, 30, 2), analyseRow(9003, 5, 1)}));
    // Now each type stands alone, so 9001 keeps its own 10 and comes after 9002. Rows are sorted
    // by amount, largest first.
    query.bySubType = true;
    EXPECT_EQ(first(controller().queryTypeAnalyseStream(query)),
              (QList<SQLAnalyseBean> {analyseRow(9002, 20, 1), analyseRow(9001, 10, 1), analyseRow(9003, 5, 1)}));
    // Limits the result to the type and its children. The father's own bills are a row of their
    // own.
    query.fatherTid = 9001;
    EXPECT_EQ(first(controller().querySubTypeAnalyseStream(query)),
              (QList<SQLAnalyseBean> {analyseRow(9002, 20, 1), analyseRow(9001, 10, 1)}));
}

TEST_F(BillStatisticsTest, TagPayerAndMerchantBreakdowns)
{
    // The colour is ARGB. With full alpha it does not fit a signed 32-bit number, hence the 64-bit
    // value. The second tag has none, so its row must keep the default colour.
    sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name, color) VALUES (1, 0, 'trip', ?1), "
                                 "(2, 0, 'work', NULL)"),
                  {qint64(0xFFFF0000)});
    addMember(7, QStringLiteral("me"));
    addMember(8, QStringLiteral("dad"));
    sql().execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 1, 'shop')"));

    BillBean both = bill(BillKind::expense, 1, 40);
    both.payer = QStringLiteral("8");
    both.merchantId = 3;
    const qint64 bothRid = saveBill(both);
    BillBean one = bill(BillKind::expense, 1, 10);
    one.payer = QStringLiteral("7");
    const qint64 oneRid = saveBill(one);
    // Hidden from statistics but given a payer, a merchant and a tag. Its 1000 would show in every
    // one of the breakdowns below if it were counted.
    BillBean hidden = bill(BillKind::expense, 1, 1000);
    hidden.payer = QStringLiteral("7");
    hidden.merchantId = 3;
    hidden.noStatistics = true;
    const qint64 hiddenRid = saveBill(hidden);
    for (const auto &[rid, tagId] :
         {std::pair {bothRid, 1}, std::pair {bothRid, 2}, std::pair {oneRid, 1}, std::pair {hiddenRid, 2}})
        sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, ?2)"), {rid, tagId});

    BillAnalyseQuery query;
    // A bill with two tags counts in full under both. Trip has 40 + 10 = 50 and work has 40, so
    // the rows add up to more than the 50 spent.
    SQLAnalyseBean trip = analyseRow(1, 50, 2, QStringLiteral("trip"));
    trip.color = QColor::fromRgba(0xFFFF0000);
    EXPECT_EQ(first(controller().queryTagAnalyseStream(query)),
              (QList<SQLAnalyseBean> {trip, analyseRow(2, 40, 1, QStringLiteral("work"))}));
    EXPECT_EQ(first(controller().queryPayerAnalyseStream(query)),
              (QList<SQLAnalyseBean> {analyseRow(8, 40, 1, QStringLiteral("dad")),
                                      analyseRow(7, 10, 1, QStringLiteral("me"))}));
    // The bill without a merchant gives no row, so the amounts here need not add up to all that
    // was spent.
    EXPECT_EQ(first(controller().queryMerchantAnalyseStream(query)),
              (QList<SQLAnalyseBean> {analyseRow(3, 40, 1, QStringLiteral("shop"))}));

    // The payer of the type breakdown joins its payer ids.
    query.bySubType = true;
    // The payer alone leaves the one bill of 10.
    query.payer = 7;
    EXPECT_EQ(first(controller().queryTypeAnalyseStream(query)), (QList<SQLAnalyseBean> {analyseRow(1, 10, 1)}));
    // The two settings widen each other rather than narrow: payers 8 and 7 together give 40 + 10 =
    // 50.
    query.where.payerMids = {8, 7};
    EXPECT_EQ(first(controller().queryTypeAnalyseStream(query)), (QList<SQLAnalyseBean> {analyseRow(1, 50, 2)}));
}

TEST_F(BillStatisticsTest, MemberBreakdowns)
{
    // Ann is member 1 and bob member 2. Of the expense of 100, only bob's 40 is still paid after
    // the refund.
    sharedRefundedExpense();
    BillBean hidden = bill(BillKind::expense, 1, 500);
    hidden.noStatistics = true;
    split(saveBill(hidden), {{1, 250.0}, {2, 250.0}});
    // An income of bob's alone.
    split(saveBill(bill(BillKind::income, 1, 20)), {{2, 20.0}});

    // Ann's share came back whole: it counts neither as spent nor as earned.
    BillAnalyseQuery query;
    // Ann keeps her row with zeros instead of disappearing. The hidden bill of 500 adds nothing to
    // either member.
    EXPECT_EQ(first(controller().queryMemberAnalyseStream(query)),
              (QList<SQLAnalyseBean> {analyseRow(2, 40, 1, QStringLiteral("bob")),
                                      analyseRow(1, 0, 0, QStringLiteral("ann"))}));
    // The refund bill is stored as an income with ann as its member, but it only offsets her
    // expense, so bob's 20 is the one income.
    query.income = BillKind::income;
    EXPECT_EQ(first(controller().queryMemberAnalyseStream(query)),
              (QList<SQLAnalyseBean> {analyseRow(2, 20, 1, QStringLiteral("bob")),
                                      analyseRow(1, 0, 0, QStringLiteral("ann"))}));

    // The name of type 1 comes with the new database, so it is read rather than written out here.
    // The row must exist, as the result is dereferenced unchecked.
    const QString typeName = *sql()
                                  .rawQuery(QStringLiteral("SELECT name FROM bill_type WHERE tid = 1"))
                                  .first()
                                  .value(QStringLiteral("name"))
                                  .text();
    // The same figures once more, for one member by type. Unlike the type breakdown, these rows
    // carry the type's name.
    for (const auto &[income, mid, expected] : {std::tuple {BillKind::expense, 2, analyseRow(1, 40, 1, typeName)},
                                                std::tuple {BillKind::expense, 1, analyseRow(1, 0, 0, typeName)},
                                                std::tuple {BillKind::income, 2, analyseRow(1, 20, 1, typeName)}}) {
        query.income = income;
        query.memberId = mid;
        EXPECT_EQ(first(controller().queryOneMemberGroupByTypeAsStream(query)), (QList<SQLAnalyseBean> {expected}))
            << income << " " << mid;
    }

    query.income = BillKind::transfer;
    // Transfers have no breakdown by member, so the stream is closed from the start. A second one
    // is listened to while a transfer is saved, to show that nothing is emitted later either.
    const std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> none
        = controller().queryOneMemberGroupByTypeAsStream(query);
    EXPECT_TRUE(none->isClosed());
    Emissions<QList<SQLAnalyseBean>> emissions(controller().queryOneMemberGroupByTypeAsStream(query));
    saveBill(bill(BillKind::transfer, 497, 5));
    drainEvents();
    EXPECT_TRUE(emissions.values.isEmpty());
}

TEST_F(BillStatisticsTest, ClosedDatabaseGivesEmptyStreams)
{
    saveBill(bill(BillKind::expense, 1, 10));
    // Closes only the change listener; the database is still open. Streams made now emit nothing
    // at all, not even an empty list, and first could not tell the two apart.
    dbInstance().changeListener().close();
    Emissions<QList<SQLIncomeBean>> totals(controller().queryIncomeStream(ungrouped()));
    Emissions<QList<SQLAnalyseBean>> types(controller().queryTypeAnalyseStream(BillAnalyseQuery {}));
    EXPECT_TRUE(totals.values.isEmpty());
    EXPECT_TRUE(types.values.isEmpty());

    DB::instance().close();
    // Once the database itself is closed, the call throws instead of returning a quiet stream.
    EXPECT_THROW(controller().queryIncomeStream(ungrouped()), std::exception);
    EXPECT_THROW(controller().billOfAsStream(1), std::exception);
}

// Totals taken per book or per contact in one query give every key what
// its own query gives (refunds netted on their origin, transfers counted
// alone); keys without bills are absent.
TEST_F(BillStatisticsTest, GroupedTotalsEqualEachKeysOwn)
{
    const auto put = [](qint64 bid, std::optional<qint64> contact, int income, qint64 tid, double amount) {
        BillBean made = bill(income, tid, amount);
        made.bid = bid;
        made.contact = contact;
        saveBill(made);
    };
    put(1, 7, BillKind::expense, 1, 40);
    put(1, 8, BillKind::income, 1, 25);
    put(2, 7, BillKind::expense, 1, 12.5);
    put(2, std::nullopt, BillKind::transfer, 497, 50);
    // The pair is saved without a book or contact of the test's own, so both rows are moved to
    // book 3 and contact 8 afterwards. They must move together for the refund to be netted inside
    // one key.
    const auto [origin, refund] = refundedExpense(100, 30);
    sql().execute(QStringLiteral("UPDATE bill_record SET bid = 3, contact = 8 WHERE rid IN (?1, ?2)"),
                  {origin, refund});

    const struct
    {
        IncomeKey key;
        // The last id of each list, book 4 and contact 9, has no bills and stands for the keys
        // that must be absent.
        QList<qint64> ids;
    } cases[] = {{IncomeKey::book, {1, 2, 3, 4}}, {IncomeKey::contact, {7, 8, 9}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.key));
        IncomeQuery all = ungrouped();
        (c.key == IncomeKey::book ? all.where.bids : all.where.contactIds) = c.ids;
        // One query for all keys. The live version must give the same rows in the same order, and
        // there is one row less than there are ids.
        const QList<KeyedIncome> grouped = controller().queryIncomePer(all, c.key);
        EXPECT_EQ(first(controller().queryIncomePerStream(all, c.key)), grouped);
        EXPECT_EQ(grouped.size(), c.ids.size() - 1);
        for (const qint64 id : c.ids) {
            IncomeQuery own = ungrouped();
            (c.key == IncomeKey::book ? own.where.bids : own.where.contactIds) = {id};
            const SQLIncomeBean alone = controller().queryIncome(own).value(0);
            const auto found = std::find_if(grouped.begin(), grouped.end(),
                                            [id](const KeyedIncome &row) { return row.key == id; });
            // An ungrouped query without bills still yields a row of zeros, while the grouped one
            // has no row for that key. A count of 0 therefore has to match an absence.
            if (alone.count == 0) {
                EXPECT_EQ(found, grouped.end()) << id;
                continue;
            }
            ASSERT_NE(found, grouped.end()) << id;
            // Book 2, for example, has a payout of 12.5 and a count of 2, since the transfer of 50
            // adds to the count alone.
            EXPECT_EQ(found->totals, alone) << id;
        }
    }
    // Worked out by hand: book 3 holds the expense of 100 less its refund
    // of 30; contact 8 adds the income of 25 to it.
    IncomeQuery books = ungrouped();
    books.where.bids = {3};
    EXPECT_EQ(controller().queryIncomePer(books, IncomeKey::book),
              (QList<KeyedIncome> {{3, incomeRow({}, 0, 70, 0, 1)}}));
    IncomeQuery contacts = ungrouped();
    contacts.where.contactIds = {8};
    EXPECT_EQ(controller().queryIncomePer(contacts, IncomeKey::contact),
              (QList<KeyedIncome> {{8, incomeRow({}, 25, 70, 0, 2)}}));
}

TEST_F(BillStatisticsTest, BoundedPeriodsGroupAsEachBillsLocalTime)
{
    // Zones far east and west of UTC, one with a half-hour offset and one
    // that changes to summer time: bills on both sides of each month's edge
    // in local time and in UTC, two days off it, and mid-month.
    for (const char *zoneName : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "Asia/Kolkata", "Europe/Berlin"}) {
        SCOPED_TRACE(zoneName);
        const ScopedTimeZone zone(zoneName);
        // Each zone starts with an empty table, as its bills are placed by that zone's own month
        // edges.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        const QTimeZone local(zoneName);
        const QDateTime begin(QDate(2024, 1, 1), QTime(0, 0), local);
        const QDateTime end(QDate(2025, 1, 1), QTime(0, 0), local);
        int made = 0;
        for (int month = 1; month <= 12; ++month) {
            const QDateTime localEdge(QDate(2024, month, 1), QTime(0, 0), local);
            const QDateTime utcEdge(QDate(2024, month, 1), QTime(0, 0), Qt::UTC);
            // The tenth is the edge that matters for the start day of 10 tested below.
            const QDateTime tenth(QDate(2024, month, 10), QTime(0, 0), local);
            for (const QDateTime &edge : {localEdge, utcEdge, tenth}) {
                // In milliseconds: two days before and after the edge with one more step across
                // each limit, a minute and a millisecond before it, the edge itself, a minute
                // after, and 15 days on.
                for (const qint64 offsetMs : {-172'800'001LL, -172'800'000LL, -60'000LL, -1LL, 0LL, 60'000LL,
                                              172'799'999LL, 172'800'000LL, 1'296'000'000LL}) {
                    const QDateTime time = edge.addMSecs(offsetMs);
                    // The open query has no end, so a bill outside the year would appear there and
                    // not in the bounded one. Begin is included and end is not.
                    if (time < begin || time >= end)
                        continue;
                    // Amounts run from 1.0 to 1.6 in turn, so two bills that swap periods can
                    // change the sums even when the counts stay equal.
                    BillBean expense = bill(BillKind::expense, 1, 1 + (made % 7) * 0.1);
                    expense.billTime = time;
                    saveBill(expense);
                    ++made;
                }
            }
        }
        // At most 12 × 3 × 9 = 324 bills can be made, less those outside the year. The check
        // guards against a loop that stores too few to mean anything.
        ASSERT_GT(made, 300);
        const struct
        {
            GroupUnit group;
            std::optional<int> startDay;
        } cases[] = {{GroupUnit::month, std::nullopt}, {GroupUnit::month, 10}, {GroupUnit::year, std::nullopt}};
        for (const auto &c : cases) {
            SCOPED_TRACE(int(c.group) * 100 + c.startDay.value_or(1));
            IncomeQuery bounded;
            bounded.group = c.group;
            bounded.startDay = c.startDay;
            bounded.where.begin = begin;
            bounded.where.end = end;
            // A range test names the periods of most bills...
            ASSERT_TRUE(BillController::incomeStatement(bounded).text.contains(QStringLiteral("WHEN billTime >= ")));
            // ...and the open range converts every bill, as before.
            IncomeQuery open = bounded;
            // Both ranges hold the same bills, since none lies at or past the end. The open query
            // can thus serve as the expected result for the bounded one.
            open.where.end.reset();
            ASSERT_FALSE(BillController::incomeStatement(open).text.contains(QStringLiteral("WHEN billTime >= ")));
            const QList<SQLIncomeBean> expected = controller().queryIncome(open);
            EXPECT_EQ(controller().queryIncome(bounded), expected);
            EXPECT_EQ(totals(bounded), expected);
            // With a start day of 10, the first nine days of January belong to the period of
            // December 2023, which makes 13. Calendar months give 12, and the year gives one row.
            EXPECT_EQ(expected.size(), c.group == GroupUnit::year ? 1 : (c.startDay ? 13 : 12));
        }
    }
}
