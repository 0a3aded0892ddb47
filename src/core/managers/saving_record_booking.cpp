/*
 * Keeps a saving record and its transfer bill in step. Saving and cancelling each run in one
 * transaction: the bill is handled first, because the record must carry the bill's id before the
 * plan is written. Exceptions thrown inside leave the transaction block, undoing the bill together
 * with the plan.
 */
#include "core/managers/saving_record_booking.h"

#include "common/clock.h"
#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/record_equality.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/saving_plan_records.h"

namespace SavingRecordBookings {

namespace {

// Turns a refusal into an exception, so the surrounding transaction fails rather than storing a
// record without its bill.
BillBean storedOrRefused(BillBean bill)
{
    const BillBean saved = BillController::instance().createOrUpdateBill(std::move(bill));
    // The engine hands back an empty bill for one it refused.
    if (!saved.rid)
        throw AppException(QStringLiteral("操作失败"));
    return saved;
}

// The four cases of a record's bill: update it, delete it when no account is
// left, make one, or none.
void bookBill(SavingRecord &record, const SavingRecordBooking &booking)
{
    const bool hasAccount = record.fromCid || record.toCid;
    std::optional<BillBean> bill;
    if (record.rid)
        bill = BillController::instance().billOf(*record.rid);
    // The bill may have been deleted elsewhere; dropping the stale id lets a new bill be made
    // below, or leaves the record without one.
    if (!bill)
        record.rid.reset();
    if (bill && !hasAccount) {
        BillController::instance().deleteBill(*bill);
        record.rid.reset();
        return;
    }
    if (!hasAccount)
        return;
    const QDateTime now = Clock::now();
    if (!bill) {
        bill = BillBean();
        bill->tid = kTransferTid;
        bill->createTime = now;
    } else {
        bill->modifyTime = now;
    }
    bill->income = BillKind::transfer;
    bill->cid = record.fromCid;
    bill->toCid = record.toCid;
    bill->bid = booking.bid;
    bill->billTime = billTimeOf(record);
    bill->remark = record.remark;
    // Empty photo text is stored as none, which also clears the photos of an existing bill.
    bill->photos = booking.photos && !booking.photos->isEmpty() ? booking.photos : std::nullopt;
    bill->setAmount(record.money);
    record.rid = storedOrRefused(*bill).rid;
}

} // namespace

QDateTime billTimeOf(const SavingRecord &record)
{
    if (!record.withdraw && record.savedDate)
        return *record.savedDate;
    if (record.date)
        return *record.date;
    return Clock::now();
}

SavingBankBean save(SavingBankBean plan, SavingRecordBooking booking)
{
    SavingBankBean stored;
    dbInstance().database().transaction([&] {
        // The replaced record is located before any bill is touched, and by equality, so it must
        // match the stored one.
        qsizetype position = -1;
        if (booking.replaces) {
            position = SavingPlanRecords::positionOf(plan, *booking.replaces);
            if (position < 0)
                throw AppException(QStringLiteral("记录不存在"));
        }
        SavingRecord record = booking.record;
        record.isTodo = false;
        // Sets or clears `rid` on the record, so it has to come before the record enters the plan.
        bookBill(record, booking);
        if (position < 0)
            plan.records.append(record);
        else
            plan.records[position] = record;
        stored = SavingBankManager::instance().update(plan);
    });
    return stored;
}

SavingBankBean cancel(SavingBankBean plan, const SavingRecord &record)
{
    SavingBankBean stored;
    dbInstance().database().transaction([&] {
        // A missing id counts as 0 and skips the deletion; otherwise a bill carrying just the id
        // is handed over.
        if (record.rid.value_or(0) > 0) {
            BillBean bill;
            bill.rid = record.rid;
            BillController::instance().deleteBill(bill);
        }
        const qsizetype position = SavingPlanRecords::positionOf(plan, record);
        if (position >= 0)
            plan.records.removeAt(position);
        // Runs even when the record was not found, so the plan's row is written either way.
        stored = SavingBankManager::instance().update(plan);
    });
    return stored;
}

} // namespace SavingRecordBookings
