// A member's analysis figures (the trend over years and months and the
// breakdown by type), read from the month figures the database keeps per
// member, and a merchant's page figures, read from the figures kept per
// merchant, against the same figures read by the statements over every bill
// of the member or merchant: equal to the cent after every kind of write,
// for several filters; the kept rows equal a fill from every bill.
#include "app/managers_rebinder.h"
#include "core/controllers/merchant_controller.h"
#include "core/db/bill_member_sums.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/db.h"
#include "core/db/db_repair.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_attribute_writes.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_multi_edit_writes.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"

#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/dao_test_support.h"
#include "support/kept_sums.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace MemberKeptFiguresTests {

// Names a trend row by its period and bill count and leaves the money out, because the text is
// compared for exact equality and sums taken in another order can differ in their last binary
// digits.
QString incomeLine(const SQLIncomeBean &row)
{
    return QStringLiteral("%1: %2 bills").arg(row.date).arg(row.count);
}

// The same kind of key for a breakdown row: type id, name and count. The amount is checked apart,
// within a tolerance.
QString analyseLine(const SQLAnalyseBean &row)
{
    return QStringLiteral("%1 %2: %3 bills").arg(row.sqlId).arg(row.name).arg(row.count);
}

// The same periods and counts, and money to well below a cent.
void expectSameTrend(const QList<SQLIncomeBean> &read, const QList<SQLIncomeBean> &expected)
{
    // Building both line lists first lets one comparison show a missing, extra or shifted period
    // as readable text instead of a bare index.
    QStringList readLines;
    QStringList expectedLines;
    for (const SQLIncomeBean &row : read)
        readLines.append(incomeLine(row));
    for (const SQLIncomeBean &row : expected)
        expectedLines.append(incomeLine(row));
    // The assertion leaves this function when the lists differ, so the loop below can use one
    // index for both without running past the shorter one. It does not stop the caller, which goes
    // on to its next trend.
    ASSERT_EQ(readLines, expectedLines);
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_NEAR(read.at(i).income, expected.at(i).income, 1e-6) << readLines.at(i).toStdString();
        EXPECT_NEAR(read.at(i).payout, expected.at(i).payout, 1e-6) << readLines.at(i).toStdString();
        EXPECT_NEAR(read.at(i).discount, expected.at(i).discount, 1e-6) << readLines.at(i).toStdString();
    }
}

// The same types and counts, and money to well below a cent; the order of
// two types of one amount is free.
void expectSameBreakdown(QList<SQLAnalyseBean> read, QList<SQLAnalyseBean> expected)
{
    // Both lists arrive by value, so sorting them here leaves the caller's readings in their own
    // order. Ordering by type id pairs the rows up even where equal amounts came out in a
    // different order.
    const auto byId = [](const SQLAnalyseBean &a, const SQLAnalyseBean &b) { return a.sqlId < b.sqlId; };
    std::sort(read.begin(), read.end(), byId);
    std::sort(expected.begin(), expected.end(), byId);
    QStringList readLines;
    QStringList expectedLines;
    for (const SQLAnalyseBean &row : read)
        readLines.append(analyseLine(row));
    for (const SQLAnalyseBean &row : expected)
        expectedLines.append(analyseLine(row));
    // Equal lines mean equal length and the same type at each index, which the amount check below
    // relies on.
    ASSERT_EQ(readLines, expectedLines);
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read.at(i).amount, expected.at(i).amount, 1e-6) << readLines.at(i).toStdString();
}

