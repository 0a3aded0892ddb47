/*
 * Checks the sums CashManager computes from stored bills: reimbursements, loans, contacts, bill
 * counts and the repayment due on a credit account. Each test saves bills through the fixture's
 * helpers, queries the manager and compares with figures worked out by hand. Most bills use their
 * own account, loan or group, so a wrong total points to the rule that broke. Books, accounts,
 * groups, base currency and archived ids live in shared managers, so tests set them before the
 * queries that depend on them.
 */
#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"

#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

namespace {

class CashTotalsTest : public CashPassTest
{
protected:
    void TearDown() override
    {
        // Groups are held by a singleton and not by the test, so archived ones would otherwise
        // still hide bills in the next test.
        CommonGroupManager::instance().setGroups({});
        CashPassTest::TearDown();
    }

    // An expense that counts as unreimbursed only because canReimbursement is set. The same bill
    // without the flag adds nothing on its own.
    static BillBean reimbursable(qint64 cid, double amount)
    {
        BillBean expense = bill(cid, 2, 1, amount);
        expense.canReimbursement = true;
        return expense;
    }

    // A reimbursable expense with its reimbursement income linked both ways;
    // the expense carries what came back as its refund amount.
    static std::pair<qint64, qint64> reimbursed(qint64 cid, double amount, double back)
    {
        // The ids returned at the end exist only once saveLinked has stored both bills. The refund
        // amount has to be set before that, or the stored expense would lack it.
        BillBean expense = reimbursable(cid, amount);
        expense.refundAmount = back;
        BillBean income = bill(cid, 1, 507, back);
        saveLinked(expense, income, &BillBean::extend2, &BillBean::extend2);
        return {*expense.rid, *income.rid};
    }

    // Works on its own copy, so it can wrap a freshly built bill directly inside a saveBill call.
    static BillBean inGroup(BillBean bill, qint64 group)
    {
        bill.reimburseGroup = group;
        return bill;
    }

    // The archive is one stored string of bill ids separated by commas. A failed assertion here
    // leaves only this helper, not the test that called it.
    static void archiveBills(const QString &ids)
    {
        ASSERT_TRUE(awaitTask(KVManager::instance().write(QStringLiteral("kv_archived_reimburse"), ids)));
    }

    // Replaces the whole group list and marks the archived ones with del. The mark depends on the
    // id and not on which list it came from, so archived {31} with active {31, 32} gives 31 twice,
    // deleted both times, and callers can pass the full set as active.
    static void archiveGroups(const QList<qint64> &archived, const QList<qint64> &active)
    {
        QList<CommonGroupBean> groups;
        for (const qint64 id : archived + active) {
            CommonGroupBean group;
            group.cmgid = id;
            group.type = 1;
            group.name = QStringLiteral("g%1").arg(id);
            if (archived.contains(id))
                group.del = 1;
            groups.append(group);
        }
        CommonGroupManager::instance().setGroups(groups);
    }

