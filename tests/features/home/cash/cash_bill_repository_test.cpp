// The bill list of one account page: which bills it lists and in what
// order, the balance after each bill, the period and day totals, and how
// the bill events keep it equal to a fresh reading.
#include "features/home/cash/cash_bill_repository.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/num_extension.h"
#include "core/db/app_database.h"
#include "core/db/beans/record_equality.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/charts/sf_line_chart.h"
#include "support/await_task.h"
#include "support/bill_rows.h"
#include "support/dao_test_support.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <random>

namespace {

// The year is fixed at 2024, a leap year, so month and day alone name a date; minutes and seconds
// are zero, which lets two calls with equal arguments give bills of exactly equal time.
QDateTime cashListAt(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, 0));
}

// An empty marker event: its arrival alone tells deliverEvents that the bus has got as far as this
// post.
struct CashListDelivered
{
};

// The helpers are static and touch just the database and the managers, so a test can mix stored
// rows, repositories and manager readings freely. Accounts exist twice: as a row written by
// account() and as a bean built by cashOf().
class CashBillRepositoryTest : public ManagerDatabaseTest
{
protected:
    // The base class sets up first, as the manager is initialised on top of it; the wait keeps a
    // test body from starting before init() has finished.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
    }

    // Returns the id of the new row, which the tests use as cid. An absent limit is stored as
    // null, not as zero.
    static qint64 account(double amount, bool isCredit = false, std::optional<double> limit = std::nullopt)
    {
        return sql().insert(QStringLiteral("cash"),
                            {
                                {QStringLiteral("name"), QStringLiteral("account")},
                                {QStringLiteral("ctid"), 0},
                                {QStringLiteral("amount"), amount},
                                {QStringLiteral("isCredit"), isCredit},
                                {QStringLiteral("creditLimit"), limit},
                                {QStringLiteral("reckon"), true},
                            });
    }

    // Builds the bean by hand instead of reading it back, so amount, isCredit and limit must
    // repeat what account() stored for the same cid. With other values the repository would start
    // from another balance than the managers, which take the account by its id.
    static CashBean cashOf(qint64 cid, double amount, bool isCredit = false, std::optional<double> limit = {})
    {
        CashBean cash;
        cash.cid = cid;
        cash.name = QStringLiteral("account");
        cash.amount = amount;
        cash.isCredit = isCredit;
        cash.creditLimit = limit;
        return cash;
    }

    // What the header shows: the account manager's balance of the account.
    static double headerBalance(qint64 cid)
    {
        Emissions<std::optional<double>> stream(CashManager::instance().newAssetsStream(cid));
        return stream.values.isEmpty() ? -1e9 : stream.latest().value_or(-1e9);
    }

    // The last point of the balance trend by month.
    static double lastTrendPoint(const CashBean &cash)
    {
        // Dereferences cash.cid, so the bean must carry an id, as those from cashOf() do.
        Emissions<QList<SQLNewAssetsAnalyseBean>> periods(
            CashManager::instance().newAssetsAnalyse(*cash.cid, GroupUnit::month));
        // The line is built from the changes per month on top of the account's start balance.
        // Leaving the start out would shift the points by that amount.
        const ZyLine line = ZyLine::fromSQLNewAssets(cash.name, periods.latest(), GroupUnit::month, std::nullopt,
                                                     CashBillRepository::startBalance(cash));
        // Without a period there is no point to read, and the balance is still the start balance,
        // the value the caller expects for an account without bills.
        return line.spots.isEmpty() ? CashBillRepository::startBalance(cash) : line.spots.last().value;
    }

    // Waits until the events posted so far have been handled: it posts a marker behind them and
    // runs the event loop until the marker comes back. This relies on the bus delivering in the
    // order of posting. Call it after posting and before comparing.
    static void deliverEvents()
    {
        QObject context;
        bool arrived = false;
        // The lambda holds arrived by reference, so the listener must not outlast this call; the
        // local context object is passed to bound its life.
        AppEventBus::instance().listen<CashListDelivered>(&context,
                                                          [&arrived](const CashListDelivered &) { arrived = true; });
        AppEventBus::instance().post(CashListDelivered {});
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on with
        // the failure recorded.
        ASSERT_TRUE(processEventsUntil([&arrived] { return arrived; }));
        // The lists' handlers hand their lock on through zero timers.
        runUntilQuiet();
    }

    // Asks for each row through row(i), so calling it makes the repository supply the whole list.
    // Use it where reading everything is meant, not where partly read periods are under test.
    static QList<qint64> rids(const CashBillRepository &repository)
    {
        QList<qint64> values;
        for (int i = 0; i < repository.rowCount(); ++i)
            values.append(repository.row(i).rid);
        return values;
    }
    // The balances in list order, newest first; like rids() it goes through all rows.
    static QList<double> balances(const CashBillRepository &repository)
    {
        QList<double> values;
        for (int i = 0; i < repository.rowCount(); ++i)
            values.append(repository.row(i).balance);
        return values;
    }
    // Takes key and count alone, which needs no row to be read. The order of the pairs counts in a
    // comparison, while first and header are checked separately.
    static QList<std::pair<QString, int>> periodsOf(const CashBillRepository &repository)
    {
        QList<std::pair<QString, int>> values;
        for (const CashBillPeriod &period : repository.periods())
            values.append({period.key, period.count});
        return values;
    }
};

