// The reimbursement tabs' month figures, read from the figures the database
// keeps beside the bills, against the same months summed over every listed
// bill read whole: equal to the cent after every kind of write, for both
// tabs, both settings, the account filters and an archived bill.
#include "features/functions/reimburse/reimburse_controller.h"

#include "app/managers_rebinder.h"
#include "core/db/bill_reimburse_sums.h"
#include "core/db/db.h"
#include "core/db/db_repair.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_multi_edit_writes.h"
#include "core/managers/book_manager.h"

#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/kept_sums.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace ReimburseKeptFiguresTests {

// A month as the comparison shows it: its key and bill count.
QString monthLine(const ReimburseBillMonthStats &month)
{
    // Text rather than the struct, so that a mismatch prints readable lines. The money stays out
    // of it because the lists are compared for exact equality, while the sums need a tolerance.
    return QStringLiteral("%1: %2 bills").arg(month.month.toString(Qt::ISODate)).arg(month.billCount());
}

// The months, their counts and their money equal: to well below a cent, so
// that two sums of the same half-cent amounts in another order, which may
// round to neighbouring cents, still agree.
void expectSameMonths(const QList<ReimburseBillMonthStats> &read, const QList<ReimburseBillMonthStats> &expected)
{
    QStringList readLines;
    QStringList expectedLines;
    for (const ReimburseBillMonthStats &month : read)
        readLines.append(monthLine(month));
    for (const ReimburseBillMonthStats &month : expected)
        expectedLines.append(monthLine(month));
    // Months must agree in number and order before the loop indexes both lists by i. On a mismatch
    // ASSERT_EQ leaves this helper only; the calling test goes on with its next comparison.
    ASSERT_EQ(readLines, expectedLines);
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_NEAR(read.at(i).total, expected.at(i).total, 1e-6) << readLines.at(i).toStdString();
        EXPECT_NEAR(read.at(i).reimbursed, expected.at(i).reimbursed, 1e-6) << readLines.at(i).toStdString();
    }
}

