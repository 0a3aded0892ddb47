// The account and loan totals the database keeps beside the bills, against
// the same figures summed over every bill, after every kind of write: equal
// to the cent, whoever wrote, and the balance pass publishes them.
#include "app/managers_rebinder.h"
#include "core/db/bill_account_sums.h"
#include "core/db/db.h"
#include "core/db/db_repair.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_multi_edit_writes.h"
#include "core/managers/cash_manager.h"

#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/dao_test_support.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace {

qint64 cents(double value)
{
    return std::llround(value * 100);
}

// Each loan's [in, out] summed over its bills, as the balance pass counts
// them: counted loans that are not deleted, countable bills only.
std::pair<double, double> loansOverBills(SqlConnection &sql)
{
    const QList<SqlRow> rows = sql.rawQuery(QStringLiteral(
        "SELECT total(case when A.income=4 and A.tid=501 then A.amount when A.income=4 and A.tid=509 then -A.amount "
        "else 0 end) AS loanIn, total(case when A.income=4 and A.tid=502 then A.amount when A.income=4 and A.tid=508 "
        "then -A.amount else 0 end) AS loanOut FROM bill_record AS A JOIN loan AS L ON L.lid = A.extend3 WHERE "
        "A.tid IN (501, 502, 508, 509) AND L.del IS NULL AND (L.reckon = 1 OR L.reckon IS NULL) AND +A.amount "
        "BETWEEN -1e15 AND 1e15"));
    return {rows.first().real(QStringLiteral("loanIn")), rows.first().real(QStringLiteral("loanOut"))};
}

// The kept rows as text, cents and bill counts only: what a fresh fill must
// give again.
QStringList keptRows(SqlConnection &sql)
{
    // As the account page reads them: filled first when an open left them
    // to fill after start-up.
    BillAccountSums::fillDaysIfPending(sql);
    QStringList rows;
    for (const SqlRow &row : sql.rawQuery(
             QStringLiteral("SELECT 'account ' || cid || ': ' || bills || ' ' || cents AS line FROM bill_account_sum "
                            "UNION ALL SELECT 'loan ' || lid || ': ' || bills || ' ' || inCents || ' ' || outCents "
                            "FROM bill_loan_sum UNION ALL SELECT 'day ' || cid || ' ' || day || ': ' || bills || ' ' "
                            "|| inCents || ' ' || outCents FROM bill_account_day_sum ORDER BY 1")))
        rows.append(row.text(QStringLiteral("line")));
    return rows;
}

class KeptBalancesTest : public CashPassTest
{
protected:
    static constexpr qint64 kAccounts[] = {1, 2, 3, 4};

    void arrange()
    {
        arrangeAccountsAndLoans();
        std::mt19937 random(20261230);
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        for (int i = 0; i < 120; ++i) {
            const int kind = pick(4);
            BillBean made = kind == 0 ? transfer(1 + pick(4), 1 + pick(4), (1 + pick(99999)) / 100.0)
                : kind == 1
                ? loanBill(1 + pick(3), std::array<qint64, 4> {501, 502, 508, 509}[size_t(pick(4))], 1 + pick(900))
                : bill(1 + pick(4), 1 + pick(2), 1 + pick(2), (1 + pick(99999)) / 100.0);
            // Sub-cent amounts, as a converted currency leaves them.
            if (pick(5) == 0)
                made.payAmount = *made.amount / 3;
            if (kind == 0 && pick(3) == 0)
                made.currencyAmount = *made.amount * 1.37;
            saveBill(made);
        }
        // Money that cannot be counted leaves its bill out, whichever column
        // holds it: the rebuild finds these bills apart from the others.
        const std::pair<const char *, int> uncountable[]
            = {{"refundAmount = 2e15", 0}, {"amount = '12abc'", 1}, {"payAmount = 9e999", 2}, {"discount = -3e15", 3}};
        for (const auto &[stored, offset] : uncountable)
            sql().execute(QStringLiteral("UPDATE bill_record SET %1 WHERE rid = (SELECT rid FROM bill_record WHERE "
                                         "cid IS NOT NULL AND income = 3 ORDER BY rid LIMIT 1 OFFSET %2)")
                              .arg(QLatin1String(stored))
                              .arg(offset));
    }