TEST_F(CashBillRepositoryTest, ListsOrdersAndBalancesATableOfBills)
{
    const qint64 a = account(1000);
    const qint64 b = account(0);
    // One bill and what account a must make of it: listed says whether it appears at all, effect
    // is the signed change of a's balance. The two are independent, as a bill may be listed with
    // an effect of 0.
    struct Case
    {
        const char *what;
        BillRow row;
        bool listed;
        double effect;
    };
    // The effects add up to -12.3456 - 90 + 50 + 7 - 3 - 30 + 20 - 25 = -83.3456, so a start of
    // 1000 ends at 916.6544, shown as 916.654. Changing a case changes this end value and the
    // month totals checked below.
    const QList<Case> cases {
        {"expense of 12.3456",
         {.income = 2, .tid = 1, .cid = a, .amount = 12.3456, .billTime = cashListAt(3, 3)},
         true,
         -12.3456},
        {"transfer out, paid 90 of 100",
         {.income = 3, .tid = 497, .cid = a, .toCid = b, .amount = 100, .payAmount = 90, .billTime = cashListAt(3, 5)},
         true,
         -90},
        {"transfer in, 50 in this currency",
         {.income = 3,
          .tid = 497,
          .cid = b,
          .toCid = a,
          .amount = 60,
          .currencyAmount = 50,
          .billTime = cashListAt(3, 6)},
         true,
         50},
        {"income at an equal time (lower id)",
         {.income = 1, .tid = 30, .cid = a, .amount = 7, .billTime = cashListAt(3, 10)},
         true,
         7},
        {"expense at an equal time (higher id)",
         {.income = 2, .tid = 1, .cid = a, .amount = 3, .billTime = cashListAt(3, 10)},
         true,
         -3},
        {"paid pay-later, counted when paid",
         {.income = 2,
          .tid = 1,
          .cid = a,
          .amount = 30,
          .billTime = cashListAt(3, 28),
          .payState = 2,
          .bnplPaidTime = cashListAt(4, 2)},
         true,
         -30},
        {"pending pay-later, no account yet",
         {.income = 2, .tid = 1, .amount = 44, .billTime = cashListAt(3, 20), .payState = 1, .bnplPreCid = a},
         false,
         0},
        {"pending pay-later onto itself",
         {.income = 3, .tid = 497, .cid = a, .toCid = a, .amount = 8, .billTime = cashListAt(3, 21), .payState = 1},
         true,
         0},
        {"transfer onto itself",
         {.income = 3, .tid = 497, .cid = a, .toCid = a, .amount = 9, .billTime = cashListAt(3, 22)},
         false,
         0},
        {"balance correction (kind 5, 498)",
         {.income = 5, .tid = 498, .cid = a, .amount = 20, .billTime = cashListAt(3, 23)},
         true,
         20},
        {"book settlement (kind 5, 499)",
         {.income = 5, .tid = 499, .cid = a, .amount = 40, .billTime = cashListAt(3, 24)},
         true,
         0},
        {"loan 503", {.income = 4, .tid = 503, .cid = a, .amount = 70, .billTime = cashListAt(3, 25)}, true, 0},
        {"loan 502 lent out",
         {.income = 4, .tid = 502, .cid = a, .amount = 25, .billTime = cashListAt(3, 26)},
         true,
         -25},
        {"other account's bill",
         {.income = 2, .tid = 1, .cid = b, .amount = 5, .billTime = cashListAt(3, 27)},
         false,
         0},
    };
    // Holds pointers into cases, which is const and outlives the map; the loop that fills it must
    // therefore go by reference, not over copies.
    QHash<qint64, const Case *> byRid;
    for (const Case &c : cases)
        byRid.insert(insertBillRow(c.row), &c);

    CashBillRepository repository(cashOf(a, 1000), {}, 1);
    repository.init();
    awaitTask(repository.reload());
    // Read separately from the rows, newest first; the balance loop below depends on that order.
    const QList<BillBean> bills = awaitTask(repository.query(std::nullopt, 0));

    QList<qint64> expectedRids;
    for (auto it = byRid.cbegin(); it != byRid.cend(); ++it)
        if (it.value()->listed)
            expectedRids.append(it.key());
    // Newest money time first, equal times by the higher id.
    std::sort(expectedRids.begin(), expectedRids.end(), [&](qint64 x, qint64 y) {
        // A paid pay-later bill counts at the time it was paid: the one billed on 28 March and
        // paid on 2 April sorts as 2 April and becomes the newest row.
        const auto time = [&](qint64 rid) {
            const BillRow &row = byRid.value(rid)->row;
            return (row.payState == 2 ? *row.bnplPaidTime : *row.billTime).toMSecsSinceEpoch();
        };
        return time(x) != time(y) ? time(x) > time(y) : x > y;
    });
    ASSERT_EQ(rids(repository), expectedRids);

    // Kept unrounded on purpose. Each comparison rounds a copy to three decimals, so the first
    // step gives 987.6544 against 987.654 and the dropped 0.0004 still counts in the next one.
    double running = 1000;
    // Walks from the oldest bill, at the end of the list, to the newest, since each balance is the
    // start plus all effects up to that bill.
    for (qsizetype i = bills.size() - 1; i >= 0; --i) {
        const Case &c = *byRid.value(*bills.at(i).rid);
        running += c.effect;
        EXPECT_NEAR(bills.at(i).balance, std::round(running * 1000) / 1000, 1e-9) << c.what;
    }
    EXPECT_DOUBLE_EQ(bills.first().balance, 916.654);

    // The header, the newest balance and the trend's last point agree.
    EXPECT_NEAR(headerBalance(a), bills.first().balance, 0.0005);
    EXPECT_NEAR(lastTrendPoint(cashOf(a, 1000)), headerBalance(a), 1e-9);

    // March leaves out the 30 of the bill paid in April, the pending 44 and the bills that move
    // nothing. What remains is 77 in and 130.3456 out.
    const SQLIncomeBean march = repository.monthIncome(QStringLiteral("2024-03"));
    EXPECT_NEAR(march.income, 50 + 7 + 20, 1e-9);
    EXPECT_NEAR(march.payout, 12.3456 + 90 + 3 + 25, 1e-9);
    // The pay-later bill was made in March but is the only money of April, so the totals use the
    // same paid time as the order does.
    const SQLIncomeBean april = repository.monthIncome(QStringLiteral("2024-04"));
    EXPECT_NEAR(april.payout, 30, 1e-9);
    EXPECT_NEAR(april.income, 0, 1e-9);
    // Both bills share the day and even the hour; income and payout are kept apart instead of
    // being netted to 4.
    const SQLIncomeBean day = repository.dayIncome(QStringLiteral("2024-03-10"));
    EXPECT_NEAR(day.income, 7, 1e-9);
    EXPECT_NEAR(day.payout, 3, 1e-9);
    // A listed bill that moves nothing still opens its period.
    EXPECT_TRUE(repository.dayIncomes().contains(QStringLiteral("2024-03-21")));
    // The pending transfer onto itself is the day's single bill, so its entry exists with nothing
    // in it. The contains() check has to come first, because a lookup by key alone would not show
    // whether the entry is there.
    EXPECT_EQ(repository.dayIncome(QStringLiteral("2024-03-21")).payout, 0);
}