// Gives both tests their bills and the comparison. The tests call arrange() before startManager(),
// change the file in some way, then call expectKeptAsSummed(), which may run any number of times
// on the same database.
class ReimburseKeptFiguresTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        BillBookBean book;
        book.bid = 1;
        book.name = QStringLiteral("日常");
        BookManager::instance().setBookListForTest({book});
    }

    void TearDown() override
    {
        // The book list belongs to a shared instance that outlives the test, so it is emptied
        // here, before the base takes its own environment down.
        BookManager::instance().setBookListForTest({});
        CashPassTest::TearDown();
    }

    // Builds a bill without saving it, so callers can still change or clear fields before the
    // write.
    static BillBean reimbursable(qint64 cid, double amount, const QDateTime &time)
    {
        BillBean made = bill(cid, 2, 20, amount);
        made.canReimbursement = true;
        made.billTime = time;
        return made;
    }

    // Bills over three years on four accounts, some paid back in part or in
    // whole, one of another kind, a transfer and a pay-later bill planned
    // for an account, and sub-cent amounts.
    void arrange()
    {
        arrangeAccountsAndLoans();
        // The fixed seed gives a build the same bills at every run. One pick added or removed
        // shifts all later draws, and with them the bills that the offsets in the steps below land
        // on.
        std::mt19937 random(20261230);
        // Yields 0 to n - 1, so n must be above zero. The generator is captured by reference, so
        // each call moves it on.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        for (int i = 0; i < 90; ++i) {
            // Days stop at 28 so that the date is valid in every month, February included.
            const QDateTime time(QDate(2024 + pick(3), 1 + pick(12), 1 + pick(28)), QTime(pick(24), pick(60)));
            // Accounts run from 1 to 4 and amounts from 1/300 to 333.33. Dividing by 300 leaves
            // thirds of a cent: a draw of 4 gives 0.01333, while a draw of 3 gives an even 0.01.
            BillBean made = reimbursable(1 + pick(4), (1 + pick(99999)) / 300.0, time);
            // About one bill in four counts as paid back, for its full amount or half of it. The
            // others keep no refund, so both tabs have something to sum.
            if (pick(4) == 0) {
                made.extend2 = QString::number(9000 + i);
                made.refundAmount = pick(2) == 0 ? *made.amount : *made.amount / 2;
            }
            saveBill(made);
        }
        BillBean moved = transfer(1, 2, 33.3);
        moved.canReimbursement = true;
        saveBill(moved);
        BillBean later = reimbursable(3, 12.5, QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
        // With cid cleared, the 3 passed above is gone and only bnplPreCid names an account. That
        // account is 2, which the filter on accounts 2 and 3 asks for.
        later.cid.reset();
        later.payState = 1;
        later.bnplPreCid = 2;
        saveBill(later);
        // A month's first millisecond, one before 1970 and one without a
        // time: the two last are read whole.
        saveBill(reimbursable(1, 4.44, QDateTime(QDate(2025, 3, 1), QTime(0, 0))));
        saveBill(reimbursable(2, 5.55, QDateTime(QDate(1969, 7, 20), QTime(12, 0))));
        BillBean untimed = reimbursable(2, 6.66, QDateTime());
        // An invalid QDateTime is still a value, so the field is reset to leave the bill with no
        // time at all.
        untimed.billTime.reset();
        saveBill(untimed);
        // The two parts end in half cents yet add up to the whole: 10.005 + 19.995 = 30.
        saveCombined(reimbursable(4, 30, QDateTime(QDate(2025, 7, 20), QTime(10, 0))), {10.005, 19.995});
    }

    // Reads the table at the moment of the call, so an offset names a position, not a fixed bill:
    // once the bill at offset 1 stops being reimbursable, the one from offset 2 takes its place.
    // Bills with a combine value are passed over. The list is shorter than count when rows run
    // out, and callers using first() need at least one.
    static QList<qint64> reimbursableRids(int count, int offset = 0)
    {
        QList<qint64> rids;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE canReimbursement = 1 "
                                                               "AND combine IS NULL ORDER BY rid LIMIT ?1 OFFSET ?2"),
                                                {count, offset}))
            rids.append(row.integer(QStringLiteral("rid")));
        return rids;
    }

    // Every tab's months from the kept figures, whole and for two of their
    // months, against those of its bills read whole; then the kept rows
    // against a fill from every bill.
    void expectKeptAsSummed()
    {
        ASSERT_TRUE(KeptSchema::present(sql(), BillReimburseSums::figures()));
        // Picked anew at each call, then held for all its comparisons, so both readings leave out
        // the same bill.
        const QList<qint64> archived = reimbursableRids(1, 3);
        // Both readings get the same filter. With two tabs, two settings, four filters and the
        // archived list empty or holding one bill, that makes 32 combinations.
        const struct
        {
            const char *name;
            std::optional<qint64> bookId;
            std::optional<QList<qint64>> cids;
        } filters[] = {
            {"every book", std::nullopt, std::nullopt},
            {"a book's accounts", 2, QList<qint64> {2, 3}},
            {"no book, accounts kept per book", std::nullopt, QList<qint64> {1}},
            {"a book's lack of accounts", 2, QList<qint64> {0}},
        };
        for (const int tab : {int(ReimburseController::pending), int(ReimburseController::reimbursedTab)}) {
            for (const bool keep : {false, true}) {
                for (const auto &filter : filters) {
                    for (const QList<qint64> &archivedIds : {QList<qint64> {}, archived}) {
                        SCOPED_TRACE(QStringLiteral("tab %1, keep %2, %3, %4 archived")
                                         .arg(tab)
                                         .arg(keep)
                                         .arg(QLatin1String(filter.name))
                                         .arg(archivedIds.size())
                                         .toStdString());
                        ReimburseTabContent read;
                        const QList<ReimburseBillMonthStats> months = ReimburseController::loadTabMonths(
                            read, tab, filter.bookId, keep, archivedIds, filter.cids);
                        // A second content object keeps the two readings apart: months come back
                        // from the first call directly, while here the bills are loaded and then
                        // summed by getMonthStats.
                        ReimburseTabContent whole;
                        ReimburseController::loadTabBills(whole, tab, filter.bookId, keep, archivedIds, filter.cids);
                        const QList<ReimburseBillMonthStats> rows = ReimburseController::getMonthStats(whole.bills);
                        expectSameMonths(months, rows);
                        EXPECT_EQ(read.archivedBills, whole.archivedBills);
                        // The narrowed reading needs two different months. With only one, the set
                        // would hold it once but the expected list twice, and the comparison would
                        // fail for no reason.
                        if (rows.size() < 2)
                            continue;
                        const QSet<QDateTime> two {rows.first().month, rows.last().month};
                        const QList<ReimburseBillMonthStats> some = ReimburseController::loadTabMonths(
                            read, tab, filter.bookId, keep, archivedIds, filter.cids, &two);
                        expectSameMonths(some, {rows.first(), rows.last()});
                    }
                }
            }
        }
        // The accounts' day sums an open left to fill after the first
        // screen, filled as their page would before the comparison.
        BillAccountSums::fillDaysIfPending(sql());
        // Compares the stored rows themselves, which also covers rows that none of the filters
        // above happens to read.
        const auto [kept, rebuilt] = keptAndRebuiltSums(sql());
        EXPECT_EQ(kept, rebuilt);
    }

    void reopen()
    {
        // The file is left unchanged by the empty step; only the open and the rebinding of the
        // managers take place.
        replaceFileAndReopen([](SqlConnection &) {}, [] { return rebindManagers(); });
    }
};

