// The live balance of one account or the net assets of all, and the
// per-period inflow and outflow of the account statistics page.
#include "core/managers/cash_manager.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_rows.h"
#include "support/manager_test_support.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The cases name just the columns they are about. An optional left unset is written as NULL, which
// is not the same as 0 or an empty text; both kinds occur below.
struct Account
{
    double amount = 0;
    bool isCredit = false;
    std::optional<double> creditLimit = std::nullopt;
    std::optional<QString> currency = std::nullopt;
    std::optional<qint64> state = std::nullopt;
    bool reckon = true;
};

// Ten in the morning is far from midnight, so a bill falls on the day, month and year it was
// given.
QDateTime at(int month, int day)
{
    return QDateTime(QDate(2024, month, day), QTime(10, 0));
}

class CashFlowTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
    }

    static qint64 account(const Account &a)
    {
        return sql().insert(QStringLiteral("cash"),
                            {
                                {QStringLiteral("name"), QStringLiteral("account")},
                                {QStringLiteral("ctid"), 0},
                                {QStringLiteral("amount"), a.amount},
                                {QStringLiteral("isCredit"), a.isCredit},
                                {QStringLiteral("creditLimit"), a.creditLimit},
                                {QStringLiteral("currency"), a.currency},
                                {QStringLiteral("state"), a.state},
                                {QStringLiteral("reckon"), a.reckon},
                            });
    }

    static qint64 bill(const BillRow &row) { return insertBillRow(row); }

    // A counted loan of 500. A bill is tied to it by carrying the returned id as text in extend3.
    static qint64 lentLoan()
    {
        return sql().insert(QStringLiteral("loan"),
                            {
                                {QStringLiteral("name"), QStringLiteral("3")},
                                {QStringLiteral("loanType"), 2},
                                {QStringLiteral("amount"), 500.0},
                                {QStringLiteral("reckon"), true},
                            });
    }

    // The rows are written straight by SQL, so a test that holds an open stream calls this
    // afterwards to make it work out a new value.
    static void billsChanged() { DB::instance().streamController().announce(QStringLiteral("bill_record")); }

    // Opens a stream, takes the value it emits at once and drops it, so every call reads the rows
    // as they are now. Exactly one emission is expected. A missing or null value becomes -1e9,
    // which no case expects, so it cannot pass for a balance of 0.
    static double balance(qint64 cid)
    {
        Emissions<std::optional<double>> stream(CashManager::instance().newAssetsStream(cid));
        EXPECT_EQ(stream.values.size(), 1);
        return stream.values.isEmpty() ? -1e9 : stream.latest().value_or(-1e9);
    }

    // Works like balance(): a new stream per call, with its first emission as the result.
    static QList<SQLNewAssetsAnalyseBean> flow(qint64 cid, GroupUnit unit)
    {
        Emissions<QList<SQLNewAssetsAnalyseBean>> stream(CashManager::instance().newAssetsAnalyse(cid, unit));
        EXPECT_EQ(stream.values.size(), 1);
        return stream.values.isEmpty() ? QList<SQLNewAssetsAnalyseBean>() : stream.latest();
    }

    CashManager &manager = CashManager::instance();
};