    // The kept figures against the sums over every bill, the pass's
    // published totals with them, and the kept rows against a fresh fill.
    void expectKeptAsSummed()
    {
        for (const qint64 cid : kAccounts) {
            SCOPED_TRACE(cid);
            const double summed = manager().billAmountOverBills(cid);
            EXPECT_EQ(cents(manager().billAmount(cid)), cents(summed));
            EXPECT_NEAR(manager().billAmount(cid), summed, 1e-6);
        }
        ASSERT_TRUE(runPass());
        for (const CashBean &cash : manager().cashes())
            EXPECT_EQ(cents(cash.billTotal), cents(manager().billAmountOverBills(cash.cid))) << *cash.cid;
        const auto [loanIn, loanOut] = loansOverBills(sql());
        EXPECT_EQ(cents(manager().statistics().get().loanIn), cents(loanIn));
        EXPECT_EQ(cents(manager().statistics().get().loanOut), cents(loanOut));
        const QStringList kept = keptRows(sql());
        sql().transaction([] { BillAccountSums::rebuild(sql()); });
        EXPECT_EQ(kept, keptRows(sql()));
    }

    void reopen()
    {
        replaceFileAndReopen([](SqlConnection &) {}, [] { return rebindManagers(); });
    }
};

TEST_F(KeptBalancesTest, EveryKindOfWriteLeavesTheKeptTotalsAsSummedOverEveryBill)
{
    arrange();
    startManager();
    expectKeptAsSummed();
    BillController &bills = BillController::instance();
    const auto lastRid = [] {
        return sql()
            .rawQuery(QStringLiteral("SELECT MAX(rid) AS rid FROM bill_record"))
            .first()
            .integer(QStringLiteral("rid"));
    };
    const auto someRids = [](int count) {
        QList<qint64> rids;
        for (const SqlRow &row : sql().rawQuery(
                 QStringLiteral("SELECT rid FROM bill_record WHERE cid IS NOT NULL ORDER BY rid LIMIT ?1"), {count}))
            rids.append(row.integer(QStringLiteral("rid")));
        return rids;
    };
    expectAfterEachWrite(
        {
            {"a saved expense", [&] { bills.createOrUpdateBill(bill(1, 2, 2, 12.34)); }},
            {"an edit to another account, kind and amount",
             [&] {
                 BillBean edited = *bills.billOf(someRids(1).first());
                 edited.cid = 3;
                 edited.income = 1;
                 edited.tid = 1;
                 edited.amount = 0.01;
                 bills.createOrUpdateBill(edited);
             }},
            {"a transfer with a fee and a credited amount",
             [&] {
                 BillBean moved = transfer(1, 2, 250);
                 moved.currencyAmount = 249.995;
                 const BillBean saved = bills.createOrUpdateBill(moved);
                 BillBean fee = bill(1, 2, SystemTid::fee, 1.5);
                 fee.extend1 = QString::number(*saved.rid);
                 bills.createOrUpdateBill(fee);
             }},
            {"a refund of an expense",
             [&] {
                 BillBean spent = bills.createOrUpdateBill(bill(2, 2, 2, 80));
                 BillBean refund = bill(2, 1, 506, 30);
                 refund.extend2 = QString::number(*spent.rid);
                 refund = bills.createOrUpdateBill(refund);
                 spent.extend2 = QString::number(*refund.rid);
                 bills.createOrUpdateBill(spent);
             }},
            {"a combined payment",
             [&] {
                 saveCombined(bill(4, 2, 2, 30), {10.005, 19.995});
             }},
            {"an imported batch (the grouped sums of a paused insert)",
             [&] {
                 QList<BillBean> imported;
                 for (int i = 0; i < 40; ++i)
                     imported.append(i % 3 == 0 ? transfer(2, 3, 1.01 * i) : bill(1 + i % 4, 1 + i % 2, 1, 0.07 * i));
                 imported.append(loanBill(1, 501, 77));
                 bills.insertBills(imported);
             }},
            {"a sync page (inserts and updates in one batch)",
             [&] {
                 SqlBatch batch = sql().batch();
                 batch.insert(QStringLiteral("bill_record"),
                              {{QStringLiteral("bid"), qint64(1)},
                               {QStringLiteral("cid"), qint64(4)},
                               {QStringLiteral("income"), qint64(1)},
                               {QStringLiteral("tid"), qint64(1)},
                               {QStringLiteral("amount"), 3.333},
                               {QStringLiteral("billTime"), qint64(1700000000000)}});
                 batch.update(QStringLiteral("bill_record"), {{QStringLiteral("amount"), 44.44}},
                              QStringLiteral("rid = ?"), {someRids(3).last()});
                 batch.commit();
             }},
            {"a batch edit of the account",
             [&] {
                 QList<BillBean> picked;
                 for (const qint64 rid : someRids(12))
                     picked.append(*bills.billOf(rid));
                 BillMultiEditValues values;
                 values.columns = {{QStringLiteral("cid"), SqlValue(qint64(2))}};
                 BillMultiEditWrites::save(picked, values);
             }},
            {"deleted bills",
             [&] {
                 QList<BillBean> doomed;
                 for (const qint64 rid : someRids(5))
                     doomed.append(*bills.billOf(rid));
                 bills.deleteBills(doomed);
             }},
            {"a REPLACE of a bill by another account's",
             [&] {
                 sql().execute(QStringLiteral("REPLACE INTO bill_record (rid, bid, cid, income, tid, amount, billTime) "
                                              "VALUES (?1, 1, 1, 2, 2, 9.99, 1700000000000)"),
                               {lastRid()});
             }},
            {"a category's bills moved to another, a bill made a balance correction and then another settlement",
             [&] {
                 sql().execute(QStringLiteral("UPDATE bill_record SET tid = 2 WHERE tid = 1"));
                 const qint64 rid = someRids(2).last();
                 sql().execute(QStringLiteral("UPDATE bill_record SET income = 5, tid = 498 WHERE rid = ?1"), {rid});
                 // Only the type changes: the correction's money leaves the account.
                 sql().execute(QStringLiteral("UPDATE bill_record SET tid = 499 WHERE rid = ?1"), {rid});
             }},
            {"a loan deleted and a bill of it moved",
             [&] {
                 sql().execute(QStringLiteral("UPDATE bill_record SET extend3 = '2' WHERE rid = (SELECT MIN(rid) FROM "
                                              "bill_record WHERE extend3 = '1')"));
                 sql().execute(QStringLiteral("UPDATE loan SET reckon = 1 WHERE lid = 2"));
             }},
            {"a restore of a backup of the file", [&] { restoreFromBackupOfFile([] { return rebindManagers(); }); }},
            {"a repair",
             [&] {
                 ASSERT_EQ(DBRepair::fixDatabase(sql(), DB::instance().database().changeListener()), std::nullopt);
             }},
            {"an open under another time zone",
             [&] {
                 {
                     const ScopedTimeZone zone("America/New_York");
                     reopen();
                     bills.createOrUpdateBill(bill(3, 1, 1, 0.5));
                     drainEvents();
                     expectKeptAsSummed();
                 }
                 // Back in the first zone, the accounts' local days are its own again.
                 reopen();
             }},
        },
        [&] { expectKeptAsSummed(); });
}