TEST_F(ReimburseKeptFiguresTest, EveryKindOfWriteLeavesTheMonthFiguresAsSummedOverTheBills)
{
    arrange();
    startManager();
    // Checked once before any write, so that a later failure points to the step before it and not
    // to the starting figures.
    expectKeptAsSummed();
    BillController &bills = BillController::instance();
    // Loads the rest of the bill into a copy. The rid must exist, since the result of billOf is
    // dereferenced unchecked.
    const auto loaded = [&](qint64 rid) {
        BillBean bill = *bills.billOf(rid);
        bill.loadAll();
        return bill;
    };
    // Filled by the batch reimbursement step and used by the one after it, so those two must keep
    // their order.
    QList<BillBean> moneyBack;
    expectAfterEachWrite(
        {
            {"a saved reimbursable bill",
             [&] { bills.createOrUpdateBill(reimbursable(2, 12.34, QDateTime(QDate(2026, 2, 3), QTime(8, 0)))); }},
            {"an edit to another account, month and amount, and one made not reimbursable",
             [&] {
                 BillBean edited = *bills.billOf(reimbursableRids(1).first());
                 edited.cid = 3;
                 edited.amount = 0.015;
                 // The last millisecond of December 2024; one more would put the bill in January
                 // 2025.
                 edited.billTime = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
                 bills.createOrUpdateBill(edited);
                 BillBean plain = *bills.billOf(reimbursableRids(1, 1).first());
                 plain.canReimbursement = false;
                 bills.createOrUpdateBill(plain);
             }},
            {"a refund of a reimbursable bill",
             [&] {
                 BillBean spent = *bills.billOf(reimbursableRids(1, 5).first());
                 BillBean refund = bill(spent.cid, 1, 506, 3.21);
                 refund.extend2 = QString::number(*spent.rid);
                 // The two bills point at each other through extend2, so the refund is saved first
                 // to get the rid that the spent bill then stores.
                 refund = bills.createOrUpdateBill(refund);
                 spent.extend2 = QString::number(*refund.rid);
                 spent.refundAmount = 3.21;
                 bills.createOrUpdateBill(spent);
             }},
            {"a batch reimbursement",
             [&] {
                 QList<BillBean> picked;
                 ReimburseShareMap shares;
                 for (const qint64 rid : reimbursableRids(8, 10)) {
                     picked.append(loaded(rid));
                     // Each of the eight bills gets 2.5 back, 20 in all.
                     shares.append({rid, 2.5});
                 }
                 ReimburseController::multiRemiburse(picked, shares, 2, QDateTime(QDate(2026, 5, 2), QTime(8, 0)));
                 // Lets queued work finish before the rows with tid 507 are looked up.
                 drainEvents();
                 for (const SqlRow &row :
                      sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE tid = 507 ORDER BY rid")))
                     moneyBack.append(loaded(row.integer(QStringLiteral("rid"))));
             }},
            {"a combined reimbursement moved to another account, then deleted",
             [&] {
                 QList<qint64> rids;
                 for (const BillBean &back : moneyBack)
                     rids.append(*back.rid);
                 ReimburseController::updateCombinedReimburse(rids, ReimburseController::CombinedColumn::cid, 4);
                 drainEvents();
                 QList<BillBean> group;
                 // Read again after the move, because the copies in moneyBack still carry the
                 // former account.
                 for (const qint64 rid : rids)
                     group.append(loaded(rid));
                 ReimburseController::deleteCombinedReimburse(group);
             }},
            {"reimbursements cancelled and bills moved into a project",
             [&] {
                 ReimburseController::cancelReimburse(reimbursableRids(3, 20));
                 ReimburseController::moveBillsToGroup(reimbursableRids(4, 25), 77);
             }},
            {"an imported batch (the grouped sums of a paused insert)",
             [&] {
                 QList<BillBean> imported;
                 for (int i = 0; i < 40; ++i) {
                     // Every amount ends in half a cent. For i = 13 this is account 2, 0.915, on 9
                     // February 2025; the empty time becomes midnight.
                     BillBean made
                         = reimbursable(1 + i % 4, 0.07 * i + 0.005, QDateTime(QDate(2025, 1 + i % 12, 9), {}));
                     if (i % 5 == 0) {
                         made.extend2 = QStringLiteral("1");
                         // At i = 0 the bill is only 0.005, so more is paid back than was spent.
                         made.refundAmount = 0.02;
                     }
                     imported.append(made);
                 }
                 bills.insertBills(imported);
             }},
            {"a sync page (inserts and updates in one batch)",
             [&] {
                 // Written straight to the table, past BillController, so the figures must follow
                 // from the row changes alone. The update touches neither amount, account nor
                 // time, only what was paid back.
                 SqlBatch batch = sql().batch();
                 batch.insert(QStringLiteral("bill_record"),
                              {{QStringLiteral("bid"), qint64(1)},
                               {QStringLiteral("cid"), qint64(4)},
                               {QStringLiteral("income"), qint64(2)},
                               {QStringLiteral("tid"), qint64(20)},
                               {QStringLiteral("amount"), 3.333},
                               {QStringLiteral("canReimbursement"), qint64(1)},
                               {QStringLiteral("billTime"), qint64(1700000000000)}});
                 batch.update(
                     QStringLiteral("bill_record"),
                     {{QStringLiteral("refundAmount"), 44.44}, {QStringLiteral("extend2"), QStringLiteral("5")}},
                     QStringLiteral("rid = ?"), {reimbursableRids(1, 30).first()});
                 batch.commit();
             }},
            {"a batch edit of the account and the reimbursable mark",
             [&] {
                 QList<BillBean> picked;
                 for (const qint64 rid : reimbursableRids(12, 32))
                     picked.append(*bills.billOf(rid));
                 BillMultiEditValues values;
                 values.columns = {{QStringLiteral("cid"), SqlValue(qint64(2))}};
                 BillMultiEditWrites::save(picked, values);
                 picked = {*bills.billOf(reimbursableRids(1, 50).first())};
                 // Replaces the whole column list, so this second save no longer sets the account.
                 values.columns = {{QStringLiteral("canReimbursement"), SqlValue(qint64(0))}};
                 BillMultiEditWrites::save(picked, values);
             }},
            {"deleted bills",
             [&] {
                 QList<BillBean> doomed;
                 // All rids are collected before the delete, as deleting would shift the offsets.
                 for (const qint64 rid : reimbursableRids(5, 40))
                     doomed.append(*bills.billOf(rid));
                 bills.deleteBills(doomed);
             }},
            {"a REPLACE of a bill by another account's",
             [&] {
                 // SQLite's REPLACE removes the old row without firing delete triggers unless
                 // recursive_triggers is on, yet the old bill's amount still has to leave the
                 // sums.
                 sql().execute(QStringLiteral("REPLACE INTO bill_record (rid, bid, cid, income, tid, amount, billTime, "
                                              "canReimbursement) VALUES (?1, 1, 1, 2, 20, 9.99, 1600000000000, 1)"),
                               {reimbursableRids(1, 2).first()});
             }},
            {"a restore of a backup of the file", [&] { restoreFromBackupOfFile([] { return rebindManagers(); }); }},
            {"a repair of figures a writer without the triggers left wrong",
             [&] {
                 // Raises the bills of account 1 by 1 each while the kept figures stay behind,
                 // which gives the repair a real difference to put right.
                 sql().withoutTriggers(
                     [] { sql().execute(QStringLiteral("UPDATE bill_record SET amount = amount + 1 WHERE cid = 1")); });
                 ASSERT_EQ(DBRepair::fixDatabase(sql(), DB::instance().database().changeListener()), std::nullopt);
             }},
            {"an open under another time zone",
             [&] {
                 {
                     // This zone is 14 hours ahead of UTC, so month borders move. The bill saved
                     // at 00:30 on 1 March is still 10:30 on 28 February in UTC. The comparison
                     // has to run inside this scope.
                     const ScopedTimeZone zone("Pacific/Kiritimati");
                     reopen();
                     bills.createOrUpdateBill(reimbursable(3, 0.5, QDateTime(QDate(2025, 3, 1), QTime(0, 30))));
                     drainEvents();
                     expectKeptAsSummed();
                 }
                 // Opened again once the former zone is back, so that the check after this step
                 // compares months cut by that zone.
                 reopen();
             }},
        },
        [&] { expectKeptAsSummed(); });
}

// Figures that no longer match their bills (a build with other terms, a
// lost or changed trigger, a batch's pause committed) are filled again at
// the next open; a file in order is left as it is.
TEST_F(ReimburseKeptFiguresTest, AnOpenFillsAgainWhatNoLongerMatchesItsBills)
{
    arrange();
    startManager();
    // A bar parts the statements of one damage; a semicolon could not, since the trigger body
    // contains one. Triggers are dropped ahead of the table they serve.
    const QList<KeptFiguresDamage> damages {
        {"another fingerprint", "UPDATE bill_reimburse_month_sum_key SET key = 'earlier'"},
        {"a lost trigger", "DROP TRIGGER bill_reimburse_month_sum_update_new"},
        {"a changed trigger",
         "DROP TRIGGER bill_reimburse_month_sum_delete|CREATE TRIGGER bill_reimburse_month_sum_delete AFTER DELETE ON "
         "bill_record BEGIN SELECT 1; END"},
        {"a committed pause", "INSERT INTO bill_month_sum_pause (paused) VALUES (1)"},
        {"no table",
         "DROP TRIGGER bill_reimburse_month_sum_insert|DROP TRIGGER bill_reimburse_month_sum_delete|DROP TRIGGER "
         "bill_reimburse_month_sum_update_old|DROP TRIGGER bill_reimburse_month_sum_update_new|DROP TABLE "
         "bill_reimburse_month_sum"},
    };
    // The figures gone wrong, then the damage, and a write while it stood.
    reopenAfterEachDamage(
        damages, QStringLiteral("UPDATE bill_reimburse_month_sum SET amountCents = amountCents + 100"),
        [this] { expectKeptAsSummed(); }, [] { return rebindManagers(); });
    // In order: the open leaves the rows as they are (here wrong on purpose,
    // which only a fill would put right).
    replaceFileAndReopen(
        [](SqlConnection &file) { file.execute(QStringLiteral("UPDATE bill_reimburse_month_sum SET backRest = 7")); },
        [] { return rebindManagers(); });
    // Every row must still hold 7, so the two counts match only if the open rewrote none of them.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_reimburse_month_sum WHERE backRest = 7")).value(0),
              integers(QStringLiteral("SELECT count(*) FROM bill_reimburse_month_sum")).value(0));
}

} // namespace ReimburseKeptFiguresTests