    // The answer is a pair of totals, first unreimbursed and then reimbursed. The size is asserted
    // before at() is used, and the name identifies the case, since failures are reported at these
    // shared lines.
    static void expectBaoxiao(const QList<double> &answer, double unreimbursed, double reimbursed, const char *name)
    {
        ASSERT_EQ(answer.size(), 2) << name;
        EXPECT_NEAR(answer.at(0), unreimbursed, 1e-9) << name;
        EXPECT_NEAR(answer.at(1), reimbursed, 1e-9) << name;
    }
};

// Without the flag, an expense counts in full until something came back for it. Over all accounts
// that is 80 + 60 + 50 = 190 open, with 80 + 70 = 150 received.
TEST_F(CashTotalsTest, UnreimbursedWhileNothingReimbursedIt)
{
    saveBill(reimbursable(1, 80));
    reimbursed(2, 80, 80);
    // The head of 30 and its parts of 20 and 10 count together as 60.
    saveCombined(reimbursable(3, 30), {20, 10});
    saveBill(inGroup(reimbursable(4, 50), 11)); // its group got nothing back yet
    // Group 12 has received 70, so its expense leaves the open total and the income appears in the
    // second figure.
    saveBill(inGroup(reimbursable(4, 70), 12));
    saveBill(inGroup(bill(4, 1, 507, 70), 12));
    saveBill(bill(5, 2, 1, 90)); // not reimbursable

    const struct
    {
        const char *name;
        QList<qint64> cids;
        double unreimbursed;
        double reimbursed;
    } cases[] = {
        {"nothing linked", {1}, 80, 0},
        {"reimbursed", {2}, 0, 80},
        {"combined head with its parts", {3}, 60, 0},
        {"a group counts until it got something back", {4}, 50, 70},
        {"not reimbursable", {5}, 0, 0},
        {"all accounts", {}, 80 + 60 + 50, 150},
    };
    // In this setup an empty account list means all accounts, the same as passing no list. With
    // several local books the two differ.
    for (const auto &c : cases)
        expectBaoxiao(manager().queryBaoxiao(c.cids, false), c.unreimbursed, c.reimbursed, c.name);
    expectBaoxiao(manager().queryBaoxiao(std::nullopt, false), 190, 150, "no account list");
}

// A damaged part must not spoil the whole sum. Of the parts 20, 10 and 5 only the 10 stays usable,
// so the head counts as 30 + 10 = 40.
TEST_F(CashTotalsTest, APartWhoseMoneyCannotBeReadAddsNothingToItsHead)
{
    const qint64 head = saveCombined(reimbursable(3, 30), {20, 10, 5});
    QList<qint64> parts;
    for (const SqlRow &row : DB::instance().sql().rawQuery(
             QStringLiteral("SELECT rid FROM bill_record WHERE combine = ?1 ORDER BY rid"), {QString::number(head)}))
        parts.append(row.integer(QStringLiteral("rid")));
    // Guards the at(0) and at(2) accesses below.
    ASSERT_EQ(parts.size(), 3);
    // One part without a number, one whose discount is beyond any sum.
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET amount = 9e999 WHERE rid = ?1"), {parts.at(0)});
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET discount = 1e308 WHERE rid = ?1"),
                                 {parts.at(2)});
    expectBaoxiao(manager().queryBaoxiao(QList<qint64> {3}, false), 30 + 10, 0, "unreadable parts");
    // Starts at 0 so that the check below also fails if the head is missing from the answer. The
    // bill controller has to skip the same parts as the manager.
    double realAmount = 0;
    for (const BillRealAmount &amount : BillController::instance().queryRealBaseAmounts({}))
        if (amount.rid == head)
            realAmount = amount.amount;
    EXPECT_DOUBLE_EQ(realAmount, 30 + 10);
}

// With the flag, refunds are subtracted from each expense or group, and a result below zero counts
// as zero. The open total is 80 + 0 + 0 + 0 + 40 = 120; without that floor, -20 and -5 would pull
// it down to 95.
TEST_F(CashTotalsTest, WithTheFlagEveryReimbursableExpenseCountsNetOfRefunds)
{
    saveBill(reimbursable(1, 80));
    reimbursed(2, 80, 80);
    BillBean overRefunded = reimbursable(3, 100);
    // The reimbursed total adds up income bills and not refund amounts. This 120 and the 15 below
    // have no income behind them, so only 80 + 5 = 85 is expected.
    overRefunded.refundAmount = 120;
    saveBill(overRefunded);
    BillBean negative = inGroup(reimbursable(4, 10), 21);
    negative.refundAmount = 15;
    saveBill(negative); // the group nets to -5: nothing
    saveBill(inGroup(reimbursable(4, 25), 22));
    saveBill(inGroup(bill(4, 2, 1, 15), 22)); // a group counts all its expenses: 40
    // Income received by a group is not taken off its expenses here: group 22 stays at 25 + 15 =
    // 40 and the 5 only shows as reimbursed.
    saveBill(inGroup(bill(4, 1, 507, 5), 22));

    // One local book: the account list does not filter.
    expectBaoxiao(manager().queryBaoxiao(QList<qint64> {1}, true), 80 + 40, 80 + 5, "flag on");
    expectBaoxiao(manager().queryBaoxiao(std::nullopt, true), 80 + 40, 85, "flag on, no list");
}