TEST_F(CashFlowTest, AnAccountsBalanceIsItsInitialAmountPlusItsBills)
{
    // The limit is taken off the amount of credit accounts alone: 5000 - 5000 = 0 on a card, while
    // the debit account with a limit of 300 keeps its 5000.
    const struct
    {
        const char *name;
        Account account;
        double balance;
    } bare[] = {
        {"no bills", {.amount = 100}, 100},
        {"credit limit taken off", {.amount = 5000, .isCredit = true, .creditLimit = 5000.0}, 0},
        {"credit limit null", {.amount = 5000, .isCredit = true}, 5000},
        {"credit limit 0", {.amount = 5000, .isCredit = true, .creditLimit = 0.0}, 5000},
        {"limit on a debit account", {.amount = 5000, .creditLimit = 300.0}, 5000},
    };
    for (const auto &c : bare)
        EXPECT_DOUBLE_EQ(balance(account(c.account)), c.balance) << c.name;

    // Money spent on a card reads as a negative balance: 5000 - 5000 - 300 = -300.
    const qint64 card = account({.amount = 5000, .isCredit = true, .creditLimit = 5000.0});
    bill({.income = 2, .tid = 1, .cid = card, .amount = 300});
    EXPECT_DOUBLE_EQ(balance(card), -300);

    const qint64 a = account({.amount = 1000});
    const qint64 b = account({});
    // The paid amount replaces the billed one where it is set, so an income of 100 paid as 90 adds
    // 90. A transfer coming in counts its credited amount, 9 and not 70. One from an account to
    // itself goes out and comes in with 80, which cancels.
    const struct
    {
        const char *name;
        BillRow bill;
        double effect;
    } terms[] = {
        {"income at its paid amount", {.income = 1, .tid = 1, .cid = a, .amount = 100, .payAmount = 90.0}, 90},
        {"expense", {.income = 2, .tid = 1, .cid = a, .amount = 40}, -40},
        {"borrowed", {.income = 4, .tid = 501, .cid = a, .amount = 200}, 200},
        {"lent", {.income = 4, .tid = 502, .cid = a, .amount = 50}, -50},
        {"collected", {.income = 4, .tid = 508, .cid = a, .amount = 20}, 20},
        {"repaid", {.income = 4, .tid = 509, .cid = a, .amount = 30}, -30},
        {"repayment settlement", {.income = 5, .tid = 498, .cid = a, .amount = 15}, 15},
        {"other settlement", {.income = 5, .tid = 499, .cid = a, .amount = 15}, 0},
        {"transfer out", {.income = 3, .tid = 497, .cid = a, .toCid = b, .amount = 60, .payAmount = 55.0}, -55},
        {"transfer in, credited amount",
         {.income = 3, .tid = 497, .cid = b, .toCid = a, .amount = 70, .currencyAmount = 9.0},
         9},
        {"transfer to itself", {.income = 3, .tid = 497, .cid = a, .toCid = a, .amount = 80}, 0},
    };
    // The bills pile up on one account, from 1000 over 1090 and 1050 to 1159 at the end. One wrong
    // term therefore fails the later rows as well, and the first name reported is the one to look
    // at.
    double expected = 1000;
    for (const auto &c : terms) {
        bill(c.bill);
        expected += c.effect;
        EXPECT_DOUBLE_EQ(balance(a), expected) << c.name;
    }
    // B is credited the full amount of a transfer without a credited amount.
    EXPECT_DOUBLE_EQ(balance(b), 60 - 70);
    // An id without an account gives a balance of 0 rather than a null, which balance() would turn
    // into -1e9.
    EXPECT_DOUBLE_EQ(balance(9999), 0);

    // It follows bill_record, not the account table.
    Emissions<std::optional<double>> live(manager.newAssetsStream(a));
    // The opening amount is changed behind the stream's back, and announcing the account table
    // brings no emission. The next bill makes the stream read both tables again, so the new amount
    // shows then: 1159 + 1 - 1000 = 160.
    sql().execute(QStringLiteral("UPDATE cash SET amount = 0 WHERE cid = ?1"), {a});
    DB::instance().streamController().announce(QStringLiteral("cash"));
    drainEvents();
    EXPECT_EQ(live.values.size(), 1);
    bill({.income = 1, .tid = 1, .cid = a, .amount = 1});
    billsChanged();
    ASSERT_TRUE(processEventsUntil([&] { return live.values.size() == 2; }));
    EXPECT_DOUBLE_EQ(*live.latest(), expected + 1 - 1000);
}

