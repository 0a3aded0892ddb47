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
#include "support/manager_test_support.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

struct Bill
{
    qint64 income;
    qint64 tid;
    std::optional<qint64> cid;
    std::optional<qint64> toCid = std::nullopt;
    double amount = 0;
    std::optional<double> payAmount = std::nullopt;
    std::optional<double> currencyAmount = std::nullopt;
    std::optional<QDateTime> billTime = std::nullopt;
    std::optional<QString> extend3 = std::nullopt;
    std::optional<double> discount = std::nullopt;
    std::optional<qint64> payState = std::nullopt;
    std::optional<QDateTime> bnplPaidTime = std::nullopt;
};

struct Account
{
    double amount = 0;
    bool isCredit = false;
    std::optional<double> creditLimit = std::nullopt;
    std::optional<QString> currency = std::nullopt;
    std::optional<qint64> state = std::nullopt;
    bool reckon = true;
};

QDateTime at(int month, int day)
{
    return QDateTime(QDate(2024, month, day), QTime(10, 0));
}

std::optional<qint64> millis(const std::optional<QDateTime> &time)
{
    return time ? std::optional<qint64>(time->toMSecsSinceEpoch()) : std::nullopt;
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

    static qint64 bill(const Bill &b)
    {
        return sql().insert(QStringLiteral("bill_record"),
                            {
                                {QStringLiteral("bid"), 1},
                                {QStringLiteral("income"), b.income},
                                {QStringLiteral("tid"), b.tid},
                                {QStringLiteral("cid"), b.cid},
                                {QStringLiteral("toCid"), b.toCid},
                                {QStringLiteral("amount"), b.amount},
                                {QStringLiteral("payAmount"), b.payAmount},
                                {QStringLiteral("currencyAmount"), b.currencyAmount},
                                {QStringLiteral("billTime"), millis(b.billTime.value_or(at(1, 15)))},
                                {QStringLiteral("extend3"), b.extend3},
                                {QStringLiteral("discount"), b.discount},
                                {QStringLiteral("payState"), b.payState},
                                {QStringLiteral("bnplPaidTime"), millis(b.bnplPaidTime)},
                            });
    }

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

    static void billsChanged() { DB::instance().streamController().announce(QStringLiteral("bill_record")); }

    static double balance(qint64 cid)
    {
        Emissions<std::optional<double>> stream(CashManager::instance().newAssetsStream(cid));
        EXPECT_EQ(stream.values.size(), 1);
        return stream.values.isEmpty() ? -1e9 : stream.latest().value_or(-1e9);
    }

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
    const struct
    {
        const char *name;
        Account account;
        double balance;
    } bare[] = {
        {"no bills", {100}, 100},
        {"credit limit taken off", {5000, true, 5000.0}, 0},
        {"credit limit null", {5000, true, std::nullopt}, 5000},
        {"credit limit 0", {5000, true, 0.0}, 5000},
        {"limit on a debit account", {5000, false, 300.0}, 5000},
    };
    for (const auto &c : bare)
        EXPECT_DOUBLE_EQ(balance(account(c.account)), c.balance) << c.name;

    const qint64 card = account({5000, true, 5000.0});
    bill({2, 1, card, std::nullopt, 300});
    EXPECT_DOUBLE_EQ(balance(card), -300);

    const qint64 a = account({1000});
    const qint64 b = account({0});
    const struct
    {
        const char *name;
        Bill bill;
        double effect;
    } terms[] = {
        {"income at its paid amount", {1, 1, a, std::nullopt, 100, 90.0}, 90},
        {"expense", {2, 1, a, std::nullopt, 40}, -40},
        {"borrowed", {4, 501, a, std::nullopt, 200}, 200},
        {"lent", {4, 502, a, std::nullopt, 50}, -50},
        {"collected", {4, 508, a, std::nullopt, 20}, 20},
        {"repaid", {4, 509, a, std::nullopt, 30}, -30},
        {"repayment settlement", {5, 498, a, std::nullopt, 15}, 15},
        {"other settlement", {5, 499, a, std::nullopt, 15}, 0},
        {"transfer out", {3, 497, a, b, 60, 55.0}, -55},
        {"transfer in, credited amount", {3, 497, b, a, 70, std::nullopt, 9.0}, 9},
        {"transfer to itself", {3, 497, a, a, 80}, 0},
    };
    double expected = 1000;
    for (const auto &c : terms) {
        bill(c.bill);
        expected += c.effect;
        EXPECT_DOUBLE_EQ(balance(a), expected) << c.name;
    }
    // B is credited the full amount of a transfer without a credited amount.
    EXPECT_DOUBLE_EQ(balance(b), 60 - 70);
    EXPECT_DOUBLE_EQ(balance(9999), 0);

    // It follows bill_record, not the account table.
    Emissions<std::optional<double>> live(manager.newAssetsStream(a));
    sql().execute(QStringLiteral("UPDATE cash SET amount = 0 WHERE cid = ?1"), {a});
    DB::instance().streamController().announce(QStringLiteral("cash"));
    drainEvents();
    EXPECT_EQ(live.values.size(), 1);
    bill({1, 1, a, std::nullopt, 1});
    billsChanged();
    ASSERT_TRUE(processEventsUntil([&] { return live.values.size() == 2; }));
    EXPECT_DOUBLE_EQ(*live.latest(), expected + 1 - 1000);
}