// Every case runs against the same bills, with only the archive changing. The "off" figure is for
// account 1 without the flag, and "on" is for no account list with the flag, which adds the 33 of
// account 2.
TEST_F(CashTotalsTest, ArchivedBillsAndGroupsAreLeftOut)
{
    const auto [expense, income] = reimbursed(1, 80, 80);
    const qint64 open = saveBill(reimbursable(1, 50));
    saveBill(inGroup(reimbursable(1, 40), 31));
    saveBill(inGroup(reimbursable(1, 25), 32));
    saveBill(inGroup(reimbursable(2, 33), 32)); // another account's, in a group still open

    const struct
    {
        const char *name;
        QString archivedBills;
        QList<qint64> archivedGroups;
        double off;
        double on;
        // Archiving a reimbursed expense also drops the income linked to it, which is why this
        // falls from 80 to 0 although only the expense's id is archived.
        double reimbursedTotal;
    } cases[] = {
        {"nothing archived", QString(), {}, 50 + 40 + 25, 50 + 40 + 25 + 33, 80},
        {"a reimbursed expense", QString::number(expense), {}, 50 + 40 + 25, 50 + 40 + 25 + 33, 0},
        {"an open expense, and a part that is no id", QStringLiteral("%1,x").arg(open), {}, 40 + 25, 40 + 25 + 33, 80},
        {"a group", QString(), {31}, 50 + 25, 50 + 25 + 33, 80},
        {"both", QStringLiteral("%1,%2").arg(expense).arg(open), {31}, 25, 25 + 33, 0},
    };
    for (const auto &c : cases) {
        // The stored ids carry over from one case to the next, so a case without any has to remove
        // the key.
        if (c.archivedBills.isEmpty())
            awaitTask(KVManager::instance().remove(QStringLiteral("kv_archived_reimburse")));
        else
            archiveBills(c.archivedBills);
        // Run for each case, even when no group is archived, so that group 31 becomes active again
        // after a case that archived it.
        archiveGroups(c.archivedGroups, {31, 32});
        // The account filter still holds next to the group exclusion.
        expectBaoxiao(manager().queryBaoxiao(QList<qint64> {1}, false), c.off, c.reimbursedTotal, c.name);
        expectBaoxiao(manager().queryBaoxiao(std::nullopt, true), c.on, c.reimbursedTotal, c.name);
    }
}

// With accounts in different local books, the account list is taken literally: an empty one
// selects nothing, while no list at all selects everything, 80 + 20 = 100.
TEST_F(CashTotalsTest, SeveralLocalBooksAndNoAccountsGiveNothing)
{
    using DictionaryBuilders::makeBook;
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
    manager().setCashes({account(1, 0, 1), account(2, 0, 2)});
    // The rest of the test depends on this state. With a single local book, the flag's totals
    // would ignore the account list.
    ASSERT_TRUE(manager().isLocalMultiAssets());
    saveBill(reimbursable(1, 80));
    saveBill(reimbursable(2, 20));
    for (const bool flag : {false, true}) {
        expectBaoxiao(manager().queryBaoxiao(QList<qint64>(), flag), 0, 0, "empty list");
        expectBaoxiao(manager().queryBaoxiao(std::nullopt, flag), 100, 0, "no list");
        // With several books the flag's totals keep to the accounts given.
        expectBaoxiao(manager().queryBaoxiao(QList<qint64> {2}, flag), 20, 0, "one account");
    }
}

