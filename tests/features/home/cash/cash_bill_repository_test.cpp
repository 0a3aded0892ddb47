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

QDateTime cashListAt(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, 0));
}

struct CashListDelivered
{
};

class CashBillRepositoryTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
    }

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
        Emissions<QList<SQLNewAssetsAnalyseBean>> periods(
            CashManager::instance().newAssetsAnalyse(*cash.cid, GroupUnit::month));
        const ZyLine line = ZyLine::fromSQLNewAssets(cash.name, periods.latest(), GroupUnit::month, std::nullopt,
                                                     CashBillRepository::startBalance(cash));
        return line.spots.isEmpty() ? CashBillRepository::startBalance(cash) : line.spots.last().value;
    }

    static void deliverEvents()
    {
        QObject context;
        bool arrived = false;
        AppEventBus::instance().listen<CashListDelivered>(&context,
                                                          [&arrived](const CashListDelivered &) { arrived = true; });
        AppEventBus::instance().post(CashListDelivered {});
        ASSERT_TRUE(processEventsUntil([&arrived] { return arrived; }));
        // The lists' handlers hand their lock on through zero timers.
        runUntilQuiet();
    }

    static QList<qint64> rids(const CashBillRepository &repository)
    {
        QList<qint64> values;
        for (const CashBillRow &row : repository.rows())
            values.append(row.rid);
        return values;
    }
    static QList<double> balances(const CashBillRepository &repository)
    {
        QList<double> values;
        for (const CashBillRow &row : repository.rows())
            values.append(row.balance);
        return values;
    }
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
    struct Case
    {
        const char *what;
        BillRow row;
        bool listed;
        double effect;
    };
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
    QHash<qint64, const Case *> byRid;
    for (const Case &c : cases)
        byRid.insert(insertBillRow(c.row), &c);

    CashBillRepository repository(cashOf(a, 1000), {}, 1);
    repository.init();
    awaitTask(repository.reload());
    const QList<BillBean> bills = awaitTask(repository.query(std::nullopt, 0));

    QList<qint64> expectedRids;
    for (auto it = byRid.cbegin(); it != byRid.cend(); ++it)
        if (it.value()->listed)
            expectedRids.append(it.key());
    // Newest money time first, equal times by the higher id.
    std::sort(expectedRids.begin(), expectedRids.end(), [&](qint64 x, qint64 y) {
        const auto time = [&](qint64 rid) {
            const BillRow &row = byRid.value(rid)->row;
            return (row.payState == 2 ? *row.bnplPaidTime : *row.billTime).toMSecsSinceEpoch();
        };
        return time(x) != time(y) ? time(x) > time(y) : x > y;
    });
    ASSERT_EQ(rids(repository), expectedRids);

    double running = 1000;
    for (qsizetype i = bills.size() - 1; i >= 0; --i) {
        const Case &c = *byRid.value(*bills.at(i).rid);
        running += c.effect;
        EXPECT_NEAR(bills.at(i).balance, std::round(running * 1000) / 1000, 1e-9) << c.what;
    }
    EXPECT_DOUBLE_EQ(bills.first().balance, 916.654);

    // The header, the newest balance and the trend's last point agree.
    EXPECT_NEAR(headerBalance(a), bills.first().balance, 0.0005);
    EXPECT_NEAR(lastTrendPoint(cashOf(a, 1000)), headerBalance(a), 1e-9);

    const SQLIncomeBean march = repository.monthIncome(QStringLiteral("2024-03"));
    EXPECT_NEAR(march.income, 50 + 7 + 20, 1e-9);
    EXPECT_NEAR(march.payout, 12.3456 + 90 + 3 + 25, 1e-9);
    const SQLIncomeBean april = repository.monthIncome(QStringLiteral("2024-04"));
    EXPECT_NEAR(april.payout, 30, 1e-9);
    EXPECT_NEAR(april.income, 0, 1e-9);
    const SQLIncomeBean day = repository.dayIncome(QStringLiteral("2024-03-10"));
    EXPECT_NEAR(day.income, 7, 1e-9);
    EXPECT_NEAR(day.payout, 3, 1e-9);
    // A listed bill that moves nothing still opens its period.
    EXPECT_TRUE(repository.dayIncomes().contains(QStringLiteral("2024-03-21")));
    EXPECT_EQ(repository.dayIncome(QStringLiteral("2024-03-21")).payout, 0);
}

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
    EXPECT_DOUBLE_EQ(repository.rows().front().balance, -300);
    EXPECT_NEAR(headerBalance(card), -300, 1e-9);
    EXPECT_NEAR(lastTrendPoint(cash), -300, 1e-9);
}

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
    EXPECT_EQ(repository.periodKey(BillBean {}), QDateTime::fromMSecsSinceEpoch(0).toString(QStringLiteral("yyyy-MM")));
}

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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.startDay);
        const qint64 a = account(200, c.isCredit, c.limit);
        const qint64 b = account(50);
        const CashBean cash = cashOf(a, 200, c.isCredit, c.limit);
        CashBillRepository live(cash, {}, c.startDay);
        live.init();
        awaitTask(live.reload());

        std::mt19937 random(4811);
        const auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        QList<qint64> stored;
        const auto randomRow = [&]() {
            BillRow row;
            row.income = QList<qint64> {1, 2, 2, 3, 4, 5}.at(pick(6));
            row.tid = row.income == 4 ? QList<qint64> {501, 502, 503}.at(pick(3)) : (row.income == 5 ? 498 : 1);
            row.cid = pick(3) == 0 ? b : a;
            if (row.income == 3)
                row.toCid = row.cid == a ? b : a;
            row.amount = 1 + pick(5000) / 100.0;
            // Several bills share a time now and then.
            row.billTime = cashListAt(1 + pick(4), 1 + pick(5), 8);
            if (pick(5) == 0) {
                row.payState = 2;
                row.bnplPaidTime = row.billTime->addDays(20);
            }
            return row;
        };

        for (int step = 0; step < 60; ++step) {
            const int action = stored.isEmpty() ? 0 : pick(4);
            if (action == 0) {
                const qint64 rid = insertBillRow(randomRow());
                stored.append(rid);
                AppEventBus::instance().post(EventBill {BillChange::created, {rid}});
            } else if (action == 1 || action == 2) {
                // An edit, often moving the bill into or out of the account.
                const qint64 rid = stored.at(pick(int(stored.size())));
                const BillRow row = randomRow();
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
                AppEventBus::instance().post(
                    EventBill {action == 1 ? BillChange::updatedOne : BillChange::updatedMany, {rid}});
            } else {
                const qint64 rid = stored.takeAt(pick(int(stored.size())));
                sql().remove(QStringLiteral("bill_record"), QStringLiteral("rid=?"), {rid});
                AppEventBus::instance().post(EventBill {BillChange::deleted, {rid}});
            }
            DB::instance().streamController().announce(QStringLiteral("bill_record"));
            deliverEvents();

            CashBillRepository fresh(cash, {}, c.startDay);
            fresh.init();
            awaitTask(fresh.reload());
            ASSERT_EQ(rids(live), rids(fresh)) << "step " << step;
            ASSERT_EQ(balances(live), balances(fresh)) << "step " << step;
            ASSERT_EQ(periodsOf(live), periodsOf(fresh)) << "step " << step;
            ASSERT_EQ(live.monthIncomes(), fresh.monthIncomes()) << "step " << step;
            ASSERT_EQ(live.dayIncomes(), fresh.dayIncomes()) << "step " << step;
            const double header = headerBalance(a);
            const double newest
                = live.rows().empty() ? CashBillRepository::startBalance(cash) : live.rows().front().balance;
            ASSERT_NEAR(header, newest, 0.0005) << "step " << step;
            ASSERT_NEAR(lastTrendPoint(cash), header, 1e-6) << "step " << step;
        }
    }
}