// Fixture of both suites below. arrange() fills the database with varied bills, a test then writes
// to it or damages its kept tables, and expectKeptAsSummed() reads the figures twice: from the
// kept tables, then with those tables dropped inside a savepoint. The helpers between them choose
// bills by member or merchant and save them with their member links, so the tests can name a
// target such as "the fourth bill of member 2" instead of a fixed id.
class MemberKeptFiguresTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the books are put into the manager. The two ids match
        // the books that arrange() and the writes give their bills.
        CashPassTest::SetUp();
        BillBookBean first;
        first.bid = 1;
        first.name = QStringLiteral("日常");
        BillBookBean second;
        second.bid = 2;
        second.name = QStringLiteral("旅行");
        BookManager::instance().setBookListForTest({first, second});
    }

    void TearDown() override
    {
        // The book manager is a singleton and outlives the test, so its list is emptied before the
        // base fixture goes down; otherwise these books would show up in the next test.
        BookManager::instance().setBookListForTest({});
        CashPassTest::TearDown();
    }

    static BillController &bills() { return BillController::instance(); }

    // Saves the bill with its member links, as the editor does.
    static BillBean save(const BillBean &made) { return BillAttributeWrites::saveWithLinks(made); }

    // A combined payment of `head` whose head and parts keep its members.
    static void saveCombinedShared(const BillBean &head, const QList<double> &parts)
    {
        // The head is found by its own rid and the parts by their combine column, which holds the
        // head's rid as text, hence the cast. Each of these rows then gets its own links in its
        // own batch, made from the bill as stored rather than from the bean passed in.
        const qint64 rid = saveCombined(head, parts);
        for (const qint64 part : integers(QStringLiteral("SELECT rid FROM bill_record WHERE rid = ?1 OR combine = "
                                                         "CAST(?1 AS TEXT)"),
                                          {rid})) {
            const BillBean stored = *bills().billOf(part);
            SqlBatch links = sql().batch();
            MemberManager::instance().recreateBillMemberRel(stored, &links);
            links.commit();
        }
    }

    // A bill of `book` at `time` shared by `mids` (the remainder to the
    // last, in sub-cent shares).
    static BillBean shared(qint64 book, int income, qint64 tid, double amount, const QDateTime &time,
                           const QList<qint64> &mids)
    {
        // Starts as a bill of account 1; book, time and members are then set over it. The shares
        // are made from the same amount as the bill, so 0.5 between two members gives 0.25 each.
        BillBean made = bill(1, income, tid, amount);
        made.bid = book;
        made.billTime = time;
        made.members = BillMembers::fromMembers(mids, amount);
        return made;
    }

    // Three members and types with a sub-type; bills over three years in two
    // books, shared by one or two members, some kept out of the budget or of
    // the statistics, refunded, in a combined payment, before 1970 or
    // without a time.
    void arrange()
    {
        // Accounts come first, then members and types, then the bills that refer to them.
        arrangeAccountsAndLoans();
        for (const auto &[mid, name] : {std::pair {1, "甲"}, std::pair {2, "乙"}, std::pair {3, "丙"}})
            sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (?1, ?2)"),
                          {qint64(mid), QString::fromUtf8(name)});
        // Type 21 is a sub-type of 20, so a filter on type 20 meets a parent with a child that has
        // bills of its own. Type 506 is the one refund() uses. OR IGNORE keeps a type that the
        // database already holds under the same id.
        for (const auto &[tid, father, income] : {std::tuple {20, 0, 2}, std::tuple {21, 20, 2}, std::tuple {22, 0, 2},
                                                  std::tuple {1, 0, 1}, std::tuple {2, 0, 2}, std::tuple {506, 0, 1}})
            sql().execute(QStringLiteral("INSERT OR IGNORE INTO bill_type (tid, fatherTid, name, income) VALUES (?1, "
                                         "?2, ?3, ?4)"),
                          {qint64(tid), qint64(father), QStringLiteral("type %1").arg(tid), qint64(income)});
        // The fixed seed gives the same bills in the next run, so a failure can be repeated. Each
        // pick() moves the generator on: adding or removing a draw in the loop changes the bills
        // that follow it.
        std::mt19937 random(20261230);
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const QList<qint64> tids {20, 21, 22, 1};
        for (int i = 0; i < 80; ++i) {
            // The days stop at 28 so that the date is valid in February too; the years run from
            // 2024 to 2026.
            const QDateTime time(QDate(2024 + pick(3), 1 + pick(12), 1 + pick(28)), QTime(pick(24), pick(60)));
            const qint64 tid = tids.at(pick(4));
            QList<qint64> mids {1 + pick(3)};
            // The second member is the next one round the circle (1 gives 2, 2 gives 3, 3 gives
            // 1), so a bill is not linked twice to the same member.
            if (pick(2) == 0)
                mids.append(1 + (mids.first() % 3));
            // Dividing by 300 gives amounts from 1/300 to 333.33 that are mostly not whole cents:
            // 100 / 300.0 is 0.3333..., which a sum kept in whole cents alone would get wrong.
            // Type 1 is the income type, the other three are spending.
            BillBean made = shared(1 + pick(2), tid == 1 ? 1 : 2, tid, (1 + pick(99999)) / 300.0, time, mids);
            // Three merchants, and a bill in four of none.
            if (i % 4 != 3)
                made.merchantId = 1 + i % 3;
            made.excludeBudget = pick(5) == 0;
            if (pick(9) == 0)
                made.noStatistics = true;
            // Discounts run from 0.005 to 0.045 in steps of half a cent, so the discount sums have
            // parts below a cent as well.
            if (pick(7) == 0)
                made.discount = 0.005 * (1 + pick(9));
            save(made);
        }
        // Needs the bills saved by the loop, because it looks up the first one linked to member 1.
        refund(firstRidOf(1), 3.21);
        // The two parts, 10.005 and 19.995, add up to the 30 of the head, and neither is a whole
        // number of cents.
        BillBean combined = shared(1, 2, 20, 30, QDateTime(QDate(2025, 7, 20), QTime(10, 0)), {1, 2});
        combined.merchantId = 2;
        saveCombinedShared(combined, {10.005, 19.995});
        // A month's first millisecond, one before 1970 and one without a
        // time: the two last are read one by one.
        save(shared(1, 2, 22, 4.44, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), {1}));
        save(shared(2, 2, 22, 5.55, QDateTime(QDate(1969, 7, 20), QTime(12, 0)), {1, 3}));
        BillBean untimed = shared(2, 2, 20, 6.66, QDateTime(), {2});
        // shared() has stored a null QDateTime as the time; the reset takes the value away, so the
        // bill is saved with no time at all.
        untimed.billTime.reset();
        untimed.merchantId = 3;
        save(untimed);
        // A merchant's bill whose amount cannot be counted: counted as a
        // bill, its money nowhere.
        sql().execute(QStringLiteral("INSERT INTO bill_record (bid, cid, income, tid, amount, billTime, merchantId) "
                                     "VALUES (1, 1, 2, 22, 'NaN', 1700000000000, 1)"));
        // Guards against data too thin to prove anything: the unusual bills above must really have
        // ended up among those kept outside the sums. For merchants that takes the bill without a
        // time (merchant 3) and the 'NaN' row (merchant 1); the bill of 1969 has no merchant and
        // cannot count there.
        ASSERT_GT(integers(QStringLiteral("SELECT count(*) FROM bill_member_rel")).value(0), 80);
        ASSERT_GT(integers(QStringLiteral("SELECT count(*) FROM bill_member_outside")).value(0), 2);
        ASSERT_GE(integers(QStringLiteral("SELECT count(*) FROM bill_record WHERE merchantId IS NOT NULL AND ")
                           + BillMerchantSums::outsideSql(QString()))
                      .value(0),
                  2);
    }

    static QList<qint64> ridsOfMerchant(qint64 merchant, int count, int offset)
    {
        // Ordering by rid makes an offset mean the same bill until a write changes the set. Past
        // the end the list is shorter or empty, and callers that take value(0) then get 0.
        return integers(QStringLiteral("SELECT rid FROM bill_record WHERE merchantId = ?1 ORDER BY rid LIMIT ?2 "
                                       "OFFSET ?3"),
                        {merchant, count, offset});
    }

    static qint64 firstRidOf(qint64 mid, int offset = 0)
    {
        // The offset counts from zero, so firstRidOf(2, 3) is the fourth bill of member 2. With
        // too few bills the result is 0, so offsets must stay within what arrange() provides.
        return integers(QStringLiteral("SELECT billId FROM bill_member_rel WHERE memberId = ?1 ORDER BY billId "
                                       "LIMIT 1 OFFSET ?2"),
                        {mid, offset})
            .value(0);
    }

    static QList<qint64> ridsOf(qint64 mid, int count, int offset)
    {
        return integers(QStringLiteral("SELECT billId FROM bill_member_rel WHERE memberId = ?1 ORDER BY billId "
                                       "LIMIT ?2 OFFSET ?3"),
                        {mid, count, offset});
    }

    // A refund of `amount` of the bill `rid`, shared by the bill's members.
    static void refund(qint64 rid, double amount)
    {
        // The bill must exist, as the result is dereferenced directly. loadAll() comes before the
        // members are read further down.
        BillBean spent = *bills().billOf(rid);
        spent.loadAll();
        // The refund is an income bill in the account, book and time of the bill it pays back, so
        // both fall into the same month of the figures.
        BillBean back = bill(spent.cid, 1, 506, amount);
        back.bid = spent.bid;
        back.billTime = spent.billTime;
        back.extend2 = QString::number(rid);
        if (spent.members && !spent.members->members.isEmpty()) {
            QList<qint64> mids;
            for (const BillMember &member : spent.members->members)
                mids.append(member.mid);
            // The refunded amount is split afresh among the same members; the shares of the
            // original bill are not reused, since they add up to a different total.
            back.members = BillMembers::fromMembers(mids, amount);
        }
        // The two bills point at each other through extend2. The refund has to be saved first,
        // because its rid exists only afterwards and is then written into the bill it refunds.
        back = save(back);
        spent.extend2 = QString::number(*back.rid);
        spent.refundAmount = amount;
        save(spent);
    }

    // Takes the first result of a watched query and ends the watch: the query moves into a local
    // object that goes away on return. With no result at all, value(0) gives an empty T, which
    // would then show as a missing reading.
    template<class T> static T first(std::unique_ptr<WatchedQuery<T>> query)
    {
        Emissions<T> emissions(std::move(query));
        return emissions.values.value(0);
    }

    // One full set of figures. Rows carry no label of member or filter, so two sets can be
    // compared only because read() fills them in the same order: 3 members by 5 filters by 3
    // groupings make 45 trends, and by 2 kinds 30 breakdowns.
    struct Readings
    {
        QList<QList<SQLIncomeBean>> trends;
        QList<QList<SQLAnalyseBean>> breakdowns;
        QList<MerchantBillFigures> merchants;
    };

    // Every member's trend (by year, by month, whole) and breakdowns of both
    // kinds, for filters the kept figures answer.
    static Readings read()
    {
        Readings readings;
        struct Filter
        {
            QList<qint64> bids;
            QList<qint64> tids;
            std::optional<bool> excludeBudget;
            std::optional<QDate> from;
            std::optional<QDate> to;
        };
        // The fields are books, types, budget flag, start and end; an empty list or a missing
        // value sets no limit. The budget flag has three states, so true and false are both tried
        // besides unset. The dated filter starts and ends on the first of a month, in line with
        // rows kept per month, and arrange() puts a bill exactly on its start.
        const QList<Filter> filters {
            {},
            {{2}, {}, std::nullopt, std::nullopt, std::nullopt},
            {{}, {20}, std::nullopt, std::nullopt, std::nullopt},
            {{}, {}, true, std::nullopt, std::nullopt},
            {{1}, {}, false, QDate(2025, 3, 1), QDate(2025, 9, 1)},
        };
        for (const qint64 mid : {1, 2, 3}) {
            for (const Filter &filter : filters) {
                BillWhereFilter where;
                where.bids = filter.bids;
                where.tids = filter.tids;
                where.excludeBudget = filter.excludeBudget;
                // The bounds are local midnights, so under another time zone they stand for other
                // instants, just as the months themselves do.
                if (filter.from)
                    where.begin = QDateTime(*filter.from, QTime(0, 0));
                if (filter.to)
                    where.end = QDateTime(*filter.to, QTime(0, 0));
                for (const auto &[group, enabled] :
                     {std::pair {GroupUnit::year, true}, std::pair {GroupUnit::month, true},
                      std::pair {GroupUnit::year, false}}) {
                    MemberIncomeQuery query;
                    query.where = where;
                    query.memberId = mid;
                    query.group = group;
                    query.groupEnable = enabled;
                    readings.trends.append(first(bills().queryMemberIncomeStream(query)));
                }
                for (const int income : {1, 2}) {
                    BillAnalyseQuery query;
                    query.where = where;
                    query.memberId = mid;
                    query.income = income;
                    readings.breakdowns.append(first(bills().queryOneMemberGroupByTypeAsStream(query)));
                }
            }
        }
        // Each merchant's page figures, and those of one without bills.
        for (const qint64 merchant : {1, 2, 3, 4})
            readings.merchants.append(
                MerchantController::figuresOf(merchant, MerchantController::listedBills(merchant)));
        return readings;
    }

    // The readings from the kept figures, then with them set aside (the
    // statements over every bill), equal; then the kept rows equal a fill.
    void expectKeptAsSummed()
    {
        // Without the kept tables the first reading would come from the bills too, and the test
        // would compare the slow statements with themselves and pass. Hence the check before
        // reading, and again after the rollback.
        ASSERT_TRUE(KeptSchema::present(sql(), BillMemberSums::figures()));
        ASSERT_TRUE(KeptSchema::present(sql(), BillMerchantSums::figures()));
        const Readings kept = read();
        // Dropping the tables inside a savepoint sends the same queries down the path over the
        // bills, and rolling back brings tables and rows back unchanged. Only readings belong in
        // between: a bill written here would meet triggers whose tables are gone.
        sql().execute(QStringLiteral("SAVEPOINT member_figures_aside"));
        sql().execute(QStringLiteral("DROP TABLE bill_member_month_sum"));
        sql().execute(QStringLiteral("DROP TABLE bill_member_type_sum"));
        sql().execute(QStringLiteral("DROP TABLE bill_merchant_sum"));
        const Readings whole = read();
        sql().execute(QStringLiteral("ROLLBACK TO member_figures_aside"));
        // ROLLBACK TO undoes the drops but leaves the savepoint itself open; the release closes
        // it, so that later writes do not run inside it.
        sql().execute(QStringLiteral("RELEASE member_figures_aside"));
        ASSERT_TRUE(KeptSchema::present(sql(), BillMemberSums::figures()));
        ASSERT_TRUE(KeptSchema::present(sql(), BillMerchantSums::figures()));
        ASSERT_EQ(kept.merchants.size(), whole.merchants.size());
        for (qsizetype i = 0; i < kept.merchants.size(); ++i) {
            // Merchants are read from 1 upwards, so index 0 is merchant 1.
            SCOPED_TRACE(QStringLiteral("merchant %1").arg(i + 1).toStdString());
            EXPECT_EQ(kept.merchants.at(i).billCount, whole.merchants.at(i).billCount);
            EXPECT_EQ(kept.merchants.at(i).expenseCount, whole.merchants.at(i).expenseCount);
            EXPECT_NEAR(kept.merchants.at(i).totalPayout, whole.merchants.at(i).totalPayout, 1e-6);
        }
        // Two empty readings would be equal as well. Merchant 1 must therefore have a fair number
        // of bills (arrange() gives it 20 from the loop alone), while merchant 4, which has none,
        // must give the default figures.
        EXPECT_GT(whole.merchants.at(0).billCount, 10);
        EXPECT_EQ(whole.merchants.at(3), MerchantBillFigures {});
        ASSERT_EQ(kept.trends.size(), whole.trends.size());
        qsizetype rows = 0;
        for (qsizetype i = 0; i < kept.trends.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("trend %1").arg(i).toStdString());
            expectSameTrend(kept.trends.at(i), whole.trends.at(i));
            rows += whole.trends.at(i).size();
        }
        for (qsizetype i = 0; i < kept.breakdowns.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("breakdown %1").arg(i).toStdString());
            expectSameBreakdown(kept.breakdowns.at(i), whole.breakdowns.at(i));
            rows += whole.breakdowns.at(i).size();
        }
        // The same guard for trends and breakdowns: lists that were empty on both sides would
        // match without showing anything.
        EXPECT_GT(rows, 100);
        // Day figures of the accounts that still wait to be filled are completed first, so that
        // they do not count as a difference between the kept rows and a fresh fill.
        BillAccountSums::fillDaysIfPending(sql());
        const auto [keptRows, rebuilt] = keptAndRebuiltSums(sql());
        EXPECT_EQ(keptRows, rebuilt);
    }

    void reopen()
    {
        // The edit does nothing: the same file is closed and opened again and the managers are
        // bound to it, so what changes is only what an open itself does.
        replaceFileAndReopen([](SqlConnection &) {}, [] { return rebindManagers(); });
    }
};