TEST_F(CashFlowTest, NetAssetsOfAllAccountsAreInTheBaseCurrencyWithLoans)
{
    CurrencyBean base(QStringLiteral("CNY"));
    CurrencyBean usd(QStringLiteral("USD"));
    // Rates are units of the currency per unit of the base, so amounts are divided by them: 50 USD
    // / 0.5 = 100 CNY.
    usd.rate = 0.5;
    CurrencyBean broken(QStringLiteral("BRK"));
    // A rate of 0 would mean dividing by zero, so an account in this currency has to be left out
    // of the sum.
    broken.rate = 0.0;
    base.rates = {usd, broken};
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), base.toJson());

    const qint64 a = account({.amount = 1100});
    account({.amount = 400, .currency = QStringLiteral("CNY")});
    const qint64 loan = lentLoan();
    // Lending takes 500 from the first account, 1100 - 500 = 600, and the open loan brings the 500
    // back as an asset. The total is 1500, the same as before the money was lent.
    bill({.income = 4, .tid = 502, .cid = a, .amount = 500, .extend3 = QString::number(loan)});
    EXPECT_DOUBLE_EQ(balance(0), 600 + 400 + 500);

    // Each case adds one more account to those before it, so the expected total grows along and
    // ends at 1875. An account counts if its state is 0 or NULL and reckon is set. A credit
    // account adds its amount less the limit, 1000 - 800 = 200.
    const struct
    {
        const char *name;
        Account account;
        double added;
    } cases[] = {
        {"archived", {.amount = 70, .state = 1}, 0},
        {"hidden", {.amount = 70, .state = 2}, 0},
        {"not counted", {.amount = 70, .state = 0, .reckon = false}, 0},
        {"visible with state 0", {.amount = 70, .state = 0}, 70},
        {"credit", {.amount = 1000, .isCredit = true, .creditLimit = 800.0}, 200},
        {"foreign, converted", {.amount = 50, .currency = QStringLiteral("USD")}, 100},
        {"no currency code", {.amount = 5, .currency = QString()}, 5},
        // Never added as if it were in the base currency.
        {"rate unknown", {.amount = 30, .currency = QStringLiteral("XYZ")}, 0},
        {"rate 0", {.amount = 30, .currency = QStringLiteral("BRK")}, 0},
    };
    double expected = 1500;
    for (const auto &c : cases) {
        account(c.account);
        expected += c.added;
        EXPECT_DOUBLE_EQ(balance(0), expected) << c.name;
    }
    // Leaving an account out makes the total smaller without any other sign, so the missing rate
    // has to be in the log.
    EXPECT_TRUE(loggedText().contains(QStringLiteral("no rate of XYZ against CNY")));

    // A failing loan query fails that emission only.
    Emissions<std::optional<double>> live(manager.newAssetsStream(0));
    int errors = 0;
    QObject context;
    // A second stream is listened to by hand because the test needs its error callback. The first
    // one, live, shows that a stream goes on after the failure.
    auto query = manager.newAssetsStream(0);
    query->listen(
        &context, [](const std::optional<double> &) {}, [&](const std::exception &) { ++errors; });
    // The first emissions have to be through before the table is renamed, so that the failure
    // counted is the one brought about by the announcement.
    drainEvents();
    sql().execute(QStringLiteral("ALTER TABLE loan RENAME TO loan_away"));
    billsChanged();
    ASSERT_TRUE(processEventsUntil([&] { return errors == 1; }));
    sql().execute(QStringLiteral("ALTER TABLE loan_away RENAME TO loan"));
    billsChanged();
    // The second value is the one after the table is back. The failed round in between added none.
    ASSERT_TRUE(processEventsUntil([&] { return live.values.size() == 2; }));
    EXPECT_DOUBLE_EQ(*live.latest(), expected);
}