// The list as the page computed it when it read the account's whole
// history: every bill read, sorted and summed in memory.
struct CashWholeHistory
{
    QList<BillBean> bills;
    QList<double> balances;
    QHash<QString, SQLIncomeBean> months;
    QHash<QString, SQLIncomeBean> days;
};

CashWholeHistory cashWholeHistory(const CashBean &cash, int startDay)
{
    const CashBillRepository rules(cash, {}, startDay);
    CashWholeHistory whole;
    whole.bills = BillController::instance().cashBills(*cash.cid);
    whole.bills.removeIf([&rules](const BillBean &bill) { return !rules.belongs(bill); });
    CashBillRepository::sortByCashTime(whole.bills);
    ExactSum running;
    running.add(CashBillRepository::startBalance(cash));
    QList<double> oldestFirst;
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
        oldestFirst.append(NumExtension::roundHalfAway(running.value(), 3));
        add(whole.months, rules.periodKey(bill), flow);
        add(whole.days, CashBillRepository::dayKey(bill), flow);
    }
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    whole.balances = oldestFirst;
    return whole;
}

TEST_F(CashBillRepositoryTest, EveryRowEqualsTheWholeHistoryReadAndSummedInMemory)
{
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
    const QList<Kind> kinds {{2, 1},   {1, 30},  {2, 505}, {1, 506}, {1, 507}, {3, 497}, {3, 497},
                             {4, 501}, {4, 502}, {4, 503}, {4, 508}, {4, 509}, {5, 498}, {5, 499}};
    for (int i = 0; i < 400; ++i) {
        const Kind kind = kinds.at(pick(int(kinds.size())));
        BillRow row;
        row.income = kind.income;
        row.tid = kind.tid;
        row.cid = pick(6) == 0 ? b : a;
        if (kind.income == 3) {
            row.toCid = row.cid == a ? b : a;
            if (pick(2) == 0)
                row.payAmount = 1 + pick(900) / 100.0;
            if (pick(2) == 0)
                row.currencyAmount = 1 + pick(900) / 10.0;
        }
        // Amounts of up to four decimals, whose balances round at the third.
        row.amount = 1 + pick(2000000) / 10000.0;
        if (kind.income != 3 && pick(8) == 0)
            row.payAmount = row.amount * 0.9;
        // Many bills share a second with another.
        row.billTime = QDateTime(QDate(2023, 11, 1).addDays(pick(150)), QTime(pick(3) * 8, pick(2) * 30, 15));
        if (pick(10) == 0) {
            row.payState = 2;
            row.bnplPaidTime = row.billTime->addDays(pick(40));
        } else if (pick(25) == 0) {
            // Pending onto itself: listed, counted for nothing.
            row.income = 3;
            row.tid = 497;
            row.cid = a;
            row.toCid = a;
            row.payState = 1;
        } else if (pick(25) == 0) {
            // A transfer onto itself is not listed.
            row.income = 3;
            row.cid = a;
            row.toCid = a;
        }
        insertBillRow(row);
    }
    // A bill whose money cannot be read, and one without a time.
    const qint64 unreadable
        = insertBillRow({.income = 2, .tid = 1, .cid = a, .amount = 8, .billTime = cashListAt(1, 9)});
    sql().execute(QStringLiteral("UPDATE bill_record SET amount = 'NaN' WHERE rid = ?1"), {unreadable});
    insertBillRow({.income = 2, .tid = 1, .cid = a, .amount = 3.5});

    const CashBean cash = cashOf(a, 1234.5);
    // Some readings are shared among connections of their own, as those of
    // an account with many bills are.
    struct PartedReading
    {
        explicit PartedReading(bool parted) { CashBillRepository::setPartedReadFrom(parted ? 1 : 0); }
        ~PartedReading() { CashBillRepository::setPartedReadFrom(0); }
    };
    const struct
    {
        int startDay;
        bool parted;
    } readings[] = {{1, false}, {1, true}, {5, false}, {32, true}, {105, false}};
    for (const auto &reading : readings) {
        const int startDay = reading.startDay;
        SCOPED_TRACE(testing::Message() << "start day " << startDay << (reading.parted ? ", in parts" : ""));
        const PartedReading parted(reading.parted);
        CashBillRepository repository(cash, {}, startDay);
        repository.init();
        awaitTask(repository.reload());
        const CashWholeHistory whole = cashWholeHistory(cash, startDay);
        ASSERT_GT(whole.bills.size(), 300);
        ASSERT_EQ(rids(repository), idsOf(whole.bills, &BillBean::rid));
        EXPECT_EQ(balances(repository), whole.balances);
        EXPECT_EQ(repository.monthIncomes(), whole.months);
        EXPECT_EQ(repository.dayIncomes(), whole.days);
        EXPECT_EQ(repository.leftOut(), QList<qint64> {unreadable});
        // Each row's bill, read a page at a time, is the bill read whole.
        for (int i = 0; i < repository.rowCount(); i += 1 + pick(3)) {
            BillBean expected = whole.bills.at(i);
            BillLoadOptions options;
            options.inCash = true;
            expected.loadAll(options);
            expected.balance = whole.balances.at(i);
            const BillBean shown = repository.billAt(i);
            ASSERT_TRUE(BillListModel::sameRow(shown, expected)) << "row " << i;
            ASSERT_EQ(repository.indexOf(shown), i);
        }
        // The periods cut the list where its period keys change.
        int next = 0;
        for (const CashBillPeriod &period : repository.periods()) {
            ASSERT_EQ(period.first, next);
            for (int i = period.first; i < period.first + period.count; ++i)
                ASSERT_EQ(repository.periodKey(whole.bills.at(i)), period.key);
            next += period.count;
        }
        EXPECT_EQ(next, repository.rowCount());
    }
}

