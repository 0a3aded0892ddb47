/*
 * Runs the account totals of CashManager against a seeded database and checks balances, book
 * totals, deposits, gold, net assets and the fetched gold price. A typical test writes accounts,
 * bills and plans first, then calls startManager(), and compares the published statistics with
 * hand-worked sums or with a second calculation over the bill rows. Other tests change data after
 * the start and follow the chain from change event to delayed "loadCashs" timer to pass to
 * announcement. Manager, database, key-value store and timers are reached as shared instances, so
 * the order of seeding, starting, draining events and advancing timers decides what a test sees.
 */
#include "app/data_center.h"
#include "app/version_check.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/keyed_timers.h"
#include "core/beans/app_config.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/change_stream.h"
#include "core/db/daos/installment_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"

#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/fake_server.h"
#include "support/manual_timer_source.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The static helpers put rows in through a DAO or plain SQL and start no pass themselves, so a
// test must seed before startManager() or ask for a pass afterwards.
class CashBalancesTest : public CashPassTest
{
protected:
    // What the bills do to one account, worked out row by row: loans and
    // incomes add, expenses subtract, a settlement adds with type 498 only,
    // a transfer moves its paid amount out of its source and its credited
    // amount into its target.
    static double expectedBillTotal(qint64 cid)
    {
        double total = 0;
        // Reads the whole table and filters here rather than in SQL, so this calculation shares no
        // query with the code it checks. payState is not read: a pending bill counts like a paid
        // one.
        const QList<SqlRow> rows = sql().rawQuery(
            QStringLiteral("SELECT cid, toCid, income, tid, amount, payAmount, currencyAmount FROM bill_record"));
        for (const SqlRow &row : rows) {
            // An empty optional compares unequal to every number, so a bill whose cid and toCid
            // are both null matches no account and is skipped below.
            const bool source = row.optInteger(QStringLiteral("cid")) == cid;
            const bool target = row.optInteger(QStringLiteral("toCid")) == cid;
            if (!source && !target)
                continue;
            const double amount = row.optReal(QStringLiteral("amount")).value_or(0.0);
            // The paid amount wins over the nominal one where it is set: a bill of 80 with
            // payAmount 12 takes 12 from its account.
            const double paid = row.optReal(QStringLiteral("payAmount")).value_or(amount);
            const qint64 tid = row.optInteger(QStringLiteral("tid")).value_or(0);
            switch (row.integer(QStringLiteral("income"))) {
            case 1:
                total += paid;
                break;
            case 2:
                total -= paid;
                break;
            case 3:
                // A transfer with the same account on both sides enters neither branch and leaves
                // the total alone. With 10 sent and currencyAmount 7, the source loses 10 and the
                // target gains 7; without a currencyAmount the target gains the nominal amount.
                if (source && !target)
                    total -= paid;
                else if (target && !source)
                    total += row.optReal(QStringLiteral("currencyAmount")).value_or(amount);
                break;
            case 4:
                // The direction of a loan bill depends on its tid: 501 and 508 bring money in, 502
                // and 509 take it out. Any other tid, or a null one read as 0, adds nothing.
                if (tid == 501 || tid == 508)
                    total += paid;
                else if (tid == 502 || tid == 509)
                    total -= paid;
                break;
            case 5:
                if (tid == 498)
                    total += paid;
                break;
            }
        }
        return total;
    }

    static void addPlan(qint64 cid, double amount, double interest, double paid, qint64 reckonLimit, qint64 state = 0)
    {
        InstallmentBean plan;
        plan.cid = cid;
        plan.amount = amount;
        plan.interest = interest;
        plan.paidAmount = paid;
        // A fixed period count, as the tests vary only the amounts, reckonLimit and state.
        plan.periods = 12;
        plan.reckonLimit = reckonLimit;
        plan.state = state;
        DB::instance().database().dao<InstallmentDao>().insertFn(plan);
    }

    static RecycleBillBean addDeposit(qint64 cid, double amount, const QDateTime &end,
                                      const nlohmann::ordered_json &more = nlohmann::ordered_json::object(),
                                      qint64 state = 0)
    {
        RecycleBillBean deposit;
        deposit.type = 1;
        deposit.state = state;
        deposit.date = {RecycleUnit::month, {1}};
        deposit.endDate = end;
        nlohmann::ordered_json extra = {{"amount", amount}, {"cid", cid}};
        // Keys in `more` are merged last, so they can add to or replace amount and cid. The
        // default argument is an empty object because update() throws when it is given a JSON
        // null.
        extra.update(more);
        deposit.extra = QString::fromStdString(extra.dump());
        // The new row's id is kept in the returned bean, so a caller can refer to the stored
        // deposit.
        deposit.rbid = DB::instance().database().dao<RecycleBillDao>().insertFn(deposit);
        return deposit;
    }

    static void addGold(double quantity, std::optional<double> consumed, std::optional<qint64> bid)
    {
        // An empty `consumed` or `bid` is bound as SQL NULL, which lets tests tell "nothing
        // consumed" and "no book" apart from a zero.
        sql().execute(QStringLiteral("INSERT INTO assets (type, name, quantity, consumed, unitPrice, totalCost, bid, "
                                     "sort) VALUES (1, 'gold', ?1, ?2, 0, 0, ?3, 0)"),
                      {quantity, SqlValue(consumed), SqlValue(bid)});
    }

    static const CashBean &listed(qint64 cid)
    {
        for (const CashBean &cash : manager().cashes()) {
            if (cash.cid == cid)
                return cash;
        }
        // The function returns a reference, so the fallback has to outlive the call. ADD_FAILURE
        // is used since the ASSERT macros need a void function; the test is marked failed and goes
        // on with an empty bean.
        static const CashBean none;
        ADD_FAILURE() << "no account " << cid;
        return none;
    }

    static qsizetype occurrences(const QString &text, const QString &part) { return text.count(part); }
};