// Totals that no longer match their bills (a build with other terms, a
// trigger lost, a batch's pause committed) are filled again at the next
// open; a file in order is left as it is.
TEST_F(KeptBalancesTest, AnOpenFillsAgainWhatNoLongerMatchesItsBills)
{
    arrange();
    startManager();
    const QList<KeptFiguresDamage> damages {
        {"another fingerprint", "UPDATE bill_account_sum_key SET key = 'earlier'"},
        {"a lost trigger", "DROP TRIGGER bill_account_sum_update_new"},
        {"a changed trigger",
         "DROP TRIGGER bill_account_sum_delete|CREATE TRIGGER bill_account_sum_delete AFTER DELETE ON bill_record "
         "BEGIN SELECT 1; END"},
        {"a committed pause", "INSERT INTO bill_month_sum_pause (paused) VALUES (1)"},
        {"no tables",
         "DROP TRIGGER bill_account_sum_insert|DROP TRIGGER bill_account_sum_delete|DROP TRIGGER "
         "bill_account_sum_update_old|DROP TRIGGER bill_account_sum_update_new|DROP TABLE bill_account_sum|DROP "
         "TABLE bill_loan_sum"},
    };
    // The figures gone wrong, then the damage, and a write while it stood.
    reopenAfterEachDamage(
        damages, QStringLiteral("UPDATE bill_account_sum SET cents = cents + 100"), [this] { expectKeptAsSummed(); },
        [] { return rebindManagers(); });
    // In order: the open leaves the rows as they are (here wrong on purpose,
    // which only a fill would put right).
    replaceFileAndReopen(
        [](SqlConnection &file) { file.execute(QStringLiteral("UPDATE bill_account_sum SET rest = 7")); },
        [] { return rebindManagers(); });
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_account_sum WHERE rest = 7")).value(0),
              integers(QStringLiteral("SELECT count(*) FROM bill_account_sum")).value(0));
}

