// Booking saving-plan records on a real database: the four cases of a
// record's transfer bill, the bill and the plan row written together, and
// what stays after a failure or a delete.
#include "core/managers/saving_record_booking.h"

#include "common/clock.h"
#include "common/errors.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/daos/saving_bank_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/saving_bank_manager.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

namespace {

// The fixture works through the same singletons the booking uses, so a test sees what really
// reached the tables. A save or cancel hands back a new plan and leaves the one passed in alone; a
// later step has to start from the returned plan, or the records added in between are missing from
// it.
class SavingRecordBookingTest : public ManagerDatabaseTest
{
protected:
    // Storing through the manager returns the plan with its savingId, which reread() dereferences.
    static SavingBankBean storedPlan(qint64 type = 2)
    {
        SavingBankBean plan;
        plan.name = QStringLiteral("trip");
        plan.type = type;
        plan.time = 1;
        plan.times = 10;
        plan.intervalMoney = 10;
        plan.startDate = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        return SavingBankManager::instance().update(plan);
    }
    // Both accounts are overwritten, even on a record that was booked before, so passing nullopt
    // twice takes its accounts away. `replaces` stays unset, which makes the booking an addition;
    // an edit has to set it.
    static SavingRecordBooking booking(SavingRecord record, std::optional<qint64> from, std::optional<qint64> to)
    {
        record.fromCid = from;
        record.toCid = to;
        SavingRecordBooking result;
        result.record = record;
        result.bid = 1;
        return result;
    }
    static SavingRecord blank(double money, qint64 index = 1)
    {
        SavingRecord record;
        record.index = index;
        record.money = money;
        record.date = QDateTime(QDate(2024, 2, 3), QTime(8, 0));
        return record;
    }
    static qint64 bills() { return BillController::instance().totalBillCount(); }
    // Reads the table itself, so a check does not rest on the plan a call returned. A deleted row
    // gives nullopt.
    static std::optional<SavingBankBean> reread(const SavingBankBean &plan)
    {
        const QList<SqlRow> rows
            = sql().rawQuery(QStringLiteral("SELECT * FROM saving_bank WHERE savingId = ?1"), {*plan.savingId});
        if (rows.isEmpty())
            return std::nullopt;
        return SavingBankDao::fromRow(rows.first());
    }
};

} // namespace

TEST_F(SavingRecordBookingTest, TheFourBillCases)
{
    const SavingBankBean plan = storedPlan();
    // No bill, no account: the record alone.
    SavingBankBean stored = SavingRecordBookings::save(plan, booking(blank(5), std::nullopt, std::nullopt));
    ASSERT_EQ(stored.records.size(), 1);
    EXPECT_FALSE(stored.records[0].rid);
    EXPECT_EQ(bills(), 0);

    // No bill, an account: a new transfer bill from the debit account only.
    stored = SavingRecordBookings::save(stored, booking(blank(20, 2), 7, std::nullopt));
    // The save started from `stored`, which already held the first record, so the new one is at
    // position 1.
    const SavingRecord booked = stored.records[1];
    ASSERT_TRUE(booked.rid);
    std::optional<BillBean> bill = BillController::instance().billOf(*booked.rid);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->income, BillKind::transfer);
    EXPECT_EQ(bill->tid, 497);
    EXPECT_EQ(bill->cid, 7);
    EXPECT_EQ(bill->toCid, std::nullopt);
    EXPECT_EQ(bill->billTime, booked.date);

    // A bill and an account: updated in place, rid kept.
    SavingRecordBooking edit = booking(booked, std::nullopt, 8);
    // The copy carries the old rid. Its accounts went from 7 and none to none and 8, so the checks
    // below also show that a dropped account is cleared on the bill.
    edit.record.money = 25;
    // The old record is found by comparing it whole, so this has to be the record before the
    // change to 25.
    edit.replaces = booked;
    stored = SavingRecordBookings::save(stored, edit);
    EXPECT_EQ(stored.records[1].rid, booked.rid);
    bill = BillController::instance().billOf(*booked.rid);
    EXPECT_EQ(bill->toCid, 8);
    EXPECT_EQ(bill->cid, std::nullopt);
    EXPECT_DOUBLE_EQ(bill->amount.value_or(0), 25);
    EXPECT_EQ(bills(), 1);

    // A bill and no account left: the bill goes, rid cleared.
    SavingRecordBooking clear = booking(stored.records[1], std::nullopt, std::nullopt);
    // Here `booked` would match nothing: since the edit the stored record holds 25 and account 8.
    clear.replaces = stored.records[1];
    stored = SavingRecordBookings::save(stored, clear);
    EXPECT_FALSE(stored.records[1].rid);
    EXPECT_EQ(bills(), 0);
    // The older `plan` serves here because reread() uses just its savingId.
    EXPECT_EQ(reread(plan)->records.size(), 2);
}

