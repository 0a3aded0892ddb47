// The pass after saved bills that named themselves re-reads the kept
// totals and only those bills' pending amounts; whatever it publishes must
// be what a pass reading everything again publishes.
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/keyed_timers.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_bill_totals.h"
#include "core/managers/cash_manager.h"

#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/dao_test_support.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// Everything a pass publishes, as plain values compared exactly.
struct Published
{
    CashStatistics overall;
    QMap<qint64, CashStatistics> books;
    QList<CashBean> cashes;
};

void expectSameStatistics(const CashStatistics &actual, const CashStatistics &expected, const QString &what)
{
    SCOPED_TRACE(what.toStdString());
    EXPECT_EQ(actual.posAmount, expected.posAmount);
    EXPECT_EQ(actual.negAmount, expected.negAmount);
    EXPECT_EQ(actual.installmentAmount, expected.installmentAmount);
    EXPECT_EQ(actual.bnplAmount, expected.bnplAmount);
    EXPECT_EQ(actual.loanIn, expected.loanIn);
    EXPECT_EQ(actual.loanOut, expected.loanOut);
    EXPECT_EQ(actual.initAmount, expected.initAmount);
    EXPECT_EQ(actual.hasArchiveCash, expected.hasArchiveCash);
    EXPECT_EQ(actual.hasHideCash, expected.hasHideCash);
    EXPECT_EQ(actual.reimbursed, expected.reimbursed);
    EXPECT_EQ(actual.unreimbursed, expected.unreimbursed);
    EXPECT_EQ(actual.goldQuantity, expected.goldQuantity);
    EXPECT_EQ(actual.goldAmount, expected.goldAmount);
    EXPECT_EQ(actual.fixedDeposit, expected.fixedDeposit);
    EXPECT_EQ(actual.fixedDepositUpcoming, expected.fixedDepositUpcoming);
    ASSERT_EQ(actual.cashs.size(), expected.cashs.size());
    for (qsizetype i = 0; i < actual.cashs.size(); ++i) {
        EXPECT_EQ(actual.cashs[i].cid, expected.cashs[i].cid);
        EXPECT_EQ(actual.cashs[i].billTotal, expected.cashs[i].billTotal) << "account " << i;
        EXPECT_EQ(actual.cashs[i].lockLimit, expected.cashs[i].lockLimit) << "account " << i;
    }
}

void expectSamePublished(const Published &actual, const Published &expected)
{
    expectSameStatistics(actual.overall, expected.overall, QStringLiteral("overall"));
    ASSERT_EQ(actual.books.keys(), expected.books.keys());
    for (auto it = expected.books.cbegin(); it != expected.books.cend(); ++it)
        expectSameStatistics(actual.books.value(it.key()), *it, QStringLiteral("book %1").arg(it.key()));
    ASSERT_EQ(actual.cashes.size(), expected.cashes.size());
    for (qsizetype i = 0; i < actual.cashes.size(); ++i)
        EXPECT_EQ(actual.cashes[i].billTotal, expected.cashes[i].billTotal) << "cid " << *actual.cashes[i].cid;
}

class CashIncrementalTest : public CashPassTest
{
protected:
    Published published() const
    {
        return {manager().statistics().get(), manager().bookStatistics().get(), manager().cashes()};
    }

    // Delivers the bill events and runs the pass they scheduled at once;
    // false when they scheduled none or it published nothing.
    bool runScheduledPass()
    {
        drainEvents();
        const int before = publishedPasses();
        if (!manager().loadPendingNow())
            return false;
        return processEventsUntil([&] { return publishedPasses() > before; });
    }

    void arrange() { arrangeAccountsAndLoans(); }
};

