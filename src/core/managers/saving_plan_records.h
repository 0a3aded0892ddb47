#pragma once

#include "core/db/beans/saving_bank_bean.h"

#include <QList>

#include <optional>

// The record lists a saving plan's pages show, and the rules its deposit and
// withdrawal forms follow. Everything is derived from the plan on every call.
namespace SavingPlanRecords {

// Slot limits: a day plan lays out at most 73,001 slots (200 years), week
// and month plans the same span.
constexpr qint64 kMaxDaySlot = 73000;
constexpr double kMaxWeekSlot = 73000.0 / 7;
constexpr qint64 kMaxMonthNumber = 2400;

// The unfilled slots of a fixed-amount plan, by planned date; empty for any
// other plan and for a plan without a start date.
QList<SavingRecord> todoRecords(const SavingBankBean &plan);
// Deposits newest first: a free plan by `date`, others by `savedDate`, else
// `date`; a record without the date counts as the oldest.
QList<SavingRecord> savedRecords(const SavingBankBean &plan);
// Withdrawals by `date`, newest first.
QList<SavingRecord> withdrawRecords(const SavingBankBean &plan);
// The grid's "add" cell: index -1, nothing else set.
SavingRecord addCell(bool withdraw);
// `records` with an add cell in front, unchanged when empty.
QList<SavingRecord> withAddCell(QList<SavingRecord> records, bool withdraw);

// The date a list row is filed under: none for an add cell, `date` for a
// withdrawal, else `savedDate` or `date`.
std::optional<QDateTime> recordDateOf(const SavingRecord &record);

// What a new check-in starts with: the accounts of the last deposit that
// names one; a fixed plan's `savedDate` now.
void applyCheckInDefaults(SavingRecord &record, const SavingBankBean &plan);
// What a new withdrawal starts with: `date` now and the accounts of the
// first withdrawal; else the money leaves the account the last deposit went
// into.
void applyWithdrawDefaults(SavingRecord &record, const SavingBankBean &plan);
// The index a new check-in is stored with: a free plan's next number, -2 for
// a free check-in of a fixed plan, the slot number of a planned one.
qint64 checkInIndex(const SavingBankBean &plan, const SavingRecord &record);

// Whether `money` may leave the plan: up to the net saved amount (0.000001
// tolerated). An edited withdrawal's stored amount is added back first, so
// it is not counted against itself.
bool withinWithdrawLimit(const SavingBankBean &plan, double money,
                         const std::optional<SavingRecord> &edited = std::nullopt);

// The first position of a record equal to `record`, or -1.
qsizetype positionOf(const SavingBankBean &plan, const SavingRecord &record);

} // namespace SavingPlanRecords