// Amount and limit are both 5000 and cancel out to a start of 0, so one expense of 300 must leave
// -300. The row, the header and the trend each have to apply the limit for the three to agree.
TEST_F(CashBillRepositoryTest, CreditAccountStartsBelowZeroByItsLimit)
{
    const qint64 card = sql().insert(QStringLiteral("cash"),
                                     {{QStringLiteral("name"), QStringLiteral("card")},
                                      {QStringLiteral("ctid"), 0},
                                      {QStringLiteral("amount"), 5000.0},
                                      {QStringLiteral("isCredit"), true},
                                      {QStringLiteral("creditLimit"), 5000.0},
                                      {QStringLiteral("reckon"), true}});
    insertBillRow({.income = 2, .tid = 1, .cid = card, .amount = 300, .billTime = cashListAt(5, 3)});
    const CashBean cash = cashOf(card, 5000, true, 5000);
    CashBillRepository repository(cash, {}, 1);
    repository.init();
    awaitTask(repository.reload());
    ASSERT_EQ(repository.rowCount(), 1);
    EXPECT_DOUBLE_EQ(repository.row(0).balance, -300);
    EXPECT_NEAR(headerBalance(card), -300, 1e-9);
    EXPECT_NEAR(lastTrendPoint(cash), -300, 1e-9);
}