// The figures are checked once before the first write, so a later failure points to the write
// named with it. arrange() runs a single time and the writes build on each other, which makes
// their order matter: member 3 is deleted late, and the entries after that no longer use it.
TEST_F(MemberKeptFiguresTest, EveryKindOfWriteLeavesTheMemberFiguresAsSummedOverTheBills)
{
    arrange();
    startManager();
    expectKeptAsSummed();
    expectAfterEachWrite(
        {
            {"a saved shared bill",
             [&] {
                 // Split three ways, 12.345 gives 4.115 each, so every share has a part below a
                 // cent.
                 BillBean made = shared(2, 2, 21, 12.345, QDateTime(QDate(2026, 2, 3), QTime(8, 0)), {1, 2, 3});
                 made.merchantId = 1;
                 save(made);
             }},
            {"an edit to another book, type, month, amount and members",
             [&] {
                 BillBean edited = *bills().billOf(firstRidOf(2, 3));
                 edited.bid = 2;
                 edited.tid = 22;
                 edited.amount = 0.015;
                 // The last millisecond of a month and of a year: a month boundary off by one
                 // would count this bill in January 2025.
                 edited.billTime = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
                 edited.members = BillMembers::fromMembers({3}, 0.015);
                 save(edited);
                 // Moves the third bill of merchant 1 to merchant 2 and turns it from spending
                 // into income, so the count and money must leave one merchant's row and arrive in
                 // the other's under the other kind.
                 BillBean another = *bills().billOf(ridsOfMerchant(1, 1, 2).value(0));
                 another.merchantId = 2;
                 another.income = 1;
                 another.tid = 1;
                 another.amount = 8.125;
                 save(another);
             }},
            {"a transfer shared by a member and a refund of a shared bill",
             [&] {
                 BillBean moved = transfer(1, 2, 250);
                 moved.members = BillMembers::fromMembers({1}, 250);
                 moved.merchantId = 3;
                 save(moved);
                 // Refunding saves two bills, the new one and the changed original, so both go
                 // through the kept figures in one step.
                 refund(firstRidOf(2, 5), 7.77);
                 refund(ridsOfMerchant(3, 1, 4).value(0), 0.125);
             }},
            {"a combined payment shared by two members",
             [&] {
                 BillBean head = shared(2, 2, 20, 50, QDateTime(QDate(2025, 5, 5), QTime(9, 0)), {2, 3});
                 head.merchantId = 1;
                 saveCombinedShared(head, {20.005, 29.995});
             }},
            {"an imported batch (the grouped sums of a paused insert) and its links",
             [&] {
                 QList<BillBean> imported;
                 for (int i = 0; i < 40; ++i) {
                     // Amounts run from 0.005 to 2.735, spread over accounts 1 to 4 and types 20
                     // to 22; each third bill has no merchant.
                     imported.append(bill(1 + i % 4, 2, 20 + i % 3, 0.07 * i + 0.005));
                     if (i % 3 != 0)
                         imported.last().merchantId = 1 + i % 2;
                 }
                 const QList<qint64> rids = bills().insertBills(imported);
                 SqlBatch batch = sql().batch();
                 // Links every second bill, relying on the rids coming back in the order of the
                 // list. The share is half of 0.07 * i, not the bill's amount: for i = 10 the bill
                 // is 0.705 and the share 0.35, so a sum that took the bill's amount for the
                 // member would be found out.
                 for (qsizetype i = 0; i < rids.size(); i += 2)
                     batch.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, "
                                                  "?2, ?3)"),
                                   {rids.at(i), qint64(1 + i % 3), 0.035 * double(i)});
                 batch.commit();
             }},
            {"a sync page (a bill, its link, a link replaced and a bill updated in one batch)",
             [&] {
                 SqlBatch batch = sql().batch();
                 batch.insert(QStringLiteral("bill_record"),
                              {{QStringLiteral("rid"), qint64(90000)},
                               {QStringLiteral("bid"), qint64(1)},
                               {QStringLiteral("cid"), qint64(4)},
                               {QStringLiteral("income"), qint64(2)},
                               {QStringLiteral("tid"), qint64(20)},
                               {QStringLiteral("amount"), 3.333},
                               {QStringLiteral("merchantId"), qint64(3)},
                               {QStringLiteral("billTime"), qint64(1700000000000)}});
                 batch.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (90000, "
                                              "2, 3.333)"));
                 // The bill already has a link to member 1, so this takes the place of an existing
                 // row. SQLite runs delete triggers for a row removed by REPLACE only with
                 // recursive triggers on; if the old share were not taken off, it would be counted
                 // beside the new 1.115.
                 batch.execute(QStringLiteral("REPLACE INTO bill_member_rel (billId, memberId, amount) VALUES (?1, 1, "
                                              "1.115)"),
                               {firstRidOf(1, 7)});
                 // Changes the bill but not its links: the member's shares stay as they are, yet
                 // they must move to the figures of bills kept out of the budget.
                 batch.update(QStringLiteral("bill_record"),
                              {{QStringLiteral("amount"), 44.44}, {QStringLiteral("excludeBudget"), qint64(1)}},
                              QStringLiteral("rid = ?"), {firstRidOf(3, 2)});
                 // Taking the merchant away must remove the bill from the merchant's figures
                 // without adding it to another's.
                 batch.update(QStringLiteral("bill_record"), {{QStringLiteral("merchantId"), SqlValue()}},
                              QStringLiteral("rid = ?"), {ridsOfMerchant(2, 1, 0).value(0)});
                 batch.commit();
             }},
            {"a batch edit of the member and one of the book",
             [&] {
                 QList<BillBean> picked;
                 for (const qint64 rid : ridsOf(1, 6, 2))
                     picked.append(*bills().billOf(rid));
                 BillMultiEditValues values;
                 values.setsMembers = true;
                 values.memberId = 3;
                 BillMultiEditWrites::save(picked, values);
                 picked.clear();
                 // The rids are read again here, because the edit before has just given some bills
                 // other members.
                 for (const qint64 rid : ridsOf(2, 8, 1))
                     picked.append(*bills().billOf(rid));
                 // Starting from empty values matters: setsMembers left over from the first edit
                 // would change the members again along with the book.
                 values = {};
                 values.columns = {{QStringLiteral("bid"), SqlValue(qint64(1))}};
                 BillMultiEditWrites::save(picked, values);
                 picked.clear();
                 for (const qint64 rid : ridsOfMerchant(1, 5, 3))
                     picked.append(*bills().billOf(rid));
                 values = {};
                 values.columns = {{QStringLiteral("merchantId"), SqlValue(qint64(3))}};
                 BillMultiEditWrites::save(picked, values);
             }},
            {"a type's bills moved to another without their triggers",
             [&] { BillMonthSums::moveToType(sql(), {21}, 22); }},
            {"bills and their links rewritten without the triggers",
             [&] {
                 // Read before the rewrite, since the loop deletes the very links this query looks
                 // at.
                 const QList<qint64> rids = ridsOf(3, 4, 0);
                 BillMonthSums::rewriteWithoutTriggers(sql(), rids, [&] {
                     for (const qint64 rid : rids) {
                         // The added time is 31 days in milliseconds, so a bill of 10 March goes
                         // to 10 April. Book, month, merchant and amount change together, and with
                         // the triggers off the sums must be corrected around the callback for the
                         // rids given to it.
                         sql().execute(QStringLiteral("UPDATE bill_record SET bid = 2, billTime = billTime + "
                                                      "2678400000, merchantId = 2, amount = amount + 0.005 WHERE "
                                                      "rid = ?1"),
                                       {rid});
                         sql().execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId = ?1"), {rid});
                         // The earlier shares are replaced by a single one of member 2, so member
                         // 3 loses these bills from its figures altogether.
                         sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES "
                                                      "(?1, 2, 2.225)"),
                                       {rid});
                     }
                 });
             }},
            {"deleted bills and a deleted member",
             [&] {
                 // The bills are loaded before anything is deleted. One that belongs both to
                 // member 2 and to merchant 3 can be in the list twice.
                 QList<BillBean> doomed;
                 for (const qint64 rid : ridsOf(2, 4, 0))
                     doomed.append(*bills().billOf(rid));
                 for (const qint64 rid : ridsOfMerchant(3, 2, 1))
                     doomed.append(*bills().billOf(rid));
                 bills().deleteBills(doomed);
                 ASSERT_TRUE(MemberManager::instance().deleteMember(3, false));
             }},
            {"a REPLACE of a bill, whose links stay",
             [&] {
                 // The links refer to the bill by rid and now belong to the new row, so the
                 // member's shares must move to book 2, type 22 and September 2020 although no
                 // link was written. The column list leaves out the merchant, so a merchant the
                 // old row had loses the bill.
                 sql().execute(QStringLiteral("REPLACE INTO bill_record (rid, bid, cid, income, tid, amount, billTime) "
                                              "VALUES (?1, 2, 1, 2, 22, 9.99, 1600000000000)"),
                               {firstRidOf(1, 1)});
                 // Here the replaced row belonged to merchant 1 and the new one belongs to
                 // merchant 2, so both rows of merchant figures have to change.
                 sql().execute(QStringLiteral("REPLACE INTO bill_record (rid, bid, cid, income, tid, amount, billTime, "
                                              "merchantId) VALUES (?1, 2, 1, 2, 22, 1.01, 1600000000000, 2)"),
                               {ridsOfMerchant(1, 1, 0).value(0)});
             }},
            {"a restore of a backup of the file", [&] { restoreFromBackupOfFile([] { return rebindManagers(); }); }},
            {"a repair of figures a writer without the triggers left wrong",
             [&] {
                 // With the triggers off, shares and bills change while the kept rows stay behind,
                 // so the figures are really wrong when the repair starts.
                 sql().withoutTriggers([] {
                     sql().execute(QStringLiteral("UPDATE bill_member_rel SET amount = amount + 1 WHERE memberId = 1"));
                     sql().execute(QStringLiteral("UPDATE bill_record SET amount = amount + 1, merchantId = 3 WHERE "
                                                  "merchantId = 1 AND rid % 2 = 0"));
                 });
                 // An empty result means that the repair reported no error; the check after this
                 // write then shows whether the figures were filled again.
                 ASSERT_EQ(DBRepair::fixDatabase(sql(), DB::instance().database().changeListener()), std::nullopt);
             }},
            {"an open under another time zone",
             [&] {
                 {
                     // This zone is 14 hours ahead of UTC, so months begin at other instants:
                     // 00:30 on 1 March there is 10:30 on 28 February in UTC. Figures kept per
                     // month hold for one zone only and have to be made again when the file is
                     // opened under another.
                     const ScopedTimeZone zone("Pacific/Kiritimati");
                     reopen();
                     BillBean made = shared(1, 2, 20, 0.5, QDateTime(QDate(2025, 3, 1), QTime(0, 30)), {1, 2});
                     made.merchantId = 2;
                     save(made);
                     drainEvents();
                     // Checked inside the block, while the zone still applies. The bill saved
                     // above then has to change months once more when the file is opened under the
                     // former zone.
                     expectKeptAsSummed();
                 }
                 // Stands after the inner block, so the former zone is back before the file is
                 // opened; the usual check after the write covers this second change.
                 reopen();
             }},
        },
        [&] { expectKeptAsSummed(); });
}