TEST_F(CashBalancesTest, EveryAccountKindAgainstItsBills)
{
    // Rates are units of the currency per unit of the base, so amounts are divided by them:
    // account 7 holds 710 plus an income of 71, and 781 / 7.1 gives 110.
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 7.1}});
    // For a credit account the limit is taken off the stored amount, so 5000 with a limit of 5000
    // starts at 0. A missing limit counts as 0, which leaves account 12 starting at 100.
    const auto credit = [](qint64 cid, double amount, std::optional<double> limit) {
        CashBean cash = account(cid, amount);
        cash.isCredit = true;
        cash.creditLimit = limit;
        return cash;
    };
    const auto inState = [](qint64 cid, double amount, qint64 state) {
        CashBean cash = account(cid, amount);
        cash.state = state;
        return cash;
    };
    const auto inCurrency = [](qint64 cid, double amount, const char *code) {
        CashBean cash = account(cid, amount);
        cash.currency = QString::fromLatin1(code);
        return cash;
    };
    // An account with reckon off keeps its own bill total and stays in the list, but adds nothing
    // to the sums.
    CashBean notCounted = account(10, 999);
    notCounted.reckon = false;
    const QList<CashBean> accounts {
        account(1, 100),
        credit(2, 5000, 5000),
        account(3, 0),
        account(4, 0),
        account(5, 0),
        account(6, 0.00000000001),
        inCurrency(7, 710, "USD"),
        inState(8, 50, 2),
        inState(9, 30, 1),
        notCounted,
        inCurrency(11, 40, "XYZ"),
        credit(12, 100, std::nullopt),
        inCurrency(13, 5, "XYZ"),
        inCurrency(14, 20, "CNY"),
    };
    for (const CashBean &cash : accounts)
        addAccount(cash);

    saveBill(bill(2, 2, 1, 300));
    saveBill(transfer(3, 4, 50));
    BillBean converted = transfer(3, 4, 10);
    converted.currencyAmount = 7;
    saveBill(converted);
    saveBill(transfer(3, 3, 20)); // to itself: no effect
    saveBill(bill(3, 2, 505, 2)); // the fee of a transfer
    saveBill(bill(5, 4, 501, 100));
    saveBill(bill(5, 4, 508, 30));
    saveBill(bill(5, 4, 502, 40));
    saveBill(bill(5, 4, 509, 10));
    saveBill(bill(5, 5, 498, 60));
    saveBill(bill(5, 5, 499, 70)); // another settlement counts nothing
    saveBill(bill(5, 1, 506, 15)); // a refund counts as the income it is
    BillBean pending = bill(5, 2, 1, 25);
    pending.payState = 1;
    saveBill(pending);
    BillBean paidInOwnCurrency = bill(5, 2, 1, 80);
    paidInOwnCurrency.payAmount = 12;
    saveBill(paidInOwnCurrency);
    saveBill(bill(7, 1, 1, 71));
    saveBill(bill(9, 2, 1, 5));
    saveBill(bill(10, 2, 1, 9));
    saveBill(bill(11, 1, 1, 4));
    saveBill(bill(std::nullopt, 2, 1, 1000)); // no account
    BillBean fromOutside = transfer(3, 4, 9);
    // With no source, the 9 still reaches account 4. The reverse case below takes 4 from account 3
    // and credits nobody.
    fromOutside.cid.reset();
    saveBill(fromOutside);
    BillBean toNowhere = transfer(3, 4, 4);
    toNowhere.toCid.reset();
    saveBill(toNowhere);
    BillBean targetedExpense = bill(5, 2, 1, 3); // an expense naming a target counts for it too
    targetedExpense.toCid = 12;
    saveBill(targetedExpense);
    addPlan(8, 1200, 120, 200, 0);
    addPlan(9, 600, 0, 100, 1);
    addPlan(7, 142, 0, 0, 0);
    addPlan(11, 500, 0, 0, 0);
    // This plan sits on account 2, whose expected lock limit is built from plans of state 0 only,
    // so it must come out as zero.
    addPlan(2, 900, 0, 0, 0, 1); // a finished plan holds nothing

    startManager();

    // Spot checks of the rules.
    EXPECT_DOUBLE_EQ(listed(1).balance(), 100);
    // The amount and the limit cancel out, leaving the expense: 5000 - 5000 - 300 = -300.
    EXPECT_DOUBLE_EQ(listed(2).balance(), -300);
    EXPECT_DOUBLE_EQ(listed(3).billTotal, -50 - 10 - 2 - 4);
    EXPECT_DOUBLE_EQ(listed(4).billTotal, 50 + 7 + 9);
    EXPECT_DOUBLE_EQ(listed(5).billTotal, 100 + 30 - 40 - 10 + 60 + 15 - 25 - 12 - 3);
    EXPECT_DOUBLE_EQ(listed(12).billTotal, -3);
    // The amount of 1e-11 lies under the 1e-10 threshold and is taken as exactly zero, hence the
    // exact comparison here.
    EXPECT_EQ(listed(6).balance(), 0.0);
    EXPECT_DOUBLE_EQ(listed(10).billTotal, -9);
    // Both a missing account id and an id without an account give 0 rather than an error, even
    // though a bill of 1000 without account is stored.
    EXPECT_DOUBLE_EQ(manager().billAmount(std::nullopt), 0.0);
    EXPECT_DOUBLE_EQ(manager().billAmount(404), 0.0);

    // Every total against the rows.
    const QList<InstallmentBean> plans = RecycleController::instance().installmentsOfState(0);
    const QMap<QString, double> rates {{QStringLiteral("CNY"), 1.0}, {QStringLiteral("USD"), 7.1}};
    double pos = 0;
    double neg = 0;
    double init = 0;
    double installments = 0;
    for (const CashBean &cash : accounts) {
        const CashBean &found = listed(*cash.cid);
        const double billTotal = expectedBillTotal(*cash.cid);
        EXPECT_NEAR(found.billTotal, billTotal, 1e-9) << *cash.cid;
        EXPECT_NEAR(manager().billAmount(cash.cid), billTotal, 1e-9) << *cash.cid;
        double held = 0;
        double debt = 0;
        for (const InstallmentBean &plan : plans) {
            if (plan.cid == cash.cid) {
                held += plan.lockLimit();
                debt += plan.negAmount();
            }
        }
        EXPECT_DOUBLE_EQ(found.lockLimit, held) << *cash.cid;
        const QString code = cash.currency.value_or(QStringLiteral("CNY"));
        // Skips account 10, which is not counted, and accounts 11 and 13, whose currency has no
        // rate. Their own bill totals and lock limits were already checked above.
        if (!cash.reckon || !rates.contains(code))
            continue;
        const double rate = rates.value(code);
        const double initial = cash.amount - (cash.isCredit ? cash.creditLimit.value_or(0) : 0);
        double balance = initial + billTotal;
        // Mirrors the rounding of tiny remainders to zero, which also decides the sign: such a
        // balance falls on the positive side, adding nothing.
        if (std::abs(balance) < 1e-10)
            balance = 0;
        // Must stay ahead of the state check: the plans of hidden and archived accounts, here 8
        // and 9, still count as debt, although their balances do not.
        installments += debt / rate;
        if (cash.state == 1 || cash.state == 2)
            continue;
        init += initial / rate;
        (balance >= 0 ? pos : neg) += std::abs(balance) / rate;
    }
    const CashStatistics &totals = manager().statistics().get();
    EXPECT_NEAR(totals.posAmount, pos, 1e-9);
    EXPECT_NEAR(totals.negAmount, neg, 1e-9);
    EXPECT_NEAR(totals.initAmount, init, 1e-9);
    EXPECT_NEAR(totals.installmentAmount, installments, 1e-9);
    // Account 2 stands at -300 and account 3 at -50 - 10 - 2 - 4 = -66. Debts are gathered as a
    // positive number.
    EXPECT_DOUBLE_EQ(totals.negAmount, 300 + 66); // the credit card and the transfers' source
    EXPECT_TRUE(totals.hasArchiveCash && totals.hasHideCash);
    // Only the archived account 9 and the hidden account 8 are missing. Uncounted accounts and
    // those in an unknown currency stay listed.
    EXPECT_EQ(idsOf(totals.cashs, &CashBean::cid), (QList<qint64> {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14}));

    // All accounts are in no book: book 0 holds the same totals.
    const CashStatistics &book = manager().bookStatistics().get().value(0);
    EXPECT_NEAR(book.posAmount, totals.posAmount, 1e-9);
    EXPECT_EQ(manager().bookStatistics().get().keys(), (QList<qint64> {0}));

    // An unknown currency's amounts stay out, named once in the log by each pass.
    EXPECT_DOUBLE_EQ(listed(11).billTotal, 4);
    // The log already holds the warning from the start pass, so only the text added after this
    // point is searched. Two accounts and a plan use XYZ, yet one line per pass is expected.
    const qsizetype before = loggedText().size();
    ASSERT_TRUE(runPass());
    EXPECT_EQ(occurrences(loggedText().mid(before), QStringLiteral("no exchange rate for XYZ")), 1);
}