// Codes 5 and 32 open a period on the 5th or on the last day of the month; 105 and 132 open it one
// day later. So 5 March 15:00 falls into 2024-02 under 105 but would fall into 2024-03 under 5.
// The key names the month in which the period begins.
TEST_F(CashBillRepositoryTest, PeriodKeysFollowTheStatementDayCode)
{
    struct Case
    {
        int code;
        QDateTime time;
        const char *key;
    };
    const QList<Case> cases {
        {1, cashListAt(3, 1, 0), "2024-03"},
        {1, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)), "2024-03"},
        {5, QDateTime(QDate(2024, 3, 4), QTime(23, 59)), "2024-02"},
        {5, cashListAt(3, 5, 0), "2024-03"},
        // The statement day's own bills close the cycle that ends on it.
        {105, cashListAt(3, 5, 15), "2024-02"},
        {105, cashListAt(3, 6, 0), "2024-03"},
        {32, cashListAt(3, 31), "2024-03"},
        {32, cashListAt(3, 30), "2024-02"},
        {132, cashListAt(3, 31), "2024-03"},
        {132, cashListAt(4, 1, 0), "2024-04"},
    };
    // Neither init() nor reload() is called: the key is worked out from the start day and the
    // bill's time, so one repository serves all cases by switching the day.
    CashBillRepository repository(cashOf(1, 0), {}, 1);
    for (const Case &c : cases) {
        repository.setStartDay(c.code);
        BillBean bill;
        bill.billTime = c.time;
        EXPECT_EQ(repository.periodKey(bill), QString::fromLatin1(c.key))
            << c.code << " " << c.time.toString().toStdString();
    }
    // A bill without a time belongs to the epoch's period.
    repository.setStartDay(1);
    // The expected text is formatted in local time instead of being written as 1970-01, because
    // west of UTC the epoch still falls into December 1969.
    EXPECT_EQ(repository.periodKey(BillBean {}), QDateTime::fromMSecsSinceEpoch(0).toString(QStringLiteral("yyyy-MM")));
}