// Each figure is money lent or borrowed less what was paid back: 1000 - 400 = 600 in the second
// place. Loans that are not counted or are deleted add nothing, even when asked for by id.
TEST_F(CashTotalsTest, LoanTotalsCountCountedUndeletedLoans)
{
    sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date, del) VALUES "
                                 "(1, '7', 2, 1000, 1, 1000, NULL), (2, '7', 2, 100, 0, 2000, NULL), "
                                 "(3, '7', 1, 50, 1, 3000, 1)"));
    saveBill(loanBill(1, 502, 1000));
    saveBill(loanBill(1, 508, 400));
    saveBill(loanBill(2, 502, 100)); // not counted
    saveBill(loanBill(3, 501, 50)); // deleted
    // Bills linked to no loan enter the total only when no loan list is given. They make 70 - 20 =
    // 50 in the first place, and asking for loan 1 alone gives 0 there.
    saveBill(loanBill(std::nullopt, 501, 70)); // linked to no loan
    saveBill(loanBill(std::nullopt, 509, 20));

    EXPECT_EQ(manager().loanAmountNow(std::nullopt), (QList<double> {50, 600}));
    EXPECT_EQ(manager().loanAmountNow(QList<qint64> {1}), (QList<double> {0, 600}));
    EXPECT_EQ(manager().loanAmountNow(QList<qint64> {2, 3}), (QList<double> {0, 0}));

    // The stream keeps its loan filter and computes again after a bill is saved through the
    // controller: 600 less another 100 gives 500.
    Emissions<QList<double>> live(manager().loanAmount(QList<qint64> {1}));
    ASSERT_EQ(live.latest(), (QList<double> {0, 600}));
    BillController::instance().createOrUpdateBill(loanBill(1, 508, 100));
    ASSERT_TRUE(processEventsUntil([&] { return live.latest() == QList<double> {0, 500}; }));
}

// A loan's figures use paid amounts as long as its bills share one currency. Loan 1 mixes CNY and
// USD, so with currencies enabled it is summed in base amounts and reports 350 paid, not 1000 CNY
// and 50 USD thrown together.
TEST_F(CashTotalsTest, LoanStatisticsInOneOrSeveralCurrencies)
{
    CashBean dollars = account(2, 0);
    dollars.currency = QStringLiteral("USD");
    manager().setCashes({account(1, 0), dollars});
    sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date, cid) VALUES "
                                 "(1, '7', 2, 1000, 1, 1000, 1), (2, '7', 2, 100, 1, 2000, 2), "
                                 "(3, '7', 1, 100, 1, 3000, NULL)"));
    // A null code or an empty paid amount leaves that field unset. Such a bill counts with its
    // plain amount, as the interest of 20 on loan 1 shows even where paid amounts are used.
    const auto paidBill = [](qint64 lid, qint64 tid, double amount, const char *code, std::optional<double> paid) {
        BillBean made = loanBill(lid, tid, amount);
        if (code)
            made.payCode = QString::fromLatin1(code);
        made.payAmount = paid;
        return made;
    };
    saveBill(paidBill(1, 502, 1000, "CNY", 1000));
    saveBill(paidBill(1, 508, 350, "USD", 50));
    saveBill(paidBill(1, 504, 20, nullptr, std::nullopt));
    saveBill(paidBill(2, 502, 700, "USD", 100));
    saveBill(paidBill(2, 508, 70, "USD", 10));
    saveBill(paidBill(3, 501, 100, nullptr, std::nullopt));
    saveBill(paidBill(3, 509, 110, nullptr, std::nullopt));

    const struct
    {
        const char *name;
        bool currencyEnable;
        qint64 lid;
        double total;
        double paid;
        double interest;
        std::optional<QString> currency;
    } cases[] = {
        {"two currencies: base amounts", true, 1, 1000, 350, 20, QStringLiteral("CNY")},
        {"one currency: paid amounts", true, 2, 100, 10, 0, QStringLiteral("USD")},
        {"no account: the base currency", true, 3, 100, 110, 0, QStringLiteral("CNY")},
        {"single currency: paid amounts", false, 1, 1000, 50, 20, std::nullopt},
        {"single currency: the account's", false, 2, 100, 10, 0, QStringLiteral("USD")},
    };
    for (const auto &c : cases) {
        // Set for every case, because the same loan gives different figures with currencies on and
        // off: loan 1 has 350 paid in one and 50 in the other.
        setBaseCurrency(QStringLiteral("CNY"), c.currencyEnable);
        LoanBean loan;
        loan.lid = c.lid;
        loan.cid = c.lid == 3 ? std::nullopt : std::optional<qint64>(c.lid == 1 ? 1 : 2);
        const LoanStatistics statistics = manager().queryLoanStatistics(loan);
        EXPECT_DOUBLE_EQ(statistics.total, c.total) << c.name;
        EXPECT_DOUBLE_EQ(statistics.paid, c.paid) << c.name;
        EXPECT_DOUBLE_EQ(statistics.interest, c.interest) << c.name;
        EXPECT_EQ(statistics.currency, c.currency) << c.name;
    }
    // Account 1 has no currency of its own: single-currency totals name none.
    setBaseCurrency(QStringLiteral("CNY"), false);
    LoanBean overpaid;
    overpaid.lid = 3;
    // Loan 3 took in 100 and paid back 110. What remains stops at 0 instead of becoming -10.
    EXPECT_EQ(manager().queryLoanStatistics(overpaid).remain(), 0.0);
    // A loan without an lid matches no bills, so the figures are zero and no currency is named.
    const LoanStatistics none = manager().queryLoanStatistics(LoanBean());
    EXPECT_TRUE(none.total == 0 && none.paid == 0 && none.interest == 0 && !none.currency);
}

