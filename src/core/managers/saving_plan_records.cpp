/*
 * Derives the lists and form defaults of a saving plan from its stored records. Unfilled slots are
 * computed from the plan's schedule and never stored; deposits and withdrawals are copies of the
 * stored records, sorted for display. The two default functions fill in a record that a form is
 * about to edit, and the index, limit and position functions serve saving it. Nothing here writes
 * to the database.
 */
#include "core/managers/saving_plan_records.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "core/db/beans/record_equality.h"
#include "core/db/beans/side_ledger_computations.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace SavingPlanRecords {

namespace {

// Missing and invalid dates both become 0, which gives the sorts a total order without a separate
// case for them.
qint64 millisOf(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? date->toMSecsSinceEpoch() : 0;
}

// Stable, so records with the same key keep their order in the plan.
void sortNewestFirst(QList<SavingRecord> &records, const std::function<qint64(const SavingRecord &)> &keyOf)
{
    std::stable_sort(records.begin(), records.end(),
                     [&](const SavingRecord &a, const SavingRecord &b) { return keyOf(a) > keyOf(b); });
}

// Slot 0 falls on the start date for day and week plans. None means the slot lies past the limit.
// The caller must have checked `startDate`, which is dereferenced here.
std::optional<QDateTime> plannedDate(const SavingBankBean &plan, qint64 slot)
{
    const QDateTime &start = *plan.startDate;
    switch (plan.time.value_or(0)) {
    case 1:
        if (slot > kMaxDaySlot)
            return std::nullopt;
        return DateTimeUtils::addDays(start, int(slot));
    case 2:
        if (double(slot) > kMaxWeekSlot)
            return std::nullopt;
        return DateTimeUtils::addDays(start, int(slot * 7));
    case 3: {
        // Counts months from January of the start year: a plan starting in March still gets slot
        // 2397 (3 + 2397 = 2400), but not 2398.
        if (start.date().month() + slot > kMaxMonthNumber)
            return std::nullopt;
        // Month slots fall on the first at midnight, whatever the start day: from 30 November
        // 2024, slot 2 is 1 January 2025. This avoids days that shorter months lack.
        const QDate first = QDate(start.date().year(), start.date().month(), 1).addMonths(int(slot));
        return QDateTime(first, QTime(0, 0), start.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime);
    }
    default:
        return start;
    }
}

} // namespace

QList<SavingRecord> todoRecords(const SavingBankBean &plan)
{
    QList<SavingRecord> pending;
    // A plan stored without a start date has no schedule to lay out.
    if (plan.type != 1 || !plan.startDate || !plan.startDate->isValid())
        return pending;
    // Withdrawals share the record list but fill no slot, so their indexes must not hide a planned
    // deposit.
    QSet<qint64> filled;
    for (const SavingRecord &record : plan.records)
        if (!record.withdraw)
            filled.insert(record.index);
    const qint64 times = plan.times.value_or(1);
    const double amount = plan.intervalMoney.value_or(0.0);
    for (qint64 i = 0; i < times; ++i) {
        if (filled.contains(i))
            continue;
        const std::optional<QDateTime> date = plannedDate(plan, i);
        // Later slots only lie further out, so the first one without a date ends the list.
        if (!date || !date->isValid())
            break;
        SavingRecord slot;
        slot.index = i;
        // A growing plan multiplies by the slot's number counted from one: with an amount of 10,
        // slots 0, 1 and 2 ask for 10, 20 and 30.
        slot.money = plan.increase.value_or(false) ? double(i + 1) * amount : amount;
        slot.date = date;
        slot.isTodo = true;
        pending.append(slot);
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const SavingRecord &a, const SavingRecord &b) { return millisOf(a.date) < millisOf(b.date); });
    return pending;
}