// Changes random bills, posts the matching event and compares a list kept alive throughout with
// one read anew after each step. The live list is loaded once, so anything an event fails to patch
// stays wrong and shows up.
TEST_F(CashBillRepositoryTest, EveryEventLeavesTheListEqualToAReload)
{
    // A plain account cut at the 5th, and a credit account whose statement
    // day's own bills stay in the cycle that ends on it.
    const struct
    {
        bool isCredit;
        std::optional<double> limit;
        int startDay;
    } cases[] = {{false, std::nullopt, 5}, {true, 1000.0, 105}};
    // Each round makes its own two accounts in the same database, so bills left by the first round
    // belong to accounts the second does not list.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.startDay);
        const qint64 a = account(200, c.isCredit, c.limit);
        const qint64 b = account(50);
        const CashBean cash = cashOf(a, 200, c.isCredit, c.limit);
        // This list must stay in place for the whole round and must not be reloaded, or the
        // comparison would no longer test the events.
        CashBillRepository live(cash, {}, c.startDay);
        live.init();
        awaitTask(live.reload());

        // The fixed seed repeats the same steps on each run, so a reported step number can be
        // replayed. Another standard library may draw other numbers, as the distribution's method
        // is left to the implementation.
        std::mt19937 random(4811);
        // Gives 0 to n - 1. n must be at least 1, which is why picking from stored is guarded
        // against an empty list.
        const auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        QList<qint64> stored;
        // Times fall on days 1 to 5 of four months, giving 20 possible values, so ties occur. Day
        // 5 is the one on which the two start days disagree, which puts bills right at the cut.
        const auto randomRow = [&]() {
            BillRow row;
            // Expenses appear twice in the list and so come up in a third of the draws, the other
            // kinds in a sixth each.
            row.income = QList<qint64> {1, 2, 2, 3, 4, 5}.at(pick(6));
            row.tid = row.income == 4 ? QList<qint64> {501, 502, 503}.at(pick(3)) : (row.income == 5 ? 498 : 1);
            // A third of the rows go to b. Unless they are transfers they do not belong to the
            // list, and an edit can bring them in or take them out.
            row.cid = pick(3) == 0 ? b : a;
            if (row.income == 3)
                row.toCid = row.cid == a ? b : a;
            // Between 1.00 and 50.99, in whole cents.
            row.amount = 1 + pick(5000) / 100.0;
            // Several bills share a time now and then.
            row.billTime = cashListAt(1 + pick(4), 1 + pick(5), 8);
            // The payment falls 20 days after the bill and may cross a period cut: with start day
            // 5, a bill of 4 March lies in February's period, its payment on 24 March in March's.
            if (pick(5) == 0) {
                row.payState = 2;
                row.bnplPaidTime = row.billTime->addDays(20);
            }
            return row;
        };

        for (int step = 0; step < 60; ++step) {
            // The first step has to create a bill, as there is none to edit or delete. Later on
            // half of the draws edit, and a quarter each create and delete.
            const int action = stored.isEmpty() ? 0 : pick(4);
            if (action == 0) {
                // The row is written before the event is posted; handlers that read the database
                // on the event must find the new state.
                const qint64 rid = insertBillRow(randomRow());
                stored.append(rid);
                AppEventBus::instance().post(EventBill {BillChange::created, {rid}});
            } else if (action == 1 || action == 2) {
                // An edit, often moving the bill into or out of the account.
                const qint64 rid = stored.at(pick(int(stored.size())));
                const BillRow row = randomRow();
                // Writes toCid, payState and bnplPaidTime even when the new row has none, so that
                // nothing of the former kind of bill stays behind, such as a paid time on a bill
                // that is no longer pay-later.
                sql().update(QStringLiteral("bill_record"),
                             {{QStringLiteral("income"), row.income},
                              {QStringLiteral("tid"), row.tid},
                              {QStringLiteral("cid"), row.cid},
                              {QStringLiteral("toCid"), row.toCid},
                              {QStringLiteral("amount"), row.amount},
                              {QStringLiteral("billTime"), row.billTime->toMSecsSinceEpoch()},
                              {QStringLiteral("payState"), row.payState},
                              {QStringLiteral("bnplPaidTime"),
                               row.bnplPaidTime ? SqlValue(row.bnplPaidTime->toMSecsSinceEpoch()) : SqlValue()}},
                             QStringLiteral("rid=?"), {rid});
                // The same edit is reported in two ways, as a single and as a multiple update, and
                // both must lead to the same list.
                AppEventBus::instance().post(
                    EventBill {action == 1 ? BillChange::updatedOne : BillChange::updatedMany, {rid}});
            } else {
                // Taking the id out of stored keeps later steps from editing or deleting a bill
                // that is gone.
                const qint64 rid = stored.takeAt(pick(int(stored.size())));
                sql().remove(QStringLiteral("bill_record"), QStringLiteral("rid=?"), {rid});
                AppEventBus::instance().post(EventBill {BillChange::deleted, {rid}});
            }
            // The rows were changed directly through sql(), so the change of the table is
            // announced by hand for the streams that watch it.
            DB::instance().streamController().announce(QStringLiteral("bill_record"));
            deliverEvents();

            CashBillRepository fresh(cash, {}, c.startDay);
            fresh.init();
            awaitTask(fresh.reload());
            // Has to hold before the loop below, which indexes the live periods by the number of
            // fresh ones; ASSERT stops the test before an index could run past the end.
            ASSERT_EQ(periodsOf(live), periodsOf(fresh)) << "step " << step;
            ASSERT_EQ(live.monthIncomes(), fresh.monthIncomes()) << "step " << step;
            // Most steps look at the headers alone, so that the live list
            // keeps periods read only in part while the events patch it.
            for (std::size_t p = 0; p < fresh.periods().size(); ++p) {
                const int header = fresh.periods()[p].header;
                ASSERT_EQ(live.periods()[p].header, header) << "step " << step;
                ASSERT_EQ(live.standIn(header).rid, fresh.standIn(header).rid) << "step " << step;
                // Compared without a tolerance: a balance patched step by step must be the very
                // double that a new reading gives.
                ASSERT_EQ(live.standIn(header).balance, fresh.standIn(header).balance) << "step " << step;
            }
            // Lets steps 9, 19 and so on up to 59 through, six full comparisons per account.
            if (step % 10 != 9)
                continue;
            ASSERT_EQ(rids(live), rids(fresh)) << "step " << step;
            ASSERT_EQ(balances(live), balances(fresh)) << "step " << step;
            // Checked again after all rows were read, since filling in the partly read periods
            // must not change their counts or the totals.
            ASSERT_EQ(periodsOf(live), periodsOf(fresh)) << "step " << step;
            ASSERT_EQ(live.monthIncomes(), fresh.monthIncomes()) << "step " << step;
            ASSERT_EQ(live.dayIncomes(), fresh.dayIncomes()) << "step " << step;
            const double header = headerBalance(a);
            // Deletions may leave the account without a listed bill; the header must then show the
            // start balance.
            const double newest = live.rowCount() == 0 ? CashBillRepository::startBalance(cash) : live.row(0).balance;
            ASSERT_NEAR(header, newest, 0.0005) << "step " << step;
            ASSERT_NEAR(lastTrendPoint(cash), header, 1e-6) << "step " << step;
        }
    }
}