// The accounts' day sums read every bill's row to be filled, seconds at a
// million bills: an open that must fill them (here the kept figures of
// another build) fills the totals before the first screen and leaves the
// day sums empty, marked unfilled, to a step after it; a write in between
// is counted by the fill.
TEST_F(KeptBalancesTest, AnOpenLeavesTheAccountDaySumsToFillAfterTheFirstScreen)
{
    arrange();
    startManager();
    replaceFileAndReopen(
        [](SqlConnection &file) { file.execute(QStringLiteral("UPDATE bill_account_sum_key SET key = 'earlier'")); },
        [] { return rebindManagers(); });
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum_filled")).value(0), 0);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum")).value(0), 0);
    EXPECT_TRUE(DB::instance().database().deferredIndexes().contains(QLatin1String(BillAccountSums::kDaysFillStep)));
    BillController::instance().createOrUpdateBill(bill(1, 2, 2, 7.77));
    drainEvents();
    while (DB::instance().database().makeNextDeferredIndex()) { }
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum_filled")).value(0), 1);
    EXPECT_GT(integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum")).value(0), 0);
    expectKeptAsSummed();
}

} // namespace

namespace {

// The day rows of `cid` as text, as keptRows gives them.
QStringList dayRowsOf(SqlConnection &sql, qint64 cid)
{
    QStringList rows;
    for (const SqlRow &row :
         sql.rawQuery(QStringLiteral("SELECT day || ': ' || bills || ' ' || inCents || ' ' || outCents AS line FROM "
                                     "bill_account_day_sum WHERE cid = ?1 ORDER BY day"),
                      {cid}))
        rows.append(row.text(QStringLiteral("line")));
    return rows;
}

} // namespace

class KeptDaysFillTest : public KeptBalancesTest
{
protected:
    // Reopens with the kept figures of another build, which leaves every
    // account's day sums to fill after the first screen.
    void reopenUnfilled()
    {
        replaceFileAndReopen(
            [](SqlConnection &file) {
                file.execute(QStringLiteral("UPDATE bill_account_sum_key SET key = 'earlier'"));
            },
            [] { return rebindManagers(); });
    }

    static qint64 pendingAccounts()
    {
        return integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum_pending")).value(0);
    }

    // Runs the steps after the first screen until one more account is filled.
    static void fillOneAccount()
    {
        const qint64 before = pendingAccounts();
        while (pendingAccounts() == before && DB::instance().database().makeNextDeferredIndex()) { }
        ASSERT_EQ(pendingAccounts(), before - 1);
    }

    static void finishSteps()
    {
        while (DB::instance().database().makeNextDeferredIndex()) { }
        EXPECT_EQ(pendingAccounts(), 0);
        EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum_filled")).value(0), 1);
    }

    // Writes touching an account that is filled and one that is not, as
    // account 1 is filled first.
    static void writeAcrossAccounts(SqlConnection &file)
    {
        file.execute(QStringLiteral("UPDATE bill_record SET amount = amount + 3.5 WHERE rid IN (SELECT rid FROM "
                                    "bill_record WHERE cid = 1 ORDER BY rid LIMIT 3)"));
        file.execute(QStringLiteral("UPDATE bill_record SET cid = 4 WHERE rid = (SELECT rid FROM bill_record WHERE "
                                    "cid = 1 AND income = 2 ORDER BY rid DESC LIMIT 1)"));
        file.execute(QStringLiteral("DELETE FROM bill_record WHERE rid = (SELECT rid FROM bill_record WHERE cid = 3 "
                                    "ORDER BY rid LIMIT 1)"));
    }
};