TEST_F(CashFlowTest, NetAssetsOfAllAccountsAreInTheBaseCurrencyWithLoans)
{
    CurrencyBean base(QStringLiteral("CNY"));
    CurrencyBean usd(QStringLiteral("USD"));
    usd.rate = 0.5;
    CurrencyBean broken(QStringLiteral("BRK"));
    broken.rate = 0.0;
    base.rates = {usd, broken};
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), base.toJson());

    const qint64 a = account({1100});
    account({400, false, std::nullopt, QStringLiteral("CNY")});
    const qint64 loan = lentLoan();
    bill({4, 502, a, std::nullopt, 500, std::nullopt, std::nullopt, std::nullopt, QString::number(loan)});
    EXPECT_DOUBLE_EQ(balance(0), 600 + 400 + 500);

    const struct
    {
        const char *name;
        Account account;
        double added;
    } cases[] = {
        {"archived", {70, false, std::nullopt, std::nullopt, 1}, 0},
        {"hidden", {70, false, std::nullopt, std::nullopt, 2}, 0},
        {"not counted", {70, false, std::nullopt, std::nullopt, 0, false}, 0},
        {"visible with state 0", {70, false, std::nullopt, std::nullopt, 0}, 70},
        {"credit", {1000, true, 800.0}, 200},
        {"foreign, converted", {50, false, std::nullopt, QStringLiteral("USD")}, 100},
        {"no currency code", {5, false, std::nullopt, QString()}, 5},
        // Never added as if it were in the base currency.
        {"rate unknown", {30, false, std::nullopt, QStringLiteral("XYZ")}, 0},
        {"rate 0", {30, false, std::nullopt, QStringLiteral("BRK")}, 0},
    };
    double expected = 1500;
    for (const auto &c : cases) {
        account(c.account);
        expected += c.added;
        EXPECT_DOUBLE_EQ(balance(0), expected) << c.name;
    }
    EXPECT_TRUE(loggedText().contains(QStringLiteral("no rate of XYZ against CNY")));

    // A failing loan query fails that emission only.
    Emissions<std::optional<double>> live(manager.newAssetsStream(0));
    int errors = 0;
    QObject context;
    auto query = manager.newAssetsStream(0);
    query->listen(
        &context, [](const std::optional<double> &) {}, [&](const std::exception &) { ++errors; });
    drainEvents();
    sql().execute(QStringLiteral("ALTER TABLE loan RENAME TO loan_away"));
    billsChanged();
    ASSERT_TRUE(processEventsUntil([&] { return errors == 1; }));
    sql().execute(QStringLiteral("ALTER TABLE loan_away RENAME TO loan"));
    billsChanged();
    ASSERT_TRUE(processEventsUntil([&] { return live.values.size() == 2; }));
    EXPECT_DOUBLE_EQ(*live.latest(), expected);
}

TEST_F(CashFlowTest, BothStreamsAreEmptyOnceTheChangeStreamClosed)
{
    account({100});
    DB::instance().streamController().close();
    for (const qint64 cid : {0, 1}) {
        Emissions<std::optional<double>> balances(manager.newAssetsStream(cid));
        EXPECT_TRUE(balances.values.isEmpty()) << cid;
        Emissions<QList<SQLNewAssetsAnalyseBean>> periods(manager.newAssetsAnalyse(cid, GroupUnit::month));
        EXPECT_TRUE(periods.values.isEmpty()) << cid;
    }
}