// With the change stream closed there is not even the first value that an open one gives at once.
TEST_F(CashFlowTest, BothStreamsAreEmptyOnceTheChangeStreamClosed)
{
    account({.amount = 100});
    DB::instance().streamController().close();
    // The id 0 asks for all accounts and any positive id for a single one, so both kinds of query
    // are run.
    for (const qint64 cid : {0, 1}) {
        Emissions<std::optional<double>> balances(manager.newAssetsStream(cid));
        EXPECT_TRUE(balances.values.isEmpty()) << cid;
        Emissions<QList<SQLNewAssetsAnalyseBean>> periods(manager.newAssetsAnalyse(cid, GroupUnit::month));
        EXPECT_TRUE(periods.values.isEmpty()) << cid;
    }
}

TEST_F(CashFlowTest, AnAccountsFlowPerPeriod)
{
    const qint64 a = account({});
    const qint64 b = account({});
    EXPECT_TRUE(flow(a, GroupUnit::month).isEmpty());

    bill({.income = 2, .tid = 1, .cid = a, .amount = 30, .billTime = at(3, 5)});
    // Billed in March, paid in April: it counts in April.
    bill({.income = 2,
          .tid = 1,
          .cid = a,
          .amount = 40,
          .payAmount = 38.0,
          .billTime = at(3, 20),
          .payState = 2,
          .bnplPaidTime = at(4, 3)});
    // Pending pay-later: at its bill time.
    bill(
        {.income = 2, .tid = 1, .cid = a, .amount = 5, .billTime = at(3, 21), .payState = 1, .bnplPaidTime = at(4, 3)});
    bill({.income = 1, .tid = 1, .cid = a, .amount = 100, .billTime = at(4, 10)});
    bill({.income = 3, .tid = 497, .cid = a, .toCid = b, .amount = 25, .payAmount = 24.0, .billTime = at(4, 11)});
    bill({.income = 3, .tid = 497, .cid = b, .toCid = a, .amount = 60, .currencyAmount = 8.0, .billTime = at(5, 1)});
    // In a single account's flow borrowed and lent money counts, so May has 8 + 200 coming in and
    // 70 going out. The transfer of 9 to itself shows on neither side.
    bill({.income = 4, .tid = 501, .cid = a, .amount = 200, .billTime = at(5, 2)});
    bill({.income = 4, .tid = 502, .cid = a, .amount = 70, .billTime = at(5, 3)});
    bill({.income = 3, .tid = 497, .cid = a, .toCid = a, .amount = 9, .billTime = at(5, 4)});
    // A balance correction moves money in the flow as in the balance.
    bill({.income = 5, .tid = 498, .cid = a, .amount = 11, .billTime = at(6, 1)});
    bill({.income = 2, .tid = 1, .cid = b, .amount = 1000, .billTime = at(6, 2)});

    // Each row holds the period, the net amount, the income and the payout, with net = income -
    // payout. March pays out 30 + 5 = 35, and April 38 + 24 = 62, with the paid amounts in place
    // of the billed 40 and 25.
    const QList<SQLNewAssetsAnalyseBean> expected = {
        {QStringLiteral("2024-03"), -35, 0, 35},
        {QStringLiteral("2024-04"), 100 - 38 - 24, 100, 62},
        {QStringLiteral("2024-05"), 208 - 70, 208, 70},
        {QStringLiteral("2024-06"), 11, 11, 0},
    };
    EXPECT_EQ(flow(a, GroupUnit::month), expected);
    const QList<SQLNewAssetsAnalyseBean> years = flow(a, GroupUnit::year);
    ASSERT_EQ(years.size(), 1);
    EXPECT_EQ(years.first().date, QStringLiteral("2024"));
    // The year is the sum of its months: -35 + 38 + 138 + 11 = 152.
    EXPECT_DOUBLE_EQ(years.first().amount, -35 + 38 + 138 + 11);
    const QList<SQLNewAssetsAnalyseBean> days = flow(a, GroupUnit::day);
    ASSERT_FALSE(days.isEmpty());
    EXPECT_EQ(days.first().date, QStringLiteral("2024-03-05"));
    // March 20 is missing between these days, since the bill of that date counts on the day it was
    // paid, April 3.
    EXPECT_EQ(days.at(1).date, QStringLiteral("2024-03-21"));

    // The bill in July opens a period of its own, so the fifth row shows that the stream read the
    // bills again.
    Emissions<QList<SQLNewAssetsAnalyseBean>> live(manager.newAssetsAnalyse(a, GroupUnit::month));
    bill({.income = 1, .tid = 1, .cid = a, .amount = 1, .billTime = at(7, 1)});
    billsChanged();
    ASSERT_TRUE(processEventsUntil([&] { return live.values.size() == 2; }));
    EXPECT_EQ(live.latest().size(), 5);
}