// One random bill of any kind the totals count: incomes, expenses (some
// reimbursable, some pending pay-later), transfers (some to the same
// account, some with a credited amount), loan bills, settlements.
BillBean randomBill(std::mt19937 &random)
{
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::optional<qint64> accounts[] = {1, 2, 3, 4, std::nullopt};
    BillBean bill;
    bill.bid = 1 + pick(2);
    bill.cid = accounts[pick(5)];
    bill.amount = (1 + pick(100000)) / 100.0;
    bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000 + pick(1000) * 60000);
    switch (pick(5)) {
    case 0:
        bill.income = 1;
        bill.tid = 1;
        break;
    case 1:
        bill.income = 2;
        bill.tid = 2;
        if (pick(3) == 0)
            bill.canReimbursement = true;
        if (pick(3) == 0) {
            bill.payState = 1;
            bill.bnplPreCid = accounts[pick(5)];
        }
        break;
    case 2:
        bill.income = 3;
        bill.tid = 497;
        bill.toCid = accounts[pick(5)];
        if (pick(2) == 0)
            bill.currencyAmount = *bill.amount * 2;
        break;
    case 3: {
        const qint64 tids[] = {501, 502, 508, 509};
        bill.income = 4;
        bill.tid = tids[pick(4)];
        bill.extend3 = QString::number(1 + pick(3)); // loan 3 does not exist
        break;
    }
    default:
        bill.income = 5;
        bill.tid = pick(2) == 0 ? 498 : 499;
        break;
    }
    if (pick(4) == 0)
        bill.payAmount = *bill.amount / 2;
    return bill;
}

TEST_F(CashIncrementalTest, APassAfterNamedSavesPublishesWhatAFullPassDoes)
{
    arrange();
    const std::uint32_t seed = 20261215;
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int i = 0; i < 40; ++i)
        saveBill(randomBill(random));
    startManager();

    const BillController &bills = BillController::instance();
    const auto someBill = [&]() -> std::optional<BillBean> {
        const QList<SqlRow> rows = sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid"));
        if (rows.isEmpty())
            return std::nullopt;
        return bills.billOf(rows.at(pick(int(rows.size()))).integer(QStringLiteral("rid")));
    };

    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step);
        const int operation = pick(6);
        if (operation == 0) {
            bills.createOrUpdateBill(randomBill(random));
        } else if (operation == 1 || operation == 2) {
            std::optional<BillBean> bill = someBill();
            ASSERT_TRUE(bill);
            // Another kind, account, amount, pay state or target, keeping
            // its id.
            BillBean changed = randomBill(random);
            changed.rid = bill->rid;
            changed.extend2 = bill->extend2;
            bills.createOrUpdateBill(changed);
        } else if (operation == 3) {
            if (std::optional<BillBean> bill = someBill())
                bills.deleteBill(*bill);
        } else if (operation == 4) {
            QList<BillBean> inserted;
            for (int n = 1 + pick(4); n > 0; --n)
                inserted.append(randomBill(random));
            bills.insertBills(inserted);
        } else {
            // A refund of a pending bill: the pending amount shrinks by it.
            BillBean pending = randomBill(random);
            pending.income = 2;
            pending.tid = 2;
            pending.payState = 1;
            pending = bills.createOrUpdateBill(pending);
            BillBean refund = randomBill(random);
            refund.income = 1;
            refund.tid = 506;
            refund.payState.reset();
            refund.amount = *pending.amount / 4;
            refund.extend2 = QString::number(*pending.rid);
            refund = bills.createOrUpdateBill(refund);
            pending.extend2 = QString::number(*refund.rid);
            bills.createOrUpdateBill(pending);
        }
        // Each event patched the kept totals as it arrived, before any pass.
        drainEvents();
        QHash<qint64, std::optional<double>> patched;
        for (const qint64 cid : {1, 2, 3, 4})
            patched.insert(cid, manager().knownBillAmount(cid));
        ASSERT_TRUE(runScheduledPass());
        const Published incremental = published();
        ASSERT_TRUE(runPass());
        expectSamePublished(incremental, published());
        for (const CashBean &cash : manager().cashes()) {
            const std::optional<double> known = patched.value(*cash.cid);
            // Bulk inserts that name no bills leave it to the pass.
            if (known)
                EXPECT_EQ(*known, cash.billTotal) << "account " << *cash.cid;
            else
                EXPECT_EQ(operation, 4) << "account " << *cash.cid;
        }
        if (HasFailure())
            return;
    }
}