// The parts of a shared reading are cut by what their rows cost to read, so
// they may be few or uneven: an account with fewer bills of its own than
// parts, and one whose bills lie together in one stretch of ids and spread
// among other bills after it, list the same rows as a reading alone.
TEST_F(CashBillRepositoryTest, AReadingInPartsListsWhatAReadingAloneDoes)
{
    const qint64 few = account(10);
    const qint64 lumped = account(20);
    const qint64 other = account(0);
    insertBillRow({.income = 2, .tid = 1, .cid = few, .amount = 1, .billTime = cashListAt(1, 2)});
    for (int i = 0; i < 40; ++i) {
        insertBillRow({.income = 2, .tid = 1, .cid = lumped, .amount = 1.0 + i, .billTime = cashListAt(1 + i % 12, 3)});
        insertBillRow(
            {.income = 3, .tid = 497, .cid = other, .toCid = few, .amount = 2, .billTime = cashListAt(2, 1 + i % 20)});
    }
    insertBillRow({.income = 1, .tid = 30, .cid = few, .amount = 5, .billTime = cashListAt(3, 4)});
    for (int i = 0; i < 60; ++i) {
        for (int n = 0; n < 5; ++n)
            insertBillRow({.income = 2, .tid = 1, .cid = other, .amount = 1, .billTime = cashListAt(4, 1 + n)});
        insertBillRow({.income = 1, .tid = 30, .cid = lumped, .amount = 3, .billTime = cashListAt(1 + i % 12, 5)});
    }
    for (const qint64 cid : {few, lumped}) {
        SCOPED_TRACE(cid);
        const CashBean cash = cashOf(cid, 10);
        CashBillRepository alone(cash, {}, 1);
        alone.init();
        awaitTask(alone.reload());
        CashBillRepository::setPartedReadFrom(1);
        CashBillRepository parted(cash, {}, 1);
        parted.init();
        awaitTask(parted.reload());
        CashBillRepository::setPartedReadFrom(0);
        ASSERT_GT(alone.rowCount(), 40);
        EXPECT_EQ(rids(parted), rids(alone));
        EXPECT_EQ(balances(parted), balances(alone));
    }
}

} // namespace