QList<SavingRecord> savedRecords(const SavingBankBean &plan)
{
    QList<SavingRecord> deposits;
    for (const SavingRecord &record : plan.records)
        if (!record.withdraw)
            deposits.append(record);
    if (plan.type == 2)
        sortNewestFirst(deposits, [](const SavingRecord &record) { return millisOf(record.date); });
    else
        sortNewestFirst(deposits, [](const SavingRecord &record) {
            return millisOf(record.savedDate ? record.savedDate : record.date);
        });
    return deposits;
}

QList<SavingRecord> withdrawRecords(const SavingBankBean &plan)
{
    QList<SavingRecord> withdrawals = SavingPlans::withdrawRecords(plan);
    sortNewestFirst(withdrawals, [](const SavingRecord &record) { return millisOf(record.date); });
    return withdrawals;
}

SavingRecord addCell(bool withdraw)
{
    SavingRecord cell;
    cell.index = -1;
    cell.withdraw = withdraw;
    return cell;
}

QList<SavingRecord> withAddCell(QList<SavingRecord> records, bool withdraw)
{
    // An empty list stays empty, so a caller can still tell that there are no records.
    if (!records.isEmpty())
        records.prepend(addCell(withdraw));
    return records;
}

std::optional<QDateTime> recordDateOf(const SavingRecord &record)
{
    if (SavingPlans::isAddPlaceholder(record))
        return std::nullopt;
    if (record.withdraw)
        return record.date;
    return record.savedDate ? record.savedDate : record.date;
}

void applyCheckInDefaults(SavingRecord &record, const SavingBankBean &plan)
{
    // Searches backwards through stored order, not by date, and takes both accounts from the same
    // deposit, even if one of them is unset.
    for (qsizetype i = plan.records.size() - 1; i >= 0; --i) {
        const SavingRecord &earlier = plan.records.at(i);
        if (!earlier.withdraw && (earlier.fromCid || earlier.toCid)) {
            record.fromCid = earlier.fromCid;
            record.toCid = earlier.toCid;
            break;
        }
    }
    if (plan.type == 1)
        record.savedDate = Clock::now();
}

void applyWithdrawDefaults(SavingRecord &record, const SavingBankBean &plan)
{
    record.date = Clock::now();
    const QList<SavingRecord> withdrawals = SavingPlans::withdrawRecords(plan);
    if (!withdrawals.isEmpty()) {
        record.fromCid = withdrawals.first().fromCid;
        record.toCid = withdrawals.first().toCid;
    }
    // Reached with `fromCid` unset when there is no withdrawal or the first names no source
    // account; a `toCid` already copied from it is kept.
    if (record.fromCid)
        return;
    for (qsizetype i = plan.records.size() - 1; i >= 0; --i) {
        const SavingRecord &earlier = plan.records.at(i);
        if (!earlier.withdraw && earlier.toCid) {
            record.fromCid = earlier.toCid;
            break;
        }
    }
}

qint64 checkInIndex(const SavingBankBean &plan, const SavingRecord &record)
{
    // Only -1, the index of an add cell, asks for a new index; a planned slot or an edited record
    // keeps its own.
    if (record.index != -1)
        return record.index;
    return plan.type == 2 ? SavingPlans::nextIndex(plan) : -2;
}

bool withinWithdrawLimit(const SavingBankBean &plan, double money, const std::optional<SavingRecord> &edited)
{
    double net = plan.savedMoney();
    // Only an edited withdrawal still found in the plan is added back. With 70 net and a stored
    // withdrawal of 30 being edited, up to 100 may leave.
    if (edited && edited->withdraw && positionOf(plan, *edited) >= 0)
        net += edited->money;
    // Lets an amount equal to the balance pass despite floating-point rounding.
    return money <= net || NumExtension::isZero(money - net);
}

qsizetype positionOf(const SavingBankBean &plan, const SavingRecord &record)
{
    for (qsizetype i = 0; i < plan.records.size(); ++i)
        if (plan.records.at(i) == record)
            return i;
    return -1;
}

} // namespace SavingPlanRecords