// Loans belong to a contact through their name, which holds the contact's id as text, while
// ordinary bills use the contact field. For contact 7 that gives 300 - 100 = 200 in and 500 - 200
// = 300 out, beside the 40 earned and 15 spent.
TEST_F(CashTotalsTest, ContactStatisticsAndLoans)
{
    sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date) VALUES "
                                 "(1, '7', 1, 300, 1, 1000), (2, '7', 2, 500, 1, 2000), (3, '8', 2, 900, 1, 3000)"));
    saveBill(loanBill(1, 501, 300));
    saveBill(loanBill(1, 509, 100));
    saveBill(loanBill(2, 502, 500));
    saveBill(loanBill(2, 508, 200));
    saveBill(loanBill(3, 502, 900)); // another contact's
    BillBean earned = bill(1, 1, 1, 40);
    earned.contact = 7;
    saveBill(earned);
    BillBean spent = bill(1, 2, 1, 15);
    spent.contact = 7;
    saveBill(spent);
    BillBean other = bill(1, 2, 1, 99);
    other.contact = 8;
    saveBill(other);

    const ContactStatistics statistics = manager().queryContactStatistics(7);
    EXPECT_DOUBLE_EQ(statistics.loanIn, 200);
    EXPECT_DOUBLE_EQ(statistics.loanOut, 300);
    EXPECT_DOUBLE_EQ(statistics.income, 40);
    EXPECT_DOUBLE_EQ(statistics.payout, 15);
    EXPECT_EQ(idsOf(manager().getLoansByContact(7), &LoanBean::lid), (QList<qint64> {1, 2}));
    EXPECT_TRUE(manager().getLoansByContact(9).isEmpty());

    // Read together, each contact gets its own figures; one without bills
    // or loans is absent.
    const QHash<qint64, ContactStatistics> together = manager().queryContactStatisticsOf({8, 7, 9, 7});
    EXPECT_EQ(together.size(), 2);
    const ContactStatistics seven = together.value(7);
    EXPECT_DOUBLE_EQ(seven.loanIn, 200);
    EXPECT_DOUBLE_EQ(seven.loanOut, 300);
    EXPECT_DOUBLE_EQ(seven.income, 40);
    EXPECT_DOUBLE_EQ(seven.payout, 15);
    const ContactStatistics eight = together.value(8);
    EXPECT_DOUBLE_EQ(eight.loanIn, 0);
    EXPECT_DOUBLE_EQ(eight.loanOut, 900);
    EXPECT_DOUBLE_EQ(eight.income, 0);
    EXPECT_DOUBLE_EQ(eight.payout, 99);
    EXPECT_FALSE(together.contains(9));

    // A failure is logged and what was found so far is answered.
    sql().execute(QStringLiteral("DROP TABLE loan"));
    const ContactStatistics failed = manager().queryContactStatistics(7);
    EXPECT_TRUE(failed.loanIn == 0 && failed.loanOut == 0 && failed.income == 0 && failed.payout == 0);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("queryContactStatistics")));
}