// Figures that no longer match their shares (a build with other terms, a
// lost or changed trigger, a batch's pause committed, no table) are filled
// again at the next open; a file in order is left as it is.
TEST_F(MemberKeptFiguresTest, AnOpenFillsAgainWhatNoLongerMatchesItsShares)
{
    arrange();
    startManager();
    // Each damage is a name and its SQL, with '|' between statements because a trigger body
    // contains semicolons; a statement here must not contain '|' itself. The changed trigger keeps
    // its name but does nothing, so looking for names alone would miss it. In the last entry the
    // triggers go before the tables they belong to.
    const QList<KeptFiguresDamage> damages {
        {"another fingerprint", "UPDATE bill_member_month_sum_key SET key = 'earlier'"},
        {"a lost trigger", "DROP TRIGGER bill_member_sum_link_insert"},
        {"a changed trigger",
         "DROP TRIGGER bill_member_sum_bill_update|CREATE TRIGGER bill_member_sum_bill_update AFTER UPDATE ON "
         "bill_record BEGIN SELECT 1; END"},
        {"a committed pause", "INSERT INTO bill_month_sum_pause (paused) VALUES (1)"},
        {"no tables",
         "DROP TRIGGER bill_member_sum_bill_insert|DROP TRIGGER bill_member_sum_bill_delete|DROP TRIGGER "
         "bill_member_sum_bill_update|DROP TRIGGER bill_member_sum_link_insert|DROP TRIGGER "
         "bill_member_sum_link_delete|DROP TRIGGER bill_member_sum_link_update|DROP TABLE "
         "bill_member_month_sum|DROP TABLE bill_member_type_sum|DROP TABLE bill_member_outside"},
    };
    // The figures gone wrong, then the damage, and a write while it stood.
    reopenAfterEachDamage(
        damages, QStringLiteral("UPDATE bill_member_month_sum SET shareCents = shareCents + 100"),
        [this] { expectKeptAsSummed(); }, [] { return rebindManagers(); });
    // In order: the open leaves the rows as they are (here wrong on purpose,
    // which only a fill would put right).
    replaceFileAndReopen(
        [](SqlConnection &file) { file.execute(QStringLiteral("UPDATE bill_member_month_sum SET discountRest = 7")); },
        [] { return rebindManagers(); });
    // A fill would have worked out discountRest anew, so finding 7 in as many rows as the table
    // holds shows that none was touched. The bills of arrange() make sure that the table is not
    // empty, where the two counts would agree at zero.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_member_month_sum WHERE discountRest = 7")).value(0),
              integers(QStringLiteral("SELECT count(*) FROM bill_member_month_sum")).value(0));
}