TEST_F(CashBalancesTest, WithoutAccountsEveryTotalLandsInBookZero)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 0));
    // Deposits are judged against the current time, so the clock is pinned before anything is
    // computed.
    ScopedFixedClock clock(now);
    KeyValueStore::instance().write(QStringLiteral("kStorageGoldPrice"), 500.0);
    sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date, bid) VALUES "
                                 "(1, '7', 2, 1000, 1, 1000, 3), (2, '7', 2, 300, 0, 2000, 3)"));
    // Lent 1000 and got 400 back, which leaves 600 in loanOut. The second loan has reckon 0, so
    // its 300 is ignored.
    saveBill(loanBill(1, 502, 1000));
    saveBill(loanBill(1, 508, 400));
    saveBill(loanBill(2, 502, 300)); // its loan is not counted
    // Account 99 does not exist, and neither does any account of books 3, 7 and 8 used around
    // here. With no entry for those books, their amounts fall to book 0.
    addDeposit(99, 2000, now.addDays(10));
    addGold(3, 0.5, 7);
    BillBean later = bill(std::nullopt, 2, 1, 45);
    later.payState = 1;
    later.bid = 8;
    saveBill(later);
    // Pending bills count net of their refunds and with the parts of a
    // combined payment.
    BillBean refunded = bill(std::nullopt, 2, 1, 50);
    refunded.payState = 1;
    BillBean refund = bill(std::nullopt, 1, 506, 20);
    // Links the two bills through extend2, so the pending 50 counts net of its refund of 20, that
    // is 30.
    saveLinked(refunded, refund, &BillBean::extend2, &BillBean::extend2);
    BillBean head = bill(std::nullopt, 2, 1, 30);
    head.payState = 1;
    // The head carries 30 and its parts 20 and 10, so the combined payment counts as 60.
    saveCombined(head, {20, 10});
    BillBean reimbursable = bill(std::nullopt, 2, 1, 80);
    reimbursable.canReimbursement = 1;
    saveBill(reimbursable);

    startManager();

    const QMap<qint64, CashStatistics> &books = manager().bookStatistics().get();
    ASSERT_EQ(books.keys(), (QList<qint64> {0}));
    // The same expectations run twice, once on book 0 and once on the overall totals, as the two
    // must agree when there is only one book.
    for (const CashStatistics &totals : {books.value(0), manager().statistics().get()}) {
        EXPECT_TRUE(totals.cashs.isEmpty());
        EXPECT_EQ(totals.posAmount, 0.0);
        EXPECT_DOUBLE_EQ(totals.loanOut, 600);
        EXPECT_DOUBLE_EQ(totals.loanIn, 0);
        EXPECT_DOUBLE_EQ(totals.fixedDeposit, 2000);
        EXPECT_EQ(totals.fixedDepositUpcoming, 1);
        EXPECT_DOUBLE_EQ(totals.goldQuantity, 2.5);
        // Three units less 0.5 consumed leave 2.5, and 2.5 * 500 = 1250.
        EXPECT_DOUBLE_EQ(totals.goldAmount, 1250);
        EXPECT_DOUBLE_EQ(totals.bnplAmount, 45 + 30 + 60);
        EXPECT_DOUBLE_EQ(totals.unreimbursed, 80);
        // Only the pending 45 + 30 + 60 = 135 reach netAssets(). Loans, deposits, gold and
        // unreimbursed bills have their own fields and are added by netAssetsWithSwitches().
        EXPECT_DOUBLE_EQ(totals.netAssets(), -135);
    }
}