// The list as the page computed it when it read the account's whole
// history: every bill read, sorted and summed in memory.
struct CashWholeHistory
{
    // Newest first. The entry of balances at the same index is the balance after that bill.
    QList<BillBean> bills;
    QList<double> balances;
    // Keyed by the period key of the start day the history was built with, so it can be compared
    // just with a repository of the same start day.
    QHash<QString, SQLIncomeBean> months;
    QHash<QString, SQLIncomeBean> days;
};

// Works out the expected list the plain way: take all bills of the account, drop those that do not
// belong, sort, then add up from the oldest. It shares the repository's rules for belonging, order
// and keys, so it checks the reading and summing, not those rules.
CashWholeHistory cashWholeHistory(const CashBean &cash, int startDay)
{
    // Used for its rules alone; it is never initialised or loaded.
    const CashBillRepository rules(cash, {}, startDay);
    CashWholeHistory whole;
    whole.bills = BillController::instance().cashBills(*cash.cid);
    // Runs before any summing, so a bill that is not listed, such as a settled transfer onto
    // itself, leaves no trace in balances or totals.
    whole.bills.removeIf([&rules](const BillBean &bill) { return !rules.belongs(bill); });
    CashBillRepository::sortByCashTime(whole.bills);
    ExactSum running;
    running.add(CashBillRepository::startBalance(cash));
    QList<double> oldestFirst;
    // map[key] creates the entry even for a flow of zero, so a listed bill that moves nothing
    // still has its period and day.
    const auto add = [](QHash<QString, SQLIncomeBean> &map, const QString &key, const CashBillFlow &flow) {
        SQLIncomeBean &entry = map[key];
        entry.date = key;
        entry.income += flow.income;
        entry.payout += flow.payout;
    };
    for (qsizetype i = whole.bills.size() - 1; i >= 0; --i) {
        const BillBean &bill = whole.bills.at(i);
        const CashBillFlow flow = CashBillFlow::of(bill, *cash.cid);
        running.add(flow.income);
        running.subtract(flow.payout);
        // Rounds a reading of the sum and not the sum itself, so rounding errors do not pile up
        // over hundreds of bills.
        oldestFirst.append(NumExtension::roundHalfAway(running.value(), 3));
        add(whole.months, rules.periodKey(bill), flow);
        add(whole.days, CashBillRepository::dayKey(bill), flow);
    }
    // The balances were collected from the oldest bill on; reversing them lines their indexes up
    // with bills.
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    whole.balances = oldestFirst;
    return whole;
}

// Totals from the kept day sums (whole cents and the rest) against the same
// money added bill by bill: equal to well below a cent.
void expectSameTotals(const QHash<QString, SQLIncomeBean> &kept, const QHash<QString, SQLIncomeBean> &summed)
{
    // Compares the key sets first, so a missing or surplus period is reported as such and the
    // lookups in the loop find an entry for each key.
    ASSERT_EQ(QSet<QString>(kept.keyBegin(), kept.keyEnd()), QSet<QString>(summed.keyBegin(), summed.keyEnd()));
    for (auto it = summed.cbegin(); it != summed.cend(); ++it) {
        const SQLIncomeBean &entry = kept.value(it.key());
        EXPECT_EQ(entry.date, it.key());
        EXPECT_NEAR(entry.income, it->income, 1e-7) << it.key().toStdString();
        EXPECT_NEAR(entry.payout, it->payout, 1e-7) << it.key().toStdString();
    }
}