using MerchantKeptFiguresTest = MemberKeptFiguresTest;

// The merchants' figures the same way: filled again at an open when they no
// longer match their bills, and a lost index of the bills they leave out
// made again.
TEST_F(MerchantKeptFiguresTest, AnOpenFillsAgainWhatNoLongerMatchesTheBills)
{
    arrange();
    startManager();
    // The pause is the same table as in the member test: one row left there stops the upkeep of
    // both kinds of figures. The last entry also drops the index on bill_record, which would
    // otherwise remain after its figures are gone.
    const QList<KeptFiguresDamage> damages {
        {"another fingerprint", "UPDATE bill_merchant_sum_key SET key = 'earlier'"},
        {"a lost trigger", "DROP TRIGGER bill_merchant_sum_update"},
        {"a changed trigger",
         "DROP TRIGGER bill_merchant_sum_insert|CREATE TRIGGER bill_merchant_sum_insert AFTER INSERT ON bill_record "
         "BEGIN SELECT 1; END"},
        {"a committed pause", "INSERT INTO bill_month_sum_pause (paused) VALUES (1)"},
        {"no table",
         "DROP TRIGGER bill_merchant_sum_insert|DROP TRIGGER bill_merchant_sum_delete|DROP TRIGGER "
         "bill_merchant_sum_update|DROP INDEX index_bill_record_merchant_outside|DROP TABLE bill_merchant_sum"},
    };
    // The rows are put wrong by 100 cents and one bill, far beyond the tolerance of the
    // comparison, so figures that were left unfilled cannot pass.
    reopenAfterEachDamage(
        damages, QStringLiteral("UPDATE bill_merchant_sum SET amountCents = amountCents + 100, bills = bills + 1"),
        [this] { expectKeptAsSummed(); }, [] { return rebindManagers(); });
    // Here the table and its triggers stay in order and the index alone is missing, which the
    // figures themselves would not reveal; hence the look into sqlite_master below.
    replaceFileAndReopen(
        [](SqlConnection &file) { file.execute(QStringLiteral("DROP INDEX index_bill_record_merchant_outside")); },
        [] { return rebindManagers(); });
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?1"),
                       {QString::fromLatin1(BillMerchantSums::kOutsideIndex)})
                  .value(0),
              1);
    // Making the index again must leave the merchants' figures, and the members' beside them, as
    // they were.
    expectKeptAsSummed();
}

} // namespace MemberKeptFiguresTests
