#pragma once

#include "core/db/beans/cash_bean.h"

#include <QList>

#include <optional>

// The numbers behind the account editor and the account page's actions,
// apart from any screen: how the day pickers read and write the statement
// and repayment day codes, how the shown balance or debt maps onto the
// stored amount, and what a repayment is due.
namespace CashEditValues {

// Statement day: 1-31 or 32 (month end), plus 100 when the statement day's
// own bills count in the cycle that ends on it.
inline constexpr qint64 kMonthEnd = 32;
inline constexpr qint64 kSameDayFlag = 100;

// Where the statement-day wheels open: ["每月", the day without the flag].
QList<qint64> outDayPickerStart(std::optional<qint64> outDay);
// The statement day after the picker was confirmed on `pickedDay`; the flag
// of the old value stays.
qint64 outDayAfterPicker(std::optional<qint64> oldOutDay, qint64 pickedDay);
// The statement day after switching "出账日账单计入当期".
qint64 outDayWithSameDaySwitch(std::optional<qint64> outDay, bool on);
// Where the repayment-day wheels open: [0, day] for a day of the month, [1,
// n] for n days after the statement day.
QList<qint64> repayDayPickerStart(std::optional<qint64> repayDay);
// The repayment day for the wheels' pair [0 "每月" or 1 "出账日后", value].
qint64 repayDayAfterPicker(qint64 left, qint64 right);

// The number the editor shows for an account whose bills add up to
// `billTotal`: the balance, or for a credit account the debt (positive while
// it owes).
double balanceValueOf(const CashBean &cash, double billTotal);
// Writes the entered balance (a credit account: the debt, against `limit`)
// into the working copy as the amount the account controller compares.
void applyBalance(CashBean &cash, double balanceValue, double limit);

// What a repayment into a credit account should carry: the debt of the
// statements already issued, that is the balance without the current
// cycle's spending. `nothingDue` when the account owes nothing from them;
// the amount is then 0.
struct RepaymentDue
{
    double amount = 0.0;
    bool nothingDue = false;
};
RepaymentDue repaymentDue(const CashBean &cash, double billTotal, double currentCycleAmount);

} // namespace CashEditValues