TEST_F(CashBalancesTest, EachBookHasItsOwnTotals)
{
    addAccount(account(21, 100, 1));
    CashBean hidden = account(22, 70, 1);
    hidden.state = 2;
    addAccount(hidden);
    CashBean archived = account(23, 40, 2);
    archived.state = 1;
    addAccount(archived);
    CashBean second = account(24, 50, 2);
    second.sort = 1;
    addAccount(second);
    CashBean unbound = account(25, 10);
    unbound.sort = 0;
    addAccount(unbound);
    CashBean ownSort = account(26, 5, 1);
    ownSort.sort = 1;
    addAccount(ownSort);
    sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date, bid) VALUES "
                                 "(1, '7', 2, 100, 1, 1000, 9), (2, '7', 1, 200, 1, 2000, 1)"));
    saveBill(loanBill(1, 502, 100));
    BillBean borrowed = loanBill(2, 501, 200);
    // The borrowed 200 goes into account 21, so it shows up both as loanIn and in the balance of
    // book 1.
    borrowed.cid = 21;
    saveBill(borrowed);
    // A pay-later bill counts in the book of the account that will pay it,
    // else in its own book, else in book 0.
    BillBean payer = bill(std::nullopt, 2, 1, 30);
    payer.payState = 1;
    payer.bnplPreCid = 24;
    saveBill(payer);
    BillBean ownBook = bill(std::nullopt, 2, 1, 20);
    ownBook.payState = 1;
    saveBill(ownBook);
    BillBean noBook = bill(std::nullopt, 2, 1, 12);
    noBook.payState = 1;
    // Book 77 has no account and therefore no entry, so the 12 is counted in book 0.
    noBook.bid = 77;
    saveBill(noBook);
    CashBean notCounted = account(27, 1000, 1);
    notCounted.reckon = false;
    addAccount(notCounted);
    BillBean notCountedPayer = bill(std::nullopt, 2, 1, 99); // its payer is not counted
    notCountedPayer.payState = 1;
    notCountedPayer.bnplPreCid = 27;
    saveBill(notCountedPayer);
    // At 5e-11 this bill is too small to count. If it were added, the exact-style comparison of
    // book 1's 20 would fail, since EXPECT_DOUBLE_EQ allows only four units in the last place.
    BillBean tiny = bill(std::nullopt, 2, 1, 0.00000000005);
    tiny.payState = 1;
    saveBill(tiny);

    startManager();

    const QMap<qint64, CashStatistics> &books = manager().bookStatistics().get();
    ASSERT_EQ(books.keys(), (QList<qint64> {0, 1, 2}));
    // Book 1 holds 100 + 200 borrowed + 5 = 305; the hidden 70 and the uncounted 1000 are left
    // out, though account 27 is still listed. Book 0 gets loanOut 100 because the loan's book 9
    // has no entry.
    const struct
    {
        qint64 book;
        double pos;
        QList<qint64> cashs;
        bool hasHide;
        bool hasArchive;
        double loanIn;
        double loanOut;
        double bnpl;
    } cases[] = {
        {0, 10, {25}, false, false, 0, 100, 12},
        {1, 305, {26, 21, 27}, true, false, 200, 0, 20}, // in the accounts' order
        {2, 50, {24}, false, true, 0, 0, 30},
    };
    for (const auto &c : cases) {
        // QMap::value() returns a copy whose life this reference extends. A missing book would
        // give an empty entry, which is why the keys are asserted first.
        const CashStatistics &entry = books.value(c.book);
        EXPECT_DOUBLE_EQ(entry.posAmount, c.pos) << c.book;
        EXPECT_EQ(idsOf(entry.cashs, &CashBean::cid), c.cashs) << c.book;
        EXPECT_EQ(entry.hasHideCash, c.hasHide) << c.book;
        EXPECT_EQ(entry.hasArchiveCash, c.hasArchive) << c.book;
        EXPECT_DOUBLE_EQ(entry.loanIn, c.loanIn) << c.book;
        EXPECT_DOUBLE_EQ(entry.loanOut, c.loanOut) << c.book;
        EXPECT_DOUBLE_EQ(entry.bnplAmount, c.bnpl) << c.book;
    }
    const CashStatistics &totals = manager().statistics().get();
    // The books add up to the whole: 10 + 305 + 50 = 365, and for the pending bills 12 + 20 + 30 =
    // 62.
    EXPECT_DOUBLE_EQ(totals.posAmount, 365);
    EXPECT_DOUBLE_EQ(totals.bnplAmount, 62);
    EXPECT_TRUE(totals.hasHideCash && totals.hasArchiveCash);
    // By sort, then cid.
    EXPECT_EQ(idsOf(totals.cashs, &CashBean::cid), (QList<qint64> {25, 24, 26, 21, 27}));
}

TEST_F(CashBalancesTest, FixedDepositsMaturingWithinThirtyDaysAreUpcoming)
{
    const QDateTime now(QDate(2024, 3, 20), QTime(15, 0));
    ScopedFixedClock clock(now);
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 0.14}});
    addAccount(account(1, 0, 4));
    CashBean dollars = account(2, 0, 4);
    dollars.currency = QStringLiteral("USD");
    addAccount(dollars);
    CashBean unknown = account(3, 0);
    unknown.currency = QStringLiteral("XYZ");
    addAccount(unknown);
    const QDate today = now.date();
    // Builds end dates from the calendar day, with an hour that can lie before or after the pinned
    // 15:00, so tests can tell whole days from elapsed hours.
    const auto at = [&](int days, int hour = 9) { return QDateTime(today.addDays(days), QTime(hour, 0)); };
    addDeposit(1, 1000, at(30));
    addDeposit(1, 2000, at(31, 23));
    addDeposit(1, 4000, at(-3)); // overdue
    // Neither this deposit nor the stopped one below may add to the principal or to the upcoming
    // count, although both mature within five days.
    addDeposit(1, 8000, at(5), {{"reckon", false}});
    addDeposit(1, 16000, at(5), nlohmann::ordered_json::object(), 1); // stopped
    addDeposit(2, 14, at(40));
    addDeposit(3, 500, at(2)); // no rate: principal left out
    addDeposit(77, 300, at(60)); // no such account: book 0

    startManager();

    const QMap<qint64, CashStatistics> &books = manager().bookStatistics().get();
    // The 14 dollars are worth 14 / 0.14 = 100 in the base currency. The uncounted 8000 and the
    // stopped 16000 are missing.
    EXPECT_DOUBLE_EQ(books.value(4).fixedDeposit, 1000 + 2000 + 4000 + 100);
    // The two are the deposit due in 30 days and the overdue one. The deposit due in 31 days is
    // just outside.
    EXPECT_EQ(books.value(4).fixedDepositUpcoming, 2);
    EXPECT_DOUBLE_EQ(books.value(0).fixedDeposit, 300);
    // This one is the deposit of account 3: without a rate its 500 is dropped from the principal,
    // but it is still counted as upcoming. The 300 due in 60 days is the opposite case.
    EXPECT_EQ(books.value(0).fixedDepositUpcoming, 1);
    EXPECT_DOUBLE_EQ(manager().statistics().get().fixedDeposit, 7400);
    EXPECT_EQ(manager().statistics().get().fixedDepositUpcoming, 3);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("no exchange rate for XYZ")));

    // A day later the 31-day deposit is within the window too.
    clock.set(now.addDays(1));
    ASSERT_TRUE(runPass());
    // That deposit ends at 23:00 and the clock says 15:00, so 30 days and 8 hours remain. It
    // counts all the same, because the window goes by dates and not by hours.
    EXPECT_EQ(manager().bookStatistics().get().value(4).fixedDepositUpcoming, 3);
}

