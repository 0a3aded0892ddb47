/*
 * Checks what CashManager answers about currencies, accounts, loans, fixed deposits and account
 * groups, and when those answers change. The two database fixtures store their data first and then
 * ask the manager: one caches a currency list in the key-value store, the other inserts rows
 * before calling init(). After a later write, tests run the event loop until the new state shows,
 * because changes arrive through streams. The last two tests use no fixture and work on the bare
 * singletons, so state held by CashManager and BookManager matters to them.
 */
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/change_stream.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/custom_currency_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"

#include "common/errors.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Supplies a cached rate list for base CNY with USD at 0.14 and HKD at 1.08. A rate is the amount
// of that currency per one unit of the base. No other base has a list here.
class CashManagerCurrencyTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The key-value store must be ready before the test looks up currencies, so this is
        // awaited rather than left running.
        awaitTask(KVManager::instance().init());
        CurrencyBean base = makeCurrency(QStringLiteral("CNY"), 1.0);
        base.rates = {makeCurrency(QStringLiteral("USD"), 0.14), makeCurrency(QStringLiteral("HKD"), 1.08)};
        // The key ends in the base currency's code, and the rates sit inside the base currency's
        // own JSON. Changing either makes the lookups below find nothing.
        KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), base.toJson());
    }

    void TearDown() override
    {
        // The bill environment is one shared object. Without this reset, a test that turns
        // currencies on would change how later tests compute bill amounts.
        BillAmountEnvironment::current() = BillAmountEnvironment();
        ManagerDatabaseTest::TearDown();
    }
};

// Walks through the sources a currency can come from: the cached list, a custom rate laid over it,
// and a currency the user defined. The order matters, as the custom rate has to be removed again
// before 1.08 can come back.
TEST_F(CashManagerCurrencyTest, CachedListCustomCurrenciesAndRates)
{
    CashManager &manager = CashManager::instance();
    struct Case
    {
        const char *code;
        const char *base;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"USD", "CNY", 0.14},         {"CNY", "CNY", 1.0},
        {"usd", "CNY", std::nullopt}, // codes compare exactly
        {"EUR", "CNY", std::nullopt}, {"USD", "JPY", std::nullopt}, // no cached list of JPY
    };
    for (const Case &c : cases) {
        const std::optional<CurrencyBean> found
            = manager.currencyOf(QString::fromLatin1(c.code), QString::fromLatin1(c.base));
        // Comparing presence with ASSERT first makes the dereference of c.rate below valid, since
        // a found currency then implies an expected rate.
        ASSERT_EQ(found.has_value(), c.rate.has_value()) << c.code << " in " << c.base;
        if (found) {
            EXPECT_DOUBLE_EQ(found->rate, *c.rate) << c.code;
        }
    }

    // A custom rate replaces the listed one for that answer only.
    CustomCurrencyManager &custom = CustomCurrencyManager::instance();
    custom.setCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("HKD"), 1.2);
    // setCustomExchangerate is not awaited, so the test polls until the custom rate is visible.
    // Asking for the currency straight away could still give the listed 1.08.
    ASSERT_TRUE(
        processEventsUntil([&] { return custom.hasCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("HKD")); }));
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("HKD"), QStringLiteral("CNY"))->rate, 1.2);
    awaitTask(custom.removeCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("HKD")));
    ASSERT_TRUE(processEventsUntil(
        [&] { return !custom.hasCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("HKD")); }));
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("HKD"), QStringLiteral("CNY"))->rate, 1.08);

    // The user's own currency wins over the cached list.
    CurrencyBean gold = makeCurrency(QStringLiteral("GOLD"), 0.002);
    // GOLD is missing from the cached list, so the 0.002 found below can only come from the custom
    // currencies.
    awaitTask(custom.upsertCustomCurrency(gold));
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("GOLD"), QStringLiteral("CNY"))->rate, 0.002);
}