// Account 1 gets its two own bills, the incoming transfer and the pending bill it will pay, which
// makes 4. The bill with payState 2 names the same paying account but counts only for account 2.
TEST_F(CashTotalsTest, BillCountIncludesPayLaterBillsTheAccountWillPay)
{
    saveBill(bill(1, 2, 1, 10));
    saveBill(bill(1, 1, 1, 10));
    saveBill(transfer(2, 1, 10));
    BillBean pending = bill(2, 2, 1, 10);
    pending.payState = 1;
    pending.bnplPreCid = 1;
    saveBill(pending);
    BillBean paid = pending;
    paid.payState = 2;
    saveBill(paid);
    saveBill(bill(3, 2, 1, 10));
    EXPECT_EQ(manager().billCount(1), 4);
    EXPECT_EQ(manager().billCount(2), 3);
    EXPECT_EQ(manager().billCount(std::nullopt), 0);
    EXPECT_EQ(manager().billCount(404), 0);
}

// Sums what happened on the account since its last statement day, with spending negative and money
// coming in positive. From day 5 that is -58, and from day 6 it is -28, because the 30 spent on
// the 5th drops out.
TEST_F(CashTotalsTest, RepayAmountOfTheCurrentStatementCycle)
{
    // Pins the current time to 20 March, so the cycle always starts in that month. It has to be a
    // named variable to stay in force until the test ends.
    ScopedFixedClock clock(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    const auto on = [](int day, int hour = 10) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0)); };
    const auto at = [](BillBean made, const QDateTime &time) {
        made.billTime = time;
        return made;
    };
    // One hour before the statement day begins, so this 100 belongs to the previous cycle in every
    // case.
    saveBill(at(bill(1, 2, 1, 100), on(4, 23)));
    saveBill(at(bill(1, 2, 1, 30), on(5)));
    saveBill(at(bill(1, 1, 1, 10), on(10)));
    saveBill(at(bill(1, 5, 498, 500), on(11))); // the repayment itself
    saveBill(at(transfer(1, 2, 20), on(12)));
    BillBean incoming = at(transfer(2, 1, 50), on(13));
    // The account is the receiving side here, and the transfer counts with this amount of 7 rather
    // than 50.
    incoming.currencyAmount = 7;
    saveBill(incoming);
    BillBean paidLater = at(bill(1, 2, 1, 15), on(1));
    paidLater.payState = 2;
    // A bill paid later is placed by the time it was paid. It was made on the 1st, before the
    // cycle, but its 15 counts because of the payment on the 14th.
    paidLater.bnplPaidTime = on(14);
    saveBill(paidLater);
    BillBean ownCurrency = at(bill(1, 2, 1, 70), on(15));
    // The paid amount takes precedence over the bill's own amount, so 10 is subtracted and not 70.
    ownCurrency.payAmount = 10;
    saveBill(ownCurrency);

    const auto card = [](std::optional<qint64> outDay) {
        CashBean cash = account(1, 0);
        cash.isCredit = true;
        cash.outDay = outDay;
        return cash;
    };
    const struct
    {
        const char *name;
        // Values above 100 hold the day plus 100 and move the start to the next day: 5 begins on
        // the 5th, 105 on the 6th. Without a value there is no cycle and the amount is 0.
        std::optional<qint64> outDay;
        double repay;
    } cases[] = {
        {"from the statement day", 5, -30 + 10 - 20 + 7 - 15 - 10},
        {"from the day after it", 105, 10 - 20 + 7 - 15 - 10},
        {"no statement day", std::nullopt, 0},
    };
    for (const auto &c : cases) {
        // The statement day is taken from the manager's account list, so each case replaces that
        // list while the bills stay the same.
        manager().setCashes({card(c.outDay)});
        EXPECT_DOUBLE_EQ(manager().getCurrentRepayAmount(1), c.repay) << c.name;
    }
    EXPECT_EQ(manager().getCurrentRepayAmount(404), 0.0);
}

} // namespace