TEST_F(CashBalancesTest, GoldIsValuedInTheBaseCurrency)
{
    KeyValueStore::instance().write(QStringLiteral("kStorageGoldPrice"), 600.0);
    // This account is what gives book 2 its entry; without it the gold of book 2 would land in
    // book 0 like that of book 9.
    addAccount(account(1, 0, 2));
    addGold(10, std::nullopt, 2);
    addGold(4, 1, std::nullopt);
    addGold(1, std::nullopt, 9); // a book without entry: book 0
    sql().execute(QStringLiteral("INSERT INTO assets (type, name, quantity, unitPrice, totalCost, del) VALUES "
                                 "(1, 'sold', 100, 0, 0, 1)"));
    // Gold is priced in CNY. Book 2 has 10 * 600 = 6000, and book 0 has (4 - 1 + 1) * 600 = 2400;
    // with 7.5 CNY to the dollar these become 800 and 320.
    const struct
    {
        const char *base;
        std::optional<double> cnyRate;
        double book2;
        double book0;
    } cases[] = {
        {"CNY", std::nullopt, 6000, 2400}, {"USD", 7.5, 800, 320}, {"EUR", std::nullopt, 0, 0}, // no rate: left out
    };
    for (const auto &c : cases) {
        const QString base = QString::fromLatin1(c.base);
        setBaseCurrency(base);
        if (c.cnyRate)
            seedRates(base, {{QStringLiteral("CNY"), *c.cnyRate}});
        startManager();
        const QMap<qint64, CashStatistics> &books = manager().bookStatistics().get();
        // The quantities stay the same in each case, even for EUR, where the missing rate takes
        // away only the value. The deleted row of 100 would show up here if it were read.
        EXPECT_DOUBLE_EQ(books.value(2).goldQuantity, 10) << c.base;
        EXPECT_DOUBLE_EQ(books.value(0).goldQuantity, 4) << c.base;
        EXPECT_DOUBLE_EQ(books.value(2).goldAmount, c.book2) << c.base;
        EXPECT_DOUBLE_EQ(books.value(0).goldAmount, c.book0) << c.base;
        EXPECT_DOUBLE_EQ(manager().statistics().get().goldAmount, c.book2 + c.book0) << c.base;
    }
    EXPECT_TRUE(loggedText().contains(QStringLiteral("no exchange rate for CNY")));
}

TEST_F(CashBalancesTest, ABurstOfBillEventsGivesOnePassAfterTheLast)
{
    addAccount(account(1, 100));
    startManager();
    // Replaces the timer source once the start pass is over, so from here on the delay runs only
    // when the test advances it.
    ScopedManualTimers timers;
    int loadedEvents = 0;
    QObject context;
    AppEventBus::instance().listen<EventCashLoaded>(&context, [&](const EventCashLoaded &) { ++loadedEvents; });
    const int before = publishedPasses();

    for (int i = 0; i < 3; ++i) {
        BillController::instance().createOrUpdateBill(bill(1, 2, 1, 10));
        // The write's announcement reaches the manager through the event loop.
        drainEvents();
        // Events arrive at 0, 40 and 80 ms, and this leaves the time at 120. If each event did not
        // restart the delay, the pass would come at 300 instead of 380.
        timers.advance(40);
    }
    // The pass comes 300 ms after the last event, not before.
    timers.advance(300 - 40 - 1);
    drainEvents();
    EXPECT_EQ(publishedPasses(), before);
    // Reaches 380 ms, exactly 300 after the last event. The pass itself is asynchronous, so its
    // result has to be waited for.
    timers.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return publishedPasses() > before; }));
    // Gives a wrongly queued second pass ample time to show up before the count is checked.
    timers.advance(1000);
    drainEvents();
    EXPECT_EQ(publishedPasses(), before + 1);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_DOUBLE_EQ(listed(1).balance(), 70);
}

// A bill list open over the accounts' bills, counting the pages it reads.
class CountingRepository : public BillRepository
{
public:
    using BillRepository::BillRepository;

    QCoro::Task<QList<BillBean>> query(std::optional<qint64> pageSize, std::optional<qint64> offset) override
    {
        // Counted as the coroutine body starts, before the base query is awaited, so a read is
        // noticed whether or not it has finished.
        ++reads;
        co_return co_await BillRepository::query(pageSize, offset);
    }

    int reads = 0;
};