TEST_F(CashIncrementalTest, TheHeaderBalanceTakesThePatchedTotalOnlyWhenNoChangeCanHaveMissedIt)
{
    arrange();
    saveBill(bill(1, 1, 1, 40));
    startManager();
    BillController &bills = BillController::instance();
    const auto header = [](qint64 cid) {
        std::optional<double> value;
        QObject context;
        auto stream = CashManager::instance().newAssetsStream(cid);
        stream->listen(&context, [&value](const std::optional<double> &balance) { value = balance.value_or(0); });
        EXPECT_TRUE(processEventsUntil([&value] { return value.has_value(); }));
        return value.value_or(-1e9);
    };

    // A saved bill: its event patched the totals the header reads.
    bills.createOrUpdateBill(bill(1, 2, 1, 15.25));
    drainEvents();
    ASSERT_EQ(manager().knownBillAmount(1), std::optional<double>(40 - 15.25));
    EXPECT_DOUBLE_EQ(header(1), 100 + 40 - 15.25);
    // A credit account starts below zero by its limit, as in the statement.
    bills.createOrUpdateBill(transfer(1, 3, 20));
    drainEvents();
    EXPECT_DOUBLE_EQ(header(3), 5000 - 5000 + 20);
    EXPECT_DOUBLE_EQ(header(1), 100 + 40 - 15.25 - 20);
    // An account that is gone reads 0, its bills left over or not.
    EXPECT_DOUBLE_EQ(header(99), 0);

    // A write that no event names yet: the header reads the table itself.
    saveBill(bill(2, 1, 1, 7));
    drainEvents();
    EXPECT_FALSE(manager().knownBillAmount(2).has_value());
    EXPECT_DOUBLE_EQ(header(2), 50 + 7);
}