// One account a step: a save between two accounts' fills is counted for
// the account already filled by the triggers and for the other by its fill.
TEST_F(KeptDaysFillTest, AWriteBetweenTwoAccountsFillsEndsAsAFreshFill)
{
    arrange();
    startManager();
    reopenUnfilled();
    EXPECT_EQ(pendingAccounts(), 4);
    fillOneAccount();
    BillController::instance().createOrUpdateBill(transfer(1, 4, 41.25));
    BillController::instance().createOrUpdateBill(bill(2, 1, 1, 9.99));
    writeAcrossAccounts(sql());
    drainEvents();
    fillOneAccount();
    EXPECT_EQ(pendingAccounts(), 2);
    finishSteps();
    expectKeptAsSummed();
}

// A run that ends between two accounts' fills goes on at the next open with
// the accounts it left, a write to the file in between included.
TEST_F(KeptDaysFillTest, AKilledFillGoesOnAtTheNextOpen)
{
    arrange();
    startManager();
    reopenUnfilled();
    fillOneAccount();
    fillOneAccount();
    const QStringList filledFirst = dayRowsOf(sql(), 1);
    ASSERT_FALSE(filledFirst.isEmpty());
    replaceFileAndReopen([](SqlConnection &file) { writeAcrossAccounts(file); }, [] { return rebindManagers(); });
    EXPECT_EQ(pendingAccounts(), 2);
    EXPECT_TRUE(DB::instance().database().deferredIndexes().contains(QLatin1String(BillAccountSums::kDaysFillStep)));
    // Not emptied again: account 1 holds its rows, the write counted in.
    EXPECT_FALSE(dayRowsOf(sql(), 1).isEmpty());
    EXPECT_NE(dayRowsOf(sql(), 1), filledFirst);
    finishSteps();
    expectKeptAsSummed();
}

// The account page reads an account before its step: it fills that account
// alone, to the figures of a fresh fill.
TEST_F(KeptDaysFillTest, AReaderFillsOnlyItsOwnAccount)
{
    arrange();
    startManager();
    reopenUnfilled();
    BillController::instance().createOrUpdateBill(transfer(4, 3, 12.5));
    drainEvents();
    BillAccountSums::fillDaysIfPending(sql(), 3);
    EXPECT_EQ(pendingAccounts(), 3);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_account_day_sum_pending WHERE cid = 3")).value(0), 0);
    const QStringList read = dayRowsOf(sql(), 3);
    sql().transaction([] { BillAccountSums::rebuildDays(sql()); });
    EXPECT_FALSE(read.isEmpty());
    EXPECT_EQ(read, dayRowsOf(sql(), 3));
}

// The busiest account is filled a few days at a time: writes between the
// steps, to days already filled and still to fill and to bills without a day,
// end as a fresh fill.
TEST_F(KeptDaysFillTest, AnAccountFilledDaysAtATimeEndsAsAFreshFill)
{
    arrange();
    // Three bills a day over forty days.
    sql().execute(QStringLiteral("UPDATE bill_record SET billTime = 1700000000000 + rid * 28800000"));
    sql().execute(QStringLiteral("UPDATE bill_record SET billTime = NULL WHERE rid IN (SELECT rid FROM bill_record "
                                 "WHERE cid = 1 ORDER BY rid LIMIT 2)"));
    sql().execute(QStringLiteral("UPDATE bill_record SET billTime = -300000000000 WHERE rid IN (SELECT rid FROM "
                                 "bill_record WHERE toCid = 1 ORDER BY rid LIMIT 2)"));
    startManager();
    reopenUnfilled();
    int steps = 0;
    bool more = true;
    while (more) {
        sql().transaction([&] { more = BillAccountSums::fillNextDays(sql(), 3); });
        ++steps;
        if (steps % 4 == 0) {
            const qint64 shift = steps % 8 == 0 ? 86400000LL * 40 : -86400000LL * 40;
            sql().execute(QStringLiteral("UPDATE bill_record SET billTime = billTime + ?1, amount = amount + 1 WHERE "
                                         "rid IN (SELECT rid FROM bill_record WHERE cid = 1 OR toCid = 1 ORDER BY "
                                         "random() LIMIT 3)"),
                          {shift});
            BillController::instance().createOrUpdateBill(transfer(2, 1, 3.33 * steps));
            drainEvents();
        }
    }
    EXPECT_GT(steps, 12);
    EXPECT_EQ(pendingAccounts(), 0);
    expectKeptAsSummed();
}