// Stores a large random history with the awkward cases added on purpose, then compares the
// repository with cashWholeHistory() for four start days, first while little has been read and
// then row by row.
TEST_F(CashBillRepositoryTest, EveryRowEqualsTheWholeHistoryReadAndSummedInMemory)
{
    // The start amount has to match the one given to cashOf() further down.
    const qint64 a = account(1234.5);
    const qint64 b = account(0);
    std::mt19937 random(90210);
    const auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // Every kind of bill that touches the account, and some that do not.
    struct Kind
    {
        qint64 income;
        qint64 tid;
    };
    // The pair for transfers stands twice, so they make up two of fourteen draws; they have the
    // most variants to cover.
    const QList<Kind> kinds {{2, 1},   {1, 30},  {2, 505}, {1, 506}, {1, 507}, {3, 497}, {3, 497},
                             {4, 501}, {4, 502}, {4, 503}, {4, 508}, {4, 509}, {5, 498}, {5, 499}};
    // Collects expenses paid from account a, from which the refunds below choose.
    QList<qint64> expenses;
    for (int i = 0; i < 400; ++i) {
        const Kind kind = kinds.at(pick(int(kinds.size())));
        BillRow row;
        row.income = kind.income;
        row.tid = kind.tid;
        row.cid = pick(6) == 0 ? b : a;
        if (kind.income == 3) {
            row.toCid = row.cid == a ? b : a;
            // Drawn independently of the currency amount, so transfers occur with either, both or
            // neither of the two.
            if (pick(2) == 0)
                row.payAmount = 1 + pick(900) / 100.0;
            if (pick(2) == 0)
                row.currencyAmount = 1 + pick(900) / 10.0;
        }
        // Amounts of up to three decimals, whose balances keep the third.
        row.amount = 1 + pick(2000000) / 1000.0;
        // Nine tenths of a three-decimal amount can need a fourth, as 1.001 gives 0.9009, so these
        // rows put the rounding of balances to the test.
        if (kind.income != 3 && pick(8) == 0)
            row.payAmount = row.amount * 0.9;
        // Many bills share a second with another.
        row.billTime = QDateTime(QDate(2023, 11, 1).addDays(pick(150)), QTime(pick(3) * 8, pick(2) * 30, 15));
        if (pick(10) == 0) {
            // Paid later, often in another period than its bill time's.
            row.payState = 2;
            // Adds 0 to 39 days, so some bills are paid at the very time of the bill and others
            // one or two periods later.
            row.bnplPaidTime = row.billTime->addDays(pick(40));
        } else if (pick(25) == 0) {
            // Pending onto itself: listed, counted for nothing.
            row.income = 3;
            row.tid = 497;
            row.cid = a;
            row.toCid = a;
            // The pending state is what sets this bill apart from the transfer in the next branch:
            // with it a transfer onto itself is listed, without it not.
            row.payState = 1;
        } else if (pick(25) == 0) {
            // A transfer onto itself is not listed.
            row.income = 3;
            row.cid = a;
            row.toCid = a;
        }
        const qint64 rid = insertBillRow(row);
        // Tests the row as stored, after the branches above may have turned an expense into a
        // transfer.
        if (row.income == 2 && row.cid == a)
            expenses.append(rid);
        // A transfer's fee, an expense of the paying account.
        if (row.income == 3 && row.cid != row.toCid && pick(3) == 0) {
            // The fee has the transfer's time and the higher id, so it comes directly into play
            // where equal times are ordered by id. When b pays, the fee is b's and stays off this
            // list.
            const qint64 fee = insertBillRow(
                {.income = 2, .tid = 1, .cid = row.cid, .amount = 0.5 + pick(300) / 100.0, .billTime = row.billTime});
            // The first value is the transfer's id and the second the fee's: it is the fee row
            // that points to its transfer.
            sql().execute(QStringLiteral("UPDATE bill_record SET extend1 = ?1 WHERE rid = ?2"), {rid, fee});
        }
    }
    // Refunds of expenses, and combined payments whose parts come before
    // the head in a period (a folded period's header is drawn by its first
    // row that is no part).
    for (int i = 0; i < 12; ++i) {
        // The same expense may be drawn twice. Both refunds then point to it, while the expense
        // points to the later one.
        const qint64 spent = expenses.at(pick(int(expenses.size())));
        const qint64 refund = insertBillRow({.income = 1,
                                             .tid = 506,
                                             .cid = a,
                                             .amount = 2.0 + pick(50),
                                             .billTime = cashListAt(1 + pick(3), 1 + pick(27))});
        sql().execute(QStringLiteral("UPDATE bill_record SET extend2 = ?1 WHERE rid = ?2"), {spent, refund});
        sql().execute(QStringLiteral("UPDATE bill_record SET extend2 = ?1 WHERE rid = ?2"), {refund, spent});
    }
    for (int month = 1; month <= 4; ++month) {
        // Its parts at the newest time of the period and with the higher ids.
        const QDateTime last = QDateTime(QDate(2024, month, 1).addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        // Inserted before its parts to get the lower id. With equal times the higher id comes
        // first, so the parts stand above the head.
        const qint64 head = insertBillRow({.income = 2, .tid = 1, .cid = a, .amount = 30, .billTime = last});
        QStringList parts;
        // February gets more than kHeadRows parts, so with start day 1 its head lies beyond the
        // first kHeadRows rows of the period and the header has to be found further down.
        for (int n = 0; n < (month == 2 ? CashBillRepository::kHeadRows + 2 : 2); ++n) {
            const qint64 part = insertBillRow({.income = 2, .tid = 1, .cid = a, .amount = 15, .billTime = last});
            // A part holds the head's id alone, the head a comma-separated list of its parts: with
            // head 500 and parts 501 and 502, the parts hold 500 and the head 501,502. The header
            // search below tells them apart by the comma, so a head needs at least two parts.
            sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?2"),
                          {QString::number(head), part});
            parts.append(QString::number(part));
        }
        sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?2"),
                      {parts.join(QLatin1Char(',')), head});
    }
    // A bill whose money cannot be read, one without a time and one long
    // before the dates the day sums keep.
    const qint64 unreadable
        = insertBillRow({.income = 2, .tid = 1, .cid = a, .amount = 8, .billTime = cashListAt(1, 9)});
    // Replaces the amount by text after the insert, because the row helper takes a number.
    sql().execute(QStringLiteral("UPDATE bill_record SET amount = 'NaN' WHERE rid = ?1"), {unreadable});
    insertBillRow({.income = 2, .tid = 1, .cid = a, .amount = 3.5});
    // A date before 1970 has a negative time in milliseconds, which must still sort and sum as the
    // oldest.
    insertBillRow(
        {.income = 1, .tid = 30, .cid = a, .amount = 6.25, .billTime = QDateTime(QDate(1960, 5, 4), QTime(9, 0))});

    const CashBean cash = cashOf(a, 1234.5);
    // The stored bills stay the same; just the cuts between periods move, so rows and balances
    // must come out alike for each start day.
    for (const int startDay : {1, 5, 32, 105}) {
        SCOPED_TRACE(testing::Message() << "start day " << startDay);
        const CashWholeHistory whole = cashWholeHistory(cash, startDay);
        // Makes sure the random draws really left a long list, so that the comparisons below mean
        // something.
        ASSERT_GT(whole.bills.size(), 300);
        CashBillRepository repository(cash, {}, startDay);
        repository.init();
        awaitTask(repository.reload());
        ASSERT_EQ(repository.rowCount(), whole.bills.size());
        // Before any period is read whole: the periods, their totals and
        // headers, and the balances of an old period read first.
        expectSameTotals(repository.monthIncomes(), whole.months);
        expectSameTotals(repository.dayIncomes(), whole.days);
        // The bill with the unreadable amount must be reported, and no other one may be.
        EXPECT_EQ(repository.leftOut(), QList<qint64> {unreadable});
        // Counts the rows covered so far. Each period must begin where the one before ended, so
        // the periods cover the list without gap or overlap.
        int next = 0;
        for (const CashBillPeriod &period : repository.periods()) {
            ASSERT_EQ(period.first, next);
            // Finds the expected header by stepping over combined parts. With a period of five
            // rows from 10 on, parts at 10 and 11 and the head at 12, it stops at 12. The bound
            // keeps it inside the period: if all rows were parts, the last one would be taken.
            int header = period.first;
            while (header + 1 < period.first + period.count && whole.bills.at(header).combine
                   && !whole.bills.at(header).combine->contains(QLatin1Char(',')))
                ++header;
            EXPECT_EQ(period.header, header) << period.key.toStdString();
            EXPECT_EQ(repository.standIn(period.header).rid, whole.bills.at(header).rid);
            EXPECT_EQ(repository.standIn(period.header).balance, whole.balances.at(header));
            next += period.count;
        }
        EXPECT_EQ(next, repository.rowCount());
        // The list runs from new to old, so the last period is the oldest. Asking for a row in its
        // middle first shows that its balance does not depend on the newer rows having been read.
        const CashBillPeriod &oldest = repository.periods().back();
        const int middle = oldest.first + oldest.count / 2;
        EXPECT_EQ(repository.row(middle).rid, whole.bills.at(middle).rid);
        EXPECT_EQ(repository.row(middle).balance, whole.balances.at(middle));

        // Scrolled to the end.
        ASSERT_EQ(rids(repository), idsOf(whole.bills, &BillBean::rid));
        // Exact equality again, over all rows: the balances from paged reading must match the sums
        // made in memory to the last bit.
        EXPECT_EQ(balances(repository), whole.balances);
        // Each row's bill, read a page at a time, is the bill read whole.
        for (int i = 0; i < repository.rowCount(); i += 1 + pick(3)) {
            // A copy, since loading the linked records and setting the balance would otherwise
            // change the history used by later checks. The steps of one to three rows sample the
            // list instead of testing each row.
            BillBean expected = whole.bills.at(i);
            BillLoadOptions options;
            options.inCash = true;
            expected.loadAll(options);
            // Set by hand, as the balance comes from the running sum and not from the loaded
            // records.
            expected.balance = whole.balances.at(i);
            const BillBean shown = repository.billAt(i);
            ASSERT_TRUE(BillListModel::sameRow(shown, expected)) << "row " << i;
            // The way back from a shown bill to its index must return the same row, even among
            // bills of equal time.
            ASSERT_EQ(repository.indexOf(shown), i);
        }
        // The periods cut the list where its period keys change.
        for (const CashBillPeriod &period : repository.periods()) {
            // Together with the tiling checked above, this shows that no bill has been put into a
            // neighbouring period.
            for (int i = period.first; i < period.first + period.count; ++i)
                ASSERT_EQ(repository.periodKey(whole.bills.at(i)), period.key);
        }
    }
}

} // namespace