TEST_F(CashFlowTest, AnAccountsFlowPerPeriod)
{
    const qint64 a = account({0});
    const qint64 b = account({0});
    EXPECT_TRUE(flow(a, GroupUnit::month).isEmpty());

    bill({2, 1, a, std::nullopt, 30, std::nullopt, std::nullopt, at(3, 5)});
    // Billed in March, paid in April: it counts in April.
    bill({2, 1, a, std::nullopt, 40, 38.0, std::nullopt, at(3, 20), std::nullopt, std::nullopt, 2, at(4, 3)});
    // Pending pay-later: at its bill time.
    bill({2, 1, a, std::nullopt, 5, std::nullopt, std::nullopt, at(3, 21), std::nullopt, std::nullopt, 1, at(4, 3)});
    bill({1, 1, a, std::nullopt, 100, std::nullopt, std::nullopt, at(4, 10)});
    bill({3, 497, a, b, 25, 24.0, std::nullopt, at(4, 11)});
    bill({3, 497, b, a, 60, std::nullopt, 8.0, at(5, 1)});
    bill({4, 501, a, std::nullopt, 200, std::nullopt, std::nullopt, at(5, 2)});
    bill({4, 502, a, std::nullopt, 70, std::nullopt, std::nullopt, at(5, 3)});
    bill({3, 497, a, a, 9, std::nullopt, std::nullopt, at(5, 4)});
    // Settlements count in the balance, not in the flow.
    bill({5, 498, a, std::nullopt, 11, std::nullopt, std::nullopt, at(6, 1)});
    bill({2, 1, b, std::nullopt, 1000, std::nullopt, std::nullopt, at(6, 2)});

    const QList<SQLNewAssetsAnalyseBean> expected = {
        {QStringLiteral("2024-03"), -35, 0, 35},
        {QStringLiteral("2024-04"), 100 - 38 - 24, 100, 62},
        {QStringLiteral("2024-05"), 208 - 70, 208, 70},
        {QStringLiteral("2024-06"), 0, 0, 0},
    };
    EXPECT_EQ(flow(a, GroupUnit::month), expected);
    const QList<SQLNewAssetsAnalyseBean> years = flow(a, GroupUnit::year);
    ASSERT_EQ(years.size(), 1);
    EXPECT_EQ(years.first().date, QStringLiteral("2024"));
    EXPECT_DOUBLE_EQ(years.first().amount, -35 + 38 + 138);
    const QList<SQLNewAssetsAnalyseBean> days = flow(a, GroupUnit::day);
    ASSERT_FALSE(days.isEmpty());
    EXPECT_EQ(days.first().date, QStringLiteral("2024-03-05"));
    EXPECT_EQ(days.at(1).date, QStringLiteral("2024-03-21"));

    Emissions<QList<SQLNewAssetsAnalyseBean>> live(manager.newAssetsAnalyse(a, GroupUnit::month));
    bill({1, 1, a, std::nullopt, 1, std::nullopt, std::nullopt, at(7, 1)});
    billsChanged();
    ASSERT_TRUE(processEventsUntil([&] { return live.values.size() == 2; }));
    EXPECT_EQ(live.latest().size(), 5);
}

TEST_F(CashFlowTest, AllAccountsFlowCountsVisibleCountedAccountsOnly)
{
    const qint64 a = account({0});
    const qint64 b = account({0});
    const qint64 uncounted = account({0, false, std::nullopt, std::nullopt, std::nullopt, false});
    const qint64 hidden = account({0, false, std::nullopt, std::nullopt, 2});
    EXPECT_TRUE(flow(0, GroupUnit::month).isEmpty());

    bill({3, 497, a, b, 50, std::nullopt, std::nullopt, at(3, 1), std::nullopt, 2.0});
    bill({3, 497, uncounted, a, 30, std::nullopt, std::nullopt, at(3, 2)});
    bill({3, 497, a, hidden, 10, std::nullopt, std::nullopt, at(3, 3)});
    bill({1, 1, a, std::nullopt, 100, std::nullopt, std::nullopt, at(3, 4)});
    bill({2, 1, hidden, std::nullopt, 500, std::nullopt, std::nullopt, at(3, 5)});
    bill({1, 1, std::nullopt, std::nullopt, 900, std::nullopt, std::nullopt, at(3, 6)});
    // Only loan bills in April.
    bill({4, 501, a, std::nullopt, 200, std::nullopt, std::nullopt, at(4, 1)});
    bill({4, 502, b, std::nullopt, 80, std::nullopt, std::nullopt, at(4, 2)});

    const QList<SQLNewAssetsAnalyseBean> expected = {
        // Income: 52 (amount + discount) + 30 + 100; payout: 50 + 10.
        {QStringLiteral("2024-03"), 182 - 60, 182, 60},
        {QStringLiteral("2024-04"), 0, 0, 0},
    };
    EXPECT_EQ(flow(0, GroupUnit::month), expected);
    EXPECT_EQ(flow(-1, GroupUnit::month), expected);
}

TEST_F(CashFlowTest, FlowRowsReadMissingValuesAsEmptyOrZero)
{
    const QList<SqlRow> rows = sql().rawQuery(
        QStringLiteral("SELECT NULL AS date, 5 AS income, NULL AS payout UNION ALL SELECT '2024-01', 2.5, 4"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(SQLNewAssetsAnalyseBean::fromRow(rows.at(0)), (SQLNewAssetsAnalyseBean {QString(), 5, 5, 0}));
    EXPECT_EQ(SQLNewAssetsAnalyseBean::fromRow(rows.at(1)),
              (SQLNewAssetsAnalyseBean {QStringLiteral("2024-01"), -1.5, 2.5, 4}));
}

} // namespace