TEST_F(CashManagerCurrencyTest, BillsConvertWithTheCachedRatesAndSurviveABrokenCache)
{
    BillAmountEnvironment::current().currencyEnable = true;
    BillBean bill;
    bill.currencyCode = QStringLiteral("HKD");
    bill.currencyAmount = 108.0;
    // Divides by the cached rate: 108 HKD at 1.08 HKD per CNY gives 100 CNY. The flag set above
    // has to be on before this call.
    bill.calculateBaseAmount();
    ASSERT_TRUE(bill.amount);
    EXPECT_NEAR(*bill.amount, 100.0, 1e-9);

    // This constructor does not parse its argument. It stores the text as a JSON string, so the
    // cache now holds a string where a currency object is expected.
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), nlohmann::ordered_json("{not json"));
    EXPECT_FALSE(CashManager::instance().currencyOf(QStringLiteral("HKD"), QStringLiteral("CNY")));
    BillBean unknown;
    unknown.currencyCode = QStringLiteral("HKD");
    unknown.currencyAmount = 108.0;
    unknown.calculateBaseAmount();
    // With no rate to be found, the base amount falls back to the currency amount unchanged, so
    // 108 HKD stays 108 instead of being left unset.
    EXPECT_EQ(unknown.amount, 108.0);
}

class CashManagerListsTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // Cards 4 and 2 share sort 1 and are inserted with the higher cid first, so a list in
        // insertion order would fail the order check. Account 9 has sort 0 and must come first.
        sql().execute(
            QStringLiteral("INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon, sort, bid, sCid) "
                           "VALUES (4, 'card', 0, 0, 1, 1, 1, NULL, NULL), "
                           "(2, 'wallet', 0, 5, 0, 1, 1, 1, NULL), (9, 'shared', 0, 0, 0, 1, 0, NULL, 'sc9')"));
        sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date, bid) VALUES "
                                     "(1, '3', 1, 100, 1, 1000, NULL), (2, '3', 2, 50, 1, 3000, 2)"));
        // Stored with sort 2 before sort 1, so the deposit list has to sort the rows itself. The
        // row without a type must not show up in it.
        deposit(1, 2);
        deposit(std::nullopt, 0); // a periodic bill, not a deposit
        deposit(1, 1);
        // Called after the rows exist, so the first lists already hold them. Draining events lets
        // pending stream deliveries finish before a test reads anything.
        awaitTask(CashManager::instance().init());
        drainEvents();
    }

    // Stores one recycle_bill row and returns it with its new rbid. A type of nullopt makes the
    // row something other than a fixed deposit.
    static RecycleBillBean deposit(std::optional<qint64> type, qint64 sort)
    {
        RecycleBillBean row;
        row.type = type;
        row.sort = sort;
        row.date = {RecycleUnit::month, {1}};
        row.rbid = DB::instance().database().dao<RecycleBillDao>().insertFn(row);
        return row;
    }
};

// Accounts are ordered by sort and then cid, loans by date with the newest first, deposits by
// sort. After the initial check, the test writes to each table and expects the lists to follow.
TEST_F(CashManagerListsTest, ListsFollowTheirTablesInTheirOrder)
{
    CashManager &manager = CashManager::instance();
    EXPECT_EQ(idsOf(manager.cashes(), &CashBean::cid), (QList<qint64> {9, 2, 4}));
    EXPECT_EQ(idsOf(manager.loans(), &LoanBean::lid), (QList<qint64> {2, 1}));
    ASSERT_EQ(manager.fixedDeposits().size(), 2);
    EXPECT_EQ(manager.fixedDeposits().at(0).sort, 1);
    EXPECT_EQ(manager.fixedDeposits().at(1).sort, 2);
    // The new database already contains some groups, so their number is read from the table
    // instead of being fixed here.
    const qsizetype seededGroups = integers(QStringLiteral("SELECT count(*) FROM cash_group")).first();
    EXPECT_EQ(manager.cashGroups().size(), seededGroups);

    int notified = 0;
    QObject context;
    manager.observableCashes().listen(&context, [&](const QList<CashBean> &) { ++notified; });
    CashBean added = DictionaryBuilders::makeCash(0);
    // Without a cid the database assigns one, and insertCash returns it. Sort 5 is above the
    // existing 0 and 1, which puts the new account last.
    added.cid.reset();
    added.name = QStringLiteral("new");
    added.sort = 5;
    const qint64 cid = DB::instance().database().dao<CashDao>().insertCash(added);
    ASSERT_TRUE(processEventsUntil([&] { return manager.cashOfOrNull(cid).has_value(); }));
    // Only a lower bound is checked, because one insert may lead to more than one notification.
    EXPECT_GE(notified, 1);
    EXPECT_EQ(manager.cashes().last().cid, cid);

    sql().execute(QStringLiteral("INSERT INTO cash_group (name, sort) VALUES ('extra', 99)"));
    sql().execute(QStringLiteral("UPDATE loan SET date = 5000 WHERE lid = 1"));
    sql().execute(QStringLiteral("DELETE FROM recycle_bill WHERE sort = 1"));
    // The raw SQL above is followed by announcing each changed table by hand, which is what tells
    // the streams to read again.
    for (const char *table : {"cash_group", "loan", "recycle_bill"})
        DB::instance().streamController().announce(QString::fromLatin1(table));
    // Waits on the deposit list, whose table is announced last. The group and loan lists are
    // expected to be current by then.
    ASSERT_TRUE(processEventsUntil([&] { return manager.fixedDeposits().size() == 1; }));
    EXPECT_EQ(manager.cashGroups().size(), seededGroups + 1);
    EXPECT_EQ(manager.cashGroups().last().name, QStringLiteral("extra"));
    // Loan 1 moved from date 1000 to 5000, past loan 2 at 3000, so the two change places.
    EXPECT_EQ(idsOf(manager.loans(), &LoanBean::lid), (QList<qint64> {1, 2}));
}