// The header's balance, live, against the statement over the account's
// whole history after every kind of write, one after another before the
// loop runs included: the kept totals may be taken only for writes whose
// events named their bills, and never when a write came that none names.
TEST_F(CashIncrementalTest, TheLiveHeaderBalanceNeverLagsBehindAWrite)
{
    arrange();
    saveBill(bill(1, 1, 1, 40));
    saveBill(transfer(2, 1, 12.5));
    startManager();
    BillController &bills = BillController::instance();
    std::optional<double> shown;
    QObject context;
    auto stream = manager().newAssetsStream(1);
    stream->listen(&context, [&shown](const std::optional<double> &balance) { shown = balance; });
    ASSERT_TRUE(processEventsUntil([&shown] { return shown.has_value(); }));
    const auto statement = [] { return 100 + manager().billAmountOverBills(1); };
    EXPECT_DOUBLE_EQ(*shown, statement());

    const auto storedRid = [] {
        return *sql()
                    .rawQuery(QStringLiteral("SELECT MAX(rid) FROM bill_record WHERE cid = 1"))
                    .first()
                    .at(0)
                    .integer();
    };
    const struct
    {
        const char *name;
        std::function<void()> write;
        // Whether the kept totals hold every write afterwards, with no
        // statement over the whole history needed.
        bool kept;
    } cases[] = {
        {"a save", [&] { bills.createOrUpdateBill(bill(1, 2, 1, 5)); }, true},
        {"a save followed at once by another",
         [&] {
             bills.createOrUpdateBill(bill(1, 2, 1, 6));
             bills.createOrUpdateBill(transfer(1, 2, 7));
         },
         true},
        {"an edit, then a deletion",
         [&] {
             std::optional<BillBean> stored = bills.billOf(storedRid());
             stored->amount = 8.25;
             bills.createOrUpdateBill(*stored);
             bills.deleteBill(*bills.billOf(storedRid()));
         },
         true},
        {"bills inserted together",
         [&] {
             QList<BillBean> inserted {bill(1, 1, 1, 3), bill(1, 2, 1, 1.5)};
             bills.insertBills(inserted);
         },
         true},
        {"a write without a bill event", [&] { saveBill(bill(1, 2, 1, 9)); }, false},
        {"a save followed at once by a write without an event",
         [&] {
             bills.createOrUpdateBill(bill(1, 2, 1, 10));
             saveBill(bill(1, 1, 1, 11));
         },
         false},
        {"a write without an event followed at once by a save",
         [&] {
             saveBill(bill(1, 1, 1, 12));
             bills.createOrUpdateBill(bill(1, 2, 1, 13));
         },
         false},
        {"a save announced again by its caller after further writes",
         [&] {
             bills.createOrUpdateBill(bill(1, 2, 1, 14));
             sql().execute(QStringLiteral("UPDATE bill_record SET amount = 15 WHERE rid = ?1"), {storedRid()});
             DB::instance().streamController().announce(QStringLiteral("bill_record"));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from totals that hold every bill.
        ASSERT_TRUE(runPass());
        ASSERT_TRUE(manager().knownBillAmount(1).has_value());
        shown.reset();
        c.write();
        ASSERT_TRUE(processEventsUntil([&shown] { return shown.has_value(); }));
        drainEvents();
        EXPECT_DOUBLE_EQ(*shown, statement());
        EXPECT_EQ(manager().knownBillAmount(1).has_value(), c.kept);
        if (c.kept)
            EXPECT_DOUBLE_EQ(*manager().knownBillAmount(1), manager().billAmountOverBills(1));
    }
}

// The first reading of a header opened at once after a write, before the
// loop delivered its notice or its event: never the totals as they stood
// before it.
TEST_F(CashIncrementalTest, TheFirstReadingOfAHeaderCountsTheWritesJustMade)
{
    arrange();
    saveBill(bill(1, 1, 1, 40));
    startManager();
    BillController &bills = BillController::instance();
    const auto opened = [](qint64 cid) {
        Emissions<std::optional<double>> header(manager().newAssetsStream(cid));
        return header.values.isEmpty() ? -1e9 : header.latest().value_or(-1e9);
    };
    EXPECT_DOUBLE_EQ(opened(1), 140);
    saveBill(bill(1, 2, 1, 9));
    EXPECT_DOUBLE_EQ(opened(1), 131);
    ASSERT_TRUE(runPass());
    bills.createOrUpdateBill(bill(1, 2, 1, 1));
    EXPECT_DOUBLE_EQ(opened(1), 130);
    bills.createOrUpdateBill(transfer(1, 3, 20));
    EXPECT_DOUBLE_EQ(opened(3), 20);
    EXPECT_DOUBLE_EQ(opened(1), 110);
    ASSERT_TRUE(manager().knownBillAmount(1).has_value());
}

// Money that cannot be counted (text, infinite, beyond ±1e15) in any money
// column of a bill leaves the bill out of the kept totals as it does of the
// statement over the account's whole history: not only the money its share
// is made of, but its refund amount, rate, discount or the amount of the
// other side of a transfer too. Whichever way the bill came: in the file
// when every bill is read, written and then named by an event, or saved
// through the controller (which refuses an infinity, so finite values only).
TEST_F(CashIncrementalTest, UncountableMoneyIsLeftOutOfTheKeptTotalsAsInTheStatement)
{
    arrange();
    saveBill(bill(1, 1, 1, 40));
    BillBean credited = transfer(2, 1, 5);
    credited.cid.reset();
    BillBean paid = transfer(1, 2, 5);
    paid.toCid.reset();
    BillBean partlyPaid = bill(1, 2, 1, 5);
    partlyPaid.payAmount = 3;
    const struct
    {
        const char *name;
        BillBean bill;
        std::optional<double> BillBean::*field;
        const char *column;
        const char *stored;
    } cases[] = {
        {"text amount", bill(1, 2, 1, 5), &BillBean::amount, "amount", "'abc'"},
        {"text amount that starts with digits", bill(1, 2, 1, 5), &BillBean::amount, "amount", "'12abc'"},
        {"infinite amount", bill(1, 2, 1, 5), &BillBean::amount, "amount", "9e999"},
        {"amount beyond the limit", bill(1, 1, 1, 5), &BillBean::amount, "amount", "2e15"},
        {"infinite paid amount", bill(1, 2, 1, 5), &BillBean::payAmount, "payAmount", "-9e999"},
        {"amount beyond the limit beside a paid amount", partlyPaid, &BillBean::amount, "amount", "7e15"},
        {"transfer credited beyond the limit", credited, &BillBean::currencyAmount, "currencyAmount", "3e15"},
        {"transfer paid beyond the limit", paid, &BillBean::payAmount, "payAmount", "-4e15"},
        {"refund amount beyond the limit", bill(1, 2, 1, 5), &BillBean::refundAmount, "refundAmount", "2e15"},
        {"infinite refund amount", bill(2, 1, 1, 5), &BillBean::refundAmount, "refundAmount", "9e999"},
        {"exchange rate beyond the limit", bill(1, 1, 1, 5), &BillBean::exchangerate, "exchangerate", "2e15"},
        {"discount beyond the limit", bill(2, 2, 1, 5), &BillBean::discount, "discount", "-3e15"},
        {"transfer out credited beyond the limit, its paying account", transfer(1, 2, 5), &BillBean::currencyAmount,
         "currencyAmount", "5e15"},
        {"transfer in paid beyond the limit, its receiving account", transfer(1, 2, 5), &BillBean::payAmount,
         "payAmount", "6e15"},
    };
    const auto storeRaw = [](const auto &c) {
        const qint64 rid = saveBill(c.bill);
        sql().execute(QStringLiteral("UPDATE bill_record SET %1 = %2 WHERE rid = ?1")
                          .arg(QLatin1String(c.column), QLatin1String(c.stored)),
                      {rid});
        return rid;
    };
    const auto header = [](qint64 cid) {
        Emissions<std::optional<double>> opened(manager().newAssetsStream(cid));
        return opened.values.isEmpty() ? -1e9 : opened.latest().value_or(-1e9);
    };
    // The kept total when it holds every write (kept), the header and, once
    // a pass has run, the published total: each equal to the statement.
    const auto expectAsTheStatement = [&](bool kept, bool passed) {
        for (const qint64 cid : {1, 2}) {
            SCOPED_TRACE(cid);
            const double statement = manager().billAmountOverBills(cid);
            ASSERT_EQ(manager().knownBillAmount(cid).has_value(), kept);
            if (kept)
                EXPECT_DOUBLE_EQ(*manager().knownBillAmount(cid), statement);
            EXPECT_DOUBLE_EQ(header(cid), manager().cashOf(cid).amount + statement);
            if (passed)
                EXPECT_DOUBLE_EQ(manager().cashOf(cid).billTotal, statement);
        }
    };

    {
        SCOPED_TRACE("in the file when every bill is read");
        for (const auto &c : cases)
            storeRaw(c);
        startManager();
        expectAsTheStatement(true, true);
        EXPECT_DOUBLE_EQ(manager().billAmount(1), 40);
        EXPECT_DOUBLE_EQ(manager().billAmount(2), 0);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("written, then named by an event");
            const qint64 rid = storeRaw(c);
            AppEventBus::instance().post(EventBill {BillChange::updatedOne, {rid}});
            ASSERT_TRUE(runScheduledPass());
            expectAsTheStatement(false, true);
        }
        bool finite = false;
        const double value = QByteArray(c.stored).toDouble(&finite);
        if (!finite || !std::isfinite(value))
            continue;
        SCOPED_TRACE("saved through the controller");
        ASSERT_TRUE(runPass());
        BillBean saved = c.bill;
        saved.*c.field = value;
        BillController::instance().createOrUpdateBill(saved);
        drainEvents();
        expectAsTheStatement(true, false);
        ASSERT_TRUE(runScheduledPass());
        expectAsTheStatement(true, true);
    }
}

// Every full reading of the kept totals looks for those bills: through
// their own index, normally empty, never through every row of the table.
TEST_F(CashIncrementalTest, TheBillsLeftOutAreFoundThroughTheirOwnIndex)
{
    QString plan;
    for (const SqlRow &row : sql().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + CashBillTotals::leftOutBillsSql()))
        plan += row.text(QStringLiteral("detail")) + u'\n';
    EXPECT_TRUE(plan.contains(QStringLiteral("INDEX index_bill_record_uncountable"))) << plan.toStdString();
}