TEST_F(SavingRecordBookingTest, ABillDeletedElsewhereGetsANewOneAndAGoneRecordIsRefused)
{
    SavingBankBean stored = SavingRecordBookings::save(storedPlan(), booking(blank(5), 1, 2));
    const SavingRecord booked = stored.records[0];
    BillBean gone;
    // The rid is all that is filled in to delete a bill.
    gone.rid = booked.rid;
    BillController::instance().deleteBill(gone);
    SavingRecordBooking again = booking(booked, 1, 2);
    again.replaces = booked;
    stored = SavingRecordBookings::save(stored, again);
    ASSERT_TRUE(stored.records[0].rid);
    // The record still named the deleted bill, so the booking has to notice the missing row and
    // make a new one.
    EXPECT_NE(stored.records[0].rid, booked.rid);
    EXPECT_EQ(bills(), 1);

    SavingRecordBooking stale = booking(blank(9), 1, 2);
    stale.replaces = booked; // changed since: no longer equal to any record
    try {
        SavingRecordBookings::save(stored, stale);
        FAIL() << "a record that is gone saved";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("记录不存在"));
    }
    // The refused booking named two accounts, so a bill made before the refusal and left behind
    // would count as a second one.
    EXPECT_EQ(bills(), 1);
}

TEST_F(SavingRecordBookingTest, AFailedPlanWriteTakesTheBillBackAndARetryBooksOnce)
{
    const SavingBankBean plan = storedPlan();
    // With just the plan's table away, bills can still be written, so the count of 0 below means
    // that no bill outlived the failed plan write.
    sql().execute(QStringLiteral("ALTER TABLE saving_bank RENAME TO saving_bank_away"));
    EXPECT_ANY_THROW(SavingRecordBookings::save(plan, booking(blank(5), 1, 2)));
    // The table has to be back before reread() and the retry use it.
    sql().execute(QStringLiteral("ALTER TABLE saving_bank_away RENAME TO saving_bank"));
    EXPECT_EQ(bills(), 0) << "no bill counts money without its record";
    EXPECT_TRUE(plan.records.isEmpty()) << "the caller's plan is untouched";
    EXPECT_TRUE(reread(plan)->records.isEmpty());

    const SavingBankBean stored = SavingRecordBookings::save(plan, booking(blank(5), 1, 2));
    EXPECT_EQ(stored.records.size(), 1);
    EXPECT_EQ(bills(), 1);
}

TEST_F(SavingRecordBookingTest, CancelDeletesTheBillAndTheRecordAndDeletingThePlanKeepsBills)
{
    SavingBankBean stored = SavingRecordBookings::save(storedPlan(1), booking(blank(5, 0), 1, 2));
    stored = SavingRecordBookings::save(stored, booking(blank(6, 1), 1, 2));
    ASSERT_EQ(bills(), 2);
    // The first of two records goes, so the count of 1 also shows that the other record's bill was
    // not touched.
    stored = SavingRecordBookings::cancel(stored, stored.records[0]);
    EXPECT_EQ(stored.records.size(), 1);
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(reread(stored)->records.size(), 1);

    // A record whose bill went elsewhere still leaves.
    BillBean gone;
    gone.rid = stored.records[0].rid;
    BillController::instance().deleteBill(gone);
    stored = SavingRecordBookings::cancel(stored, stored.records[0]);
    EXPECT_TRUE(stored.records.isEmpty());

    // The plan is empty but still stored, so it takes a new record, whose bill is the one counted
    // after the plan is removed.
    stored = SavingRecordBookings::save(stored, booking(blank(7, 0), 1, 2));
    SavingBankManager::instance().remove(stored);
    EXPECT_FALSE(reread(stored));
    EXPECT_EQ(bills(), 1) << "the plan's bills stay in the ledger";
}

TEST_F(SavingRecordBookingTest, BillTimeOfCheckInsAndWithdrawals)
{
    SavingRecord record = blank(1);
    record.savedDate = QDateTime(QDate(2024, 5, 5), QTime(7, 0));
    // Both dates are set, 3 February and 5 May, and savedDate wins.
    EXPECT_EQ(SavingRecordBookings::billTimeOf(record), record.savedDate);
    record.withdraw = true;
    // savedDate is still set, yet a withdrawal goes by date, 3 February.
    EXPECT_EQ(SavingRecordBookings::billTimeOf(record), record.date);
    // An empty record has no date at all and falls back to the present. Holding the clock makes
    // the two readings equal.
    const ScopedFixedClock clock(QDateTime(QDate(2024, 9, 9), QTime(1, 0)));
    EXPECT_EQ(SavingRecordBookings::billTimeOf(SavingRecord()), Clock::now());
}