// Covers what lookups give for known, unknown and null ids. cashOf always yields an account, using
// the fallback or a placeholder, while the other lookups return an empty optional.
TEST_F(CashManagerListsTest, LookupsAnswerFromTheLists)
{
    CashManager &manager = CashManager::instance();
    EXPECT_EQ(manager.cashOf(2).name, QStringLiteral("wallet"));
    CashBean fallback;
    fallback.name = QStringLiteral("fallback");
    EXPECT_EQ(manager.cashOf(77, fallback).name, QStringLiteral("fallback"));
    EXPECT_EQ(manager.cashOf(2, fallback).name, QStringLiteral("wallet"));

    // The placeholder has no cid, so a caller can tell it from a stored account.
    const CashBean placeholder = manager.cashOf(77);
    EXPECT_EQ(placeholder.name, QStringLiteral("?"));
    EXPECT_FALSE(placeholder.cid);
    EXPECT_EQ(placeholder.ctid, 1);
    EXPECT_EQ(placeholder.amount, 0.0);
    EXPECT_FALSE(placeholder.isCredit);
    EXPECT_TRUE(placeholder.reckon);
    EXPECT_EQ(placeholder.excludeBudget, false);
    EXPECT_FALSE(placeholder.bid || placeholder.sort || placeholder.currency || placeholder.state);

    EXPECT_EQ(manager.cashOfOrNull(std::nullopt), std::nullopt);
    EXPECT_EQ(manager.cashOfOrNull(4)->name, QStringLiteral("card"));
    EXPECT_EQ(manager.cashOfSCid(QStringLiteral("sc9"))->cid, 9);
    EXPECT_EQ(manager.cashOfSCid(QStringLiteral("sc1")), std::nullopt);
    EXPECT_EQ(manager.loanOf(2)->amount, 50.0);
    EXPECT_EQ(manager.loanOf(3), std::nullopt);
    const qint64 rbid = *manager.fixedDeposits().first().rbid;
    EXPECT_EQ(manager.fixedDepositOf(rbid)->sort, 1);
    EXPECT_EQ(manager.fixedDepositOf(rbid + 100), std::nullopt);

    // Unlike the lookups above, this is a live stream. It has a value at once and delivers the
    // loan again after the DAO changes its amount from 100 to 120.
    Emissions<std::optional<LoanBean>> loan(manager.findLoanWithLid(1));
    ASSERT_TRUE(loan.latest());
    LoanBean changed = *loan.latest();
    changed.amount = 120.0;
    DB::instance().database().dao<LoanDao>().updatesFn({changed});
    ASSERT_TRUE(processEventsUntil([&] { return loan.latest() && loan.latest()->amount == 120.0; }));
    Emissions<std::optional<LoanBean>> missing(manager.findLoanWithLid(42));
    EXPECT_FALSE(missing.latest());
}