TEST_F(CashBalancesTest, APassForSavedBillsAloneLeavesTheOpenListsToTheirPatches)
{
    addAccount(account(1, 100));
    startManager();
    ScopedManualTimers timers;
    QList<EventCashLoaded> announced;
    QObject context;
    AppEventBus::instance().listen<EventCashLoaded>(&context,
                                                    [&](const EventCashLoaded &event) { announced.append(event); });
    CountingRepository list(BillQueryFilter {});
    list.init();
    // The first page is loaded before the counter is noted, so later comparisons see only reads
    // caused by the events under test.
    awaitTask(list.reload());
    const int readsBefore = list.reads;

    // A saved bill: its row is patched from its event, and the pass its
    // event asks for moves the balance without the list reading again.
    const qint64 rid = *BillController::instance().createOrUpdateBill(bill(1, 2, 1, 10)).rid;
    drainEvents();
    timers.advance(300);
    // Waiting for the announcement alone is not enough: the pass must also have ended, or the
    // balance and the next step could meet a pass still at work.
    ASSERT_TRUE(processEventsUntil([&] { return !announced.isEmpty() && !manager().isPassRunning(); }));
    // Lets anything the announcement set off in the list finish. Otherwise the check for an
    // unchanged read count could pass simply because a read had not begun.
    runUntilQuiet();
    EXPECT_TRUE(announced.last().namedBillsOnly);
    EXPECT_DOUBLE_EQ(listed(1).balance(), 90);
    ASSERT_FALSE(list.billList().isEmpty());
    EXPECT_EQ(list.billList().first().rid, rid);
    EXPECT_EQ(list.reads, readsBefore);

    // A renamed account is no bill event: its pass has the lists read their
    // rows again, which then name it anew.
    CashBean renamed = listed(1);
    renamed.name = QStringLiteral("renamed");
    manager().updateCashs({renamed});
    drainEvents();
    timers.advance(300);
    // The second announcement is the one caused by the rename; the first belongs to the saved
    // bill.
    ASSERT_TRUE(processEventsUntil([&] { return announced.size() >= 2 && !manager().isPassRunning(); }));
    runUntilQuiet();
    EXPECT_FALSE(announced.last().namedBillsOnly);
    EXPECT_GT(list.reads, readsBefore);
    ASSERT_FALSE(list.billList().isEmpty());
    ASSERT_TRUE(list.billList().first().cash);
    EXPECT_EQ(list.billList().first().cash->name, QStringLiteral("renamed"));
}

TEST_F(CashBalancesTest, TablesWithoutLiveQueryScheduleAPassAndAreLogged)
{
    startManager();
    const struct
    {
        const char *table;
        bool schedules;
    } cases[]
        = {{"common_group", true}, {"assets", true}, {"installment", true}, {"tag", false}, {"bill_record", false}};
    for (const auto &c : cases) {
        // Removes the timer left by the start or by the previous table, so that a pending one can
        // only come from this announcement.
        KeyedTimers::cancel(QStringLiteral("loadCashs"));
        DB::instance().streamController().announce(QString::fromLatin1(c.table));
        drainEvents();
        // A change of tag or bill_record is logged like the others but asks for no pass.
        EXPECT_EQ(KeyedTimers::isPending(QStringLiteral("loadCashs")), c.schedules) << c.table;
        EXPECT_TRUE(loggedText().contains(QStringLiteral("[backup_sync] ") + QString::fromLatin1(c.table))) << c.table;
    }
}

TEST_F(CashBalancesTest, AFailingPassPublishesNothing)
{
    addAccount(account(1, 100));
    startManager();
    // A copy, as a reference could follow the published value and make the later comparison
    // meaningless.
    const CashStatistics before = manager().statistics().get();
    const int passes = publishedPasses();
    QSignalSpy cashesChanged(&manager().observableCashes(), &ObservableBase::changed);
    QSignalSpy booksChanged(&manager().bookStatistics(), &ObservableBase::changed);

    saveBill(bill(1, 2, 1, 30));
    // Makes the pass fail while it reads the plans. The expense of 30 saved just before would
    // change the totals, so any partial result published would be visible.
    sql().execute(QStringLiteral("DROP TABLE installment"));
    manager().loadCashs();
    ASSERT_TRUE(processEventsUntil([] { return loggedText().contains(QStringLiteral("loadCashs")); }));
    drainEvents();
    EXPECT_EQ(publishedPasses(), passes);
    EXPECT_EQ(cashesChanged.size(), 0);
    EXPECT_EQ(booksChanged.size(), 0);
    EXPECT_DOUBLE_EQ(manager().statistics().get().posAmount, before.posAmount);
    // Still the total from before the expense, so a failed pass must not leave single accounts
    // updated either.
    EXPECT_DOUBLE_EQ(listed(1).billTotal, 0);

    // The next pass that can run publishes again.
    sql().execute(QStringLiteral("CREATE TABLE installment (insId INTEGER PRIMARY KEY, name TEXT, photo TEXT, "
                                 "cid INTEGER, type INTEGER NOT NULL, date INTEGER, amount REAL NOT NULL, interest "
                                 "REAL, currency TEXT, periods INTEGER NOT NULL, paidAmount REAL NOT NULL, "
                                 "paidInterest REAL NOT NULL, lastExcuteDate INTEGER, rids TEXT, template TEXT NOT "
                                 "NULL, method INTEGER NOT NULL, remainMethod INTEGER NOT NULL, components TEXT, extra "
                                 "TEXT, reckon INTEGER NOT NULL, state INTEGER NOT NULL, reckonLimit INTEGER, "
                                 "repayCid INTEGER, sort INTEGER NOT NULL)"));
    ASSERT_TRUE(runPass());
    // The expense stored before the failure is now included: 100 - 30 = 70.
    EXPECT_DOUBLE_EQ(manager().statistics().get().posAmount, 70);
}

TEST_F(CashBalancesTest, APassQueuedDuringAnotherRunsAfterIt)
{
    addAccount(account(1, 100));
    startManager();
    QStringList order;
    QObject context;
    bool queued = false;
    manager().statistics().listen(&context, [&](const CashStatistics &) {
        order.append(QStringLiteral("statistics"));
        // Only the first publication queues another pass; without the flag each pass would ask for
        // the next one without end.
        if (!queued) {
            queued = true;
            manager().loadCashs(); // while the first pass is publishing
        }
    });
    manager().bookStatistics().listen(
        &context, [&](const QMap<qint64, CashStatistics> &) { order.append(QStringLiteral("books")); });
    manager().loadCashs();
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 4; }));
    // The alternating order shows that the second pass waited. Had it run inside the listener, a
    // second "statistics" would stand before the first "books".
    EXPECT_EQ(order,
              (QStringList {QStringLiteral("statistics"), QStringLiteral("books"), QStringLiteral("statistics"),
                            QStringLiteral("books")}));
}

