#pragma once

#include "core/db/beans/installment_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The figures and texts of the recurring-bill and installment pages, kept
// apart from the widgets so that they can be checked against a fixed clock.
namespace RecycleBillFigures {

// Card lists wrap from this width on; below it every card takes a line.
inline constexpr double kWrapWidth = 900;
inline constexpr double kCardGap = 10;

// Columns of a card list `width` wide: one below 900, else
// floor((width + 10) / 330) held between 1 and 6.
int columnCount(double width);
// The width of one card when `columns` share `width` with gaps of 10.
double cardWidth(double width, int columns);

// The three figures over the installment tab, in the base currency.
struct InstallmentTotals
{
    double totalDue = 0;
    double dueThisMonth = 0;
    double dueNextMonth = 0;
};

// Units of `code` per one unit of the base currency (an unknown rate is 1).
using RateOf = std::function<double(const QString &code)>;

// The running plans' totals at `now`. Each plan is converted from its own
// currency; months run from their 1st at 00:00 up to the next 1st, exclusive.
InstallmentTotals installmentTotals(const QList<InstallmentBean> &plans, const QDateTime &now, const RateOf &rateOf);
// The same with the rates of the accounts' currency records.
InstallmentTotals installmentTotals(const QList<InstallmentBean> &plans, const QDateTime &now);

// When the next period of a plan falls due: a month after its last run, or
// its start when it never ran.
std::optional<QDateTime> nextDueDate(const InstallmentBean &plan);

// "商业贷款 120万元, 公积金贷款 50万元" for a mortgage, "金额 ¥100, 利息¥5"
// otherwise (translated).
QString installmentAmountText(const InstallmentBean &plan);
// 2024-03-05 with the short weekday at midnight, else with the time (08:30).
QString periodDateText(const QDateTime &date, const QString &languageCode);

// What the repayment installment opens with for an account's balance: the
// debt, or 0 (with the "当前无需还款" toast) when there is none.
struct RepaymentStart
{
    double amount = 0;
    bool nothingOwed = false;
};
RepaymentStart repaymentStart(double balance);

// Whether a start date shows its time of day: only when its milliseconds
// since the epoch are not whole days.
bool startDateShowsHours(const QDateTime &start);

} // namespace RecycleBillFigures