// Reading before init() is allowed and finds nothing, while calls that need the database throw
// StateError. The manager is a singleton, so this also relies on earlier tests in the same process
// leaving its lists empty.
TEST(CashManagerBeforeInit, ListsAreEmptyAndLookupsFindNothing)
{
    CashManager &manager = CashManager::instance();
    EXPECT_TRUE(manager.cashes().isEmpty() && manager.loans().isEmpty() && manager.fixedDeposits().isEmpty()
                && manager.cashGroups().isEmpty());
    EXPECT_EQ(manager.cashOf(1).name, QStringLiteral("?"));
    EXPECT_EQ(manager.cashOfOrNull(1), std::nullopt);
    EXPECT_EQ(manager.loanOf(1), std::nullopt);
    EXPECT_EQ(manager.fixedDepositOf(1), std::nullopt);
    // init() returns a task, so its error is awaited here. findLoanWithLid below throws from the
    // call itself.
    EXPECT_THROW(awaitTask(manager.init()), StateError);
    EXPECT_THROW(manager.findLoanWithLid(1), StateError);
}

// Accounts or loans count as spread when there are at least two local books and the local entries
// differ in bid. Having no bid is a value of its own: bids {1, none} are spread, {2, 2} and {none,
// none} are not.
TEST(CashManagerMultiBook, LocalAccountsAndLoansSpreadOverBooks)
{
    using DictionaryBuilders::makeBook;
    using DictionaryBuilders::makeCash;
    const auto loanIn = [](std::optional<qint64> bid) {
        LoanBean loan;
        loan.bid = bid;
        return loan;
    };
    // Setting sBid marks the account as shared, which takes it out of the local count. In the last
    // case only the account in book 1 remains, so nothing is spread.
    const auto shared = [](qint64 cid, std::optional<qint64> bid) {
        CashBean cash = makeCash(cid, bid);
        cash.sBid = QStringLiteral("s");
        return cash;
    };
    const struct
    {
        const char *name;
        QList<BillBookBean> books;
        QList<CashBean> cashes;
        QList<LoanBean> loans;
        bool localMultiAssets;
        bool multiLoan;
    } cases[] = {
        {"one local book",
         {makeBook(1), makeBook(2, QStringLiteral("s"))},
         {makeCash(1, 1), makeCash(2)},
         {loanIn(1), loanIn(std::nullopt)},
         false,
         false},
        {"two books, nothing bound",
         {makeBook(1), makeBook(2)},
         {makeCash(1), makeCash(2)},
         {loanIn(std::nullopt)},
         false,
         false},
        {"two books, bound and unbound",
         {makeBook(1), makeBook(2)},
         {makeCash(1, 1), makeCash(2)},
         {loanIn(1), loanIn(std::nullopt)},
         true,
         true},
        {"two books, all in one",
         {makeBook(1), makeBook(2)},
         {makeCash(1, 2), makeCash(2, 2)},
         {loanIn(2), loanIn(2)},
         false,
         false},
        {"shared accounts do not count",
         {makeBook(1), makeBook(2)},
         {makeCash(1, 1), shared(2, std::nullopt)},
         {},
         false,
         false},
    };
    CashManager &manager = CashManager::instance();
    for (const auto &c : cases) {
        BookManager::instance().setBookListForTest(c.books);
        manager.setCashes(c.cashes);
        manager.setLoans(c.loans);
        EXPECT_EQ(manager.isLocalMultiAssets(), c.localMultiAssets) << c.name;
        EXPECT_EQ(manager.isMultiLoan(), c.multiLoan) << c.name;
    }
    // Unbound accounts over two local books: multi only with a shared book.
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
    manager.setCashes({makeCash(1), makeCash(2)});
    EXPECT_FALSE(manager.isMultiAssets());
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2), makeBook(3, QStringLiteral("s"))});
    // Only the book list changed since the previous check. The accounts were not set again, so the
    // answer depends on the books as well as the accounts.
    EXPECT_TRUE(manager.isMultiAssets());
}

} // namespace