// Each side of a transfer is judged by its own account, so one between a counted and an uncounted
// account shows up as income or as payout only. Between two counted accounts it shows as both.
TEST_F(CashFlowTest, AllAccountsFlowCountsVisibleCountedAccountsOnly)
{
    const qint64 a = account({});
    const qint64 b = account({});
    const qint64 uncounted = account({.reckon = false});
    const qint64 hidden = account({.state = 2});
    EXPECT_TRUE(flow(0, GroupUnit::month).isEmpty());

    bill({.income = 3, .tid = 497, .cid = a, .toCid = b, .amount = 50, .billTime = at(3, 1), .discount = 2.0});
    bill({.income = 3, .tid = 497, .cid = uncounted, .toCid = a, .amount = 30, .billTime = at(3, 2)});
    bill({.income = 3, .tid = 497, .cid = a, .toCid = hidden, .amount = 10, .billTime = at(3, 3)});
    // This income counts in full, while the 500 of the hidden account and the 900 without any
    // account are left out.
    bill({.income = 1, .tid = 1, .cid = a, .amount = 100, .billTime = at(3, 4)});
    bill({.income = 2, .tid = 1, .cid = hidden, .amount = 500, .billTime = at(3, 5)});
    bill({.income = 1, .tid = 1, .amount = 900, .billTime = at(3, 6)});
    // Only loan bills in April.
    bill({.income = 4, .tid = 501, .cid = a, .amount = 200, .billTime = at(4, 1)});
    bill({.income = 4, .tid = 502, .cid = b, .amount = 80, .billTime = at(4, 2)});

    // Loan bills add nothing to the flow of all accounts, unlike that of a single one. They still
    // bring up their period, so April is there as a row of zeros and is not skipped.
    const QList<SQLNewAssetsAnalyseBean> expected = {
        // Income: 52 (amount + discount) + 30 + 100; payout: 50 + 10.
        {QStringLiteral("2024-03"), 182 - 60, 182, 60},
        {QStringLiteral("2024-04"), 0, 0, 0},
    };
    EXPECT_EQ(flow(0, GroupUnit::month), expected);
    // A negative id stands for all accounts, just as 0 does.
    EXPECT_EQ(flow(-1, GroupUnit::month), expected);
}

TEST_F(CashFlowTest, FlowRowsReadMissingValuesAsEmptyOrZero)
{
    // The rows are made up in the query itself, which allows NULL in columns without having to
    // find bills that lead to it.
    const QList<SqlRow> rows = sql().rawQuery(
        QStringLiteral("SELECT NULL AS date, 5 AS income, NULL AS payout UNION ALL SELECT '2024-01', 2.5, 4"));
    ASSERT_EQ(rows.size(), 2);
    // The net amount is not a column but is worked out while reading: 5 - 0 = 5 with the NULL
    // payout read as 0, and 2.5 - 4 = -1.5 in the second row.
    EXPECT_EQ(SQLNewAssetsAnalyseBean::fromRow(rows.at(0)), (SQLNewAssetsAnalyseBean {QString(), 5, 5, 0}));
    EXPECT_EQ(SQLNewAssetsAnalyseBean::fromRow(rows.at(1)),
              (SQLNewAssetsAnalyseBean {QStringLiteral("2024-01"), -1.5, 2.5, 4}));
}

} // namespace