TEST_F(CashBalancesTest, HiddenAndArchivedAccountsHaveTheirOwnTotals)
{
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 0.5}});
    const struct
    {
        qint64 cid;
        qint64 state;
        double amount;
        bool reckon;
        const char *currency;
    } accounts[] = {
        {1, 1, 100, true, nullptr},  {2, 1, -20, true, nullptr}, {3, 1, 10, true, "USD"},
        {4, 1, 500, false, nullptr}, {5, 2, 60, true, nullptr},  {6, 0, 1000, true, nullptr},
    };
    for (const auto &a : accounts) {
        CashBean cash = account(a.cid, a.amount);
        cash.state = a.state;
        cash.reckon = a.reckon;
        if (a.currency)
            cash.currency = QString::fromLatin1(a.currency);
        addAccount(cash);
    }
    saveBill(bill(1, 2, 1, 30));
    saveBill(bill(4, 2, 1, 7));
    startManager();

    // Archived accounts are state 1 and hidden ones state 2. The totals are returned to the caller
    // and cover just the accounts of the state asked for.
    const CashStatistics archived = awaitTask(manager().loadHideCashs(1));
    EXPECT_EQ(idsOf(archived.cashs, &CashBean::cid), (QList<qint64> {1, 2, 3, 4}));
    // Account 4 is not counted in the sums, but it is listed with its own bill total.
    EXPECT_DOUBLE_EQ(archived.cashs.at(3).billTotal, -7);
    // Account 1 gives 100 - 30 = 70, and the 10 dollars at a rate of 0.5 give 20. The -20 of
    // account 2 goes to the negative side.
    EXPECT_DOUBLE_EQ(archived.posAmount, 70 + 20);
    EXPECT_DOUBLE_EQ(archived.negAmount, 20);
    EXPECT_DOUBLE_EQ(archived.initAmount, 100 - 20 + 20);
    const CashStatistics hidden = awaitTask(manager().loadHideCashs(2));
    EXPECT_EQ(idsOf(hidden.cashs, &CashBean::cid), (QList<qint64> {5}));
    EXPECT_DOUBLE_EQ(hidden.posAmount, 60);
    EXPECT_FALSE(hidden.hasHideCash);
}

TEST_F(CashBalancesTest, SwitchesDecideWhatTheNetAssetsAdd)
{
    startManager();
    CashStatistics totals;
    totals.posAmount = 1000;
    totals.negAmount = 100;
    totals.installmentAmount = 50;
    totals.bnplAmount = 25;
    totals.loanIn = 30;
    totals.loanOut = 80;
    totals.unreimbursed = 7;
    totals.goldAmount = 300;
    totals.fixedDeposit = 2000;
    // 1000 - 100 - 50 - 25 = 825; the remaining fields take no part here.
    EXPECT_DOUBLE_EQ(totals.netAssets(), 825);
    EXPECT_TRUE(manager().goldStat().get() && manager().fixedDepositReckon().get() && manager().loanReckon().get()
                && manager().unbaoxiaoReckonToCash().get());
    // With all four switches on, the additions are 80 - 30 = 50 for loans, 7, 300 and 2000, which
    // makes 3182.
    EXPECT_DOUBLE_EQ(manager().netAssetsWithSwitches(totals), 825 + 50 + 7 + 300 + 2000);

    const struct
    {
        const char *key;
        // A reference to the manager's own observable, so the loop can wait until the stored value
        // has reached it.
        Observable<bool> &mirror;
        double without;
    } switches[] = {
        {"kv_gold_stat", manager().goldStat(), 300},
        {"kv_fixed_deposit_reckon", manager().fixedDepositReckon(), 2000},
        {"kv_loan_reckon", manager().loanReckon(), 50},
        {"kv_unbaoxiao_reckon_to_cash", manager().unbaoxiaoReckonToCash(), 7},
    };
    double expected = manager().netAssetsWithSwitches(totals);
    for (const auto &s : switches) {
        ASSERT_TRUE(awaitTask(KVManager::instance().write(QString::fromLatin1(s.key), false)));
        ASSERT_TRUE(processEventsUntil([&] { return !s.mirror.get(); })) << s.key;
        // The switches stay off once turned off, so the expected value shrinks step by step: 3182,
        // 2882, 882, 832 and finally the plain 825.
        expected -= s.without;
        EXPECT_DOUBLE_EQ(manager().netAssetsWithSwitches(totals), expected) << s.key;
    }
    // A switch change schedules no pass; a value removed counts as on again.
    EXPECT_FALSE(KeyedTimers::isPending(QStringLiteral("loadCashs")));
    ASSERT_TRUE(awaitTask(KVManager::instance().remove(QStringLiteral("kv_gold_stat"))));
    EXPECT_TRUE(processEventsUntil([] { return CashManager::instance().goldStat().get(); }));
    // A later init reads the stored values.
    awaitTask(manager().init());
    // The loop stored false under this key and it was not removed, so init() must bring back false
    // rather than the default of true.
    EXPECT_FALSE(manager().loanReckon().get());
}

TEST_F(CashBalancesTest, ReloadKeepsEachAccountsBillTotal)
{
    addAccount(account(1, 100));
    saveBill(bill(1, 2, 1, 40));
    startManager();
    ASSERT_DOUBLE_EQ(listed(1).billTotal, -40);
    // Plain SQL raises no bill or account event, so only the reload below can make these changes
    // visible.
    sql().execute(QStringLiteral("UPDATE cash SET name = 'renamed' WHERE cid = 1"));
    sql().execute(QStringLiteral("INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon, sort) VALUES "
                                 "(2, 'new', 0, 5, 0, 1, 9)"));
    awaitTask(manager().reload());
    EXPECT_EQ(listed(1).name, QStringLiteral("renamed"));
    EXPECT_DOUBLE_EQ(listed(1).billTotal, -40);
    // An account that was not known before has no earlier total to carry over and starts at 0. The
    // pass left pending is what would work it out from the bills.
    EXPECT_DOUBLE_EQ(listed(2).billTotal, 0);
    EXPECT_TRUE(KeyedTimers::isPending(QStringLiteral("loadCashs")));
}