TEST_F(CashIncrementalTest, EveryPassCountsEveryWriteWhetherAnEventNamedItOrNot)
{
    addAccount(account(1, 100));
    startManager();
    const BillController &bills = BillController::instance();

    // Written without an event: the totals the database keeps count it
    // all the same, so the pass a named save schedules shows it too.
    saveBill(bill(1, 2, 1, 30));
    bills.createOrUpdateBill(bill(1, 1, 1, 5));
    ASSERT_TRUE(runScheduledPass());
    EXPECT_DOUBLE_EQ(manager().cashes().first().billTotal, 5 - 30);

    const struct
    {
        const char *name;
        EventBill event;
    } broad[] = {
        {"broad", EventBill {BillChange::broad, {}}},
        {"created without ids", EventBill {BillChange::created, {}}},
        {"bulk insert without ids", EventBill {BillChange::insertedBulk, {}}},
    };
    double expected = 5 - 30;
    for (const auto &c : broad) {
        SCOPED_TRACE(c.name);
        saveBill(bill(1, 2, 1, 1));
        expected -= 1;
        AppEventBus::instance().post(c.event);
        ASSERT_TRUE(runScheduledPass());
        EXPECT_DOUBLE_EQ(manager().cashes().first().billTotal, expected);
    }

    // Anything else that schedules a pass (here an account change) reads
    // every bill too.
    saveBill(bill(1, 2, 1, 2));
    CashBean changed = manager().cashes().first();
    changed.name = QStringLiteral("renamed");
    manager().updateCash(changed);
    ASSERT_TRUE(processEventsUntil([&] { return manager().cashes().first().name == QStringLiteral("renamed"); }));
    ASSERT_TRUE(runScheduledPass());
    EXPECT_DOUBLE_EQ(manager().cashes().first().billTotal, expected - 2);
}

TEST_F(CashIncrementalTest, AFailedPassLeavesTheNextToReadEveryBill)
{
    addAccount(account(1, 100));
    startManager();
    saveBill(bill(1, 2, 1, 30)); // no event
    sql().execute(QStringLiteral("ALTER TABLE installment RENAME TO installment_away"));
    BillController::instance().createOrUpdateBill(bill(1, 1, 1, 5));
    drainEvents();
    ASSERT_TRUE(manager().loadPendingNow());
    ASSERT_TRUE(processEventsUntil([] { return loggedText().contains(QStringLiteral("loadCashs")); }));
    sql().execute(QStringLiteral("ALTER TABLE installment_away RENAME TO installment"));

    BillController::instance().createOrUpdateBill(bill(1, 1, 1, 7));
    ASSERT_TRUE(runScheduledPass());
    EXPECT_DOUBLE_EQ(manager().cashes().first().billTotal, 7 + 5 - 30);
}

} // namespace
