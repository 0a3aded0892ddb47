/*
 * Pure arithmetic on day codes and amounts, with no state kept between calls. The day functions
 * split a stored code into wheel positions and join it again. The amount functions turn the stored
 * amount plus bills into a balance or a positive debt, and write an entered figure back.
 */
#include "features/home/cash/cash_edit_values.h"

#include <cmath>

namespace {

qint64 dayWithoutFlag(std::optional<qint64> day)
{
    return day.value_or(1) % CashEditValues::kSameDayFlag;
}

} // namespace

QList<qint64> CashEditValues::outDayPickerStart(std::optional<qint64> outDay)
{
    return {0, dayWithoutFlag(outDay)};
}

qint64 CashEditValues::outDayAfterPicker(std::optional<qint64> oldOutDay, qint64 pickedDay)
{
    return pickedDay + (oldOutDay.value_or(0) > kSameDayFlag ? kSameDayFlag : 0);
}

qint64 CashEditValues::outDayWithSameDaySwitch(std::optional<qint64> outDay, bool on)
{
    return dayWithoutFlag(outDay) + (on ? kSameDayFlag : 0);
}

QList<qint64> CashEditValues::repayDayPickerStart(std::optional<qint64> repayDay)
{
    const qint64 day = repayDay.value_or(1);
    if (day < 101)
        return {0, day};
    // Code 105 opens the wheels at {1, 5}, and repayDayAfterPicker joins that pair to 105 again.
    return {1, day - 100};
}

qint64 CashEditValues::repayDayAfterPicker(qint64 left, qint64 right)
{
    return 100 * left + right;
}

double CashEditValues::balanceValueOf(const CashBean &cash, double billTotal)
{
    // With limit 1000, amount 700 and bills of -50 the debt is -((700 - 1000) - 50) = 350.
    if (cash.isCredit)
        return -((cash.amount - cash.creditLimit.value_or(0.0)) + billTotal);
    return cash.amount + billTotal;
}

void CashEditValues::applyBalance(CashBean &cash, double balanceValue, double limit)
{
    if (cash.isCredit) {
        cash.creditLimit = limit;
        cash.amount = limit - balanceValue;
        return;
    }
    cash.amount = balanceValue;
    cash.creditLimit = std::nullopt;
}

CashEditValues::RepaymentDue CashEditValues::repaymentDue(const CashBean &cash, double billTotal,
                                                          double currentCycleAmount)
{
    const double base = cash.isCredit ? cash.amount - cash.creditLimit.value_or(0.0) : cash.amount;
    const double due = base + billTotal - currentCycleAmount;
    // The tolerance lets a rounding residue such as -0.0000001 count as settled.
    if (due >= 0 || std::abs(due) <= 0.000001)
        return {0.0, true};
    return {std::abs(due), false};
}