// Adds a local fake server and a count of handled price answers, since a refresh returns before
// its answer arrives. Tests set an answer with answerPrice(), trigger a fetch, then wait with
// awaitFetch() or on the price itself.
class CashGoldPriceTest : public CashBalancesTest
{
protected:
    void SetUp() override
    {
        CashBalancesTest::SetUp();
        // The controller is shared by all tests, so its address is noted here and put back in
        // TearDown().
        savedBaseUrl_ = HttpController::instance().baseUrl();
        HttpController::instance().setBaseUrl(server_.baseUrl());
        // A price reply is deleted once the manager has handled its answer.
        QObject::connect(&HttpController::instance().network(), &QNetworkAccessManager::finished, &replyWatch_,
                         [this](QNetworkReply *reply) {
                             // Other requests pass through the same network manager and must not
                             // be counted. Using replyWatch_ as the context object also ends these
                             // connections with the fixture, so no lambda runs on a destroyed
                             // test.
                             if (reply->url().path() == kPath)
                                 QObject::connect(reply, &QObject::destroyed, &replyWatch_,
                                                  [this] { ++handledPriceAnswers_; });
                         });
    }

    void TearDown() override
    {
        HttpController::instance().setBaseUrl(savedBaseUrl_);
        // The configuration lives in a shared instance, and an interval set by one test would
        // otherwise govern the fetches of the next.
        DataCenter::instance().versionCheck().appConfig().set(std::nullopt);
        CashBalancesTest::TearDown();
    }

    void answerPrice(const nlohmann::ordered_json &data, const QString &state = QStringLiteral("ok"))
    {
        server_.replyEnvelope(QStringLiteral("GET"), kPath, state, data);
    }

    qsizetype fetches() const { return server_.requestsTo(kPath).size(); }

    // Runs the event loop until the fetch number `count` arrived at the
    // server and the manager handled its answer.
    void awaitFetch(qsizetype count)
    {
        // `count` is the running number since the test began, not the number of further fetches. A
        // failed ASSERT here leaves only this helper; the test itself continues.
        ASSERT_TRUE(processEventsUntil([&] { return fetches() >= count; }));
        // Arrival at the server says nothing about the manager. Without this second wait, a check
        // that the price is unchanged could run before the answer was even looked at.
        ASSERT_TRUE(processEventsUntil([&] { return handledPriceAnswers_ >= count; }));
    }

    static inline const QString kPath = QStringLiteral("/common/gold_realtime");
    FakeServer server_;
    QString savedBaseUrl_;
    QObject replyWatch_;
    qsizetype handledPriceAnswers_ = 0;
};

TEST_F(CashGoldPriceTest, PriceIsFetchedOncePerIntervalAndStoredWhenItChanges)
{
    KeyValueStore::instance().write(QStringLiteral("kStorageGoldPrice"), 480.0);
    answerPrice({{"price", 512.5}});
    awaitTask(manager().init());
    EXPECT_DOUBLE_EQ(manager().goldPrice().get(), 480.0); // the stored price until the answer
    ASSERT_TRUE(processEventsUntil([&] { return manager().goldPrice().get() == 512.5; }));
    EXPECT_DOUBLE_EQ(KeyValueStore::instance().read(QStringLiteral("kStorageGoldPrice")).get<double>(), 512.5);
    // The price is asked for without the user's authorization header.
    EXPECT_FALSE(server_.requestsTo(kPath).first().headers.contains("authorization"));

    // Within the interval nothing is fetched again.
    manager().refreshGoldPrice();
    drainEvents();
    EXPECT_EQ(fetches(), 1);

    // Answers that change nothing: the same price, no price, a failure.
    const struct
    {
        const char *name;
        // 512.5 + 1e-12 is a different double, about nine units in the last place away, so the
        // price must be compared with a tolerance. Had it been taken over, the EXPECT_DOUBLE_EQ in
        // the loop would fail.
        nlohmann::ordered_json data;
        const char *state;
    } unchanged[] = {
        {"same price", {{"price", 512.5 + 1e-12}}, "ok"},
        {"no price", {{"date", "2024-03-01"}}, "ok"},
        {"zero price", {{"price", 0}}, "ok"},
        {"failure", {{"price", 600}}, "fail"},
    };
    qsizetype count = 1;
    // Created after the first price was stored, so any signal it sees comes from an answer that
    // should have changed nothing.
    QSignalSpy stored(&KeyValueStore::instance(), &KeyValueStore::keyChanged);
    for (const auto &c : unchanged) {
        answerPrice(c.data, QString::fromLatin1(c.state));
        // Ends the waiting interval, which is itself a keyed timer, so the next refresh really
        // fetches. It also clears a pending "loadCashs", so the check below concerns this answer
        // alone.
        KeyedTimers::cancelAll();
        manager().refreshGoldPrice();
        awaitFetch(++count);
        EXPECT_DOUBLE_EQ(manager().goldPrice().get(), 512.5) << c.name;
        EXPECT_FALSE(KeyedTimers::isPending(QStringLiteral("loadCashs"))) << c.name;
    }
    EXPECT_EQ(stored.size(), 0);

    // A new price schedules a pass that values the gold with it.
    addGold(2, std::nullopt, std::nullopt);
    answerPrice({{"price", 520.0}});
    KeyedTimers::cancelAll();
    manager().refreshGoldPrice();
    ASSERT_TRUE(processEventsUntil([&] { return manager().goldPrice().get() == 520.0; }));
    EXPECT_TRUE(KeyedTimers::isPending(QStringLiteral("loadCashs")));
    ASSERT_TRUE(runPass());
    // Two units at the new price of 520 make 1040.
    EXPECT_DOUBLE_EQ(manager().statistics().get().goldAmount, 1040);
}

TEST_F(CashGoldPriceTest, TheServerConfigurationSetsTheInterval)
{
    // Has to exist before the first refresh, so that the interval timer started there runs on
    // manual time.
    ScopedManualTimers timers;
    AppConfig config;
    // The interval is in seconds: 1 means that the next fetch is possible after 1000 ms.
    config.goldInterval = 1;
    DataCenter::instance().versionCheck().appConfig().set(config);
    answerPrice({{"price", 500.0}});
    manager().refreshGoldPrice();
    awaitFetch(1);
    // The interval counts from the fetch. This call and the one at 999 ms are dropped without
    // extending it, or the call at 1000 ms would still be too early.
    manager().refreshGoldPrice();
    drainEvents();
    EXPECT_EQ(fetches(), 1);
    timers.advance(999);
    manager().refreshGoldPrice();
    drainEvents();
    EXPECT_EQ(fetches(), 1);
    timers.advance(1);
    manager().refreshGoldPrice();
    awaitFetch(2);
    EXPECT_EQ(fetches(), 2);
}

} // namespace
