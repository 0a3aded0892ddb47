/*
 * Works out the numbers and short texts that periodic bill and installment views display, without
 * keeping any state. The card grid helpers turn a width into columns, the totals add up what
 * installment plans still owe and what falls due this month and next, and the rest formats amounts
 * and dates. Totals are converted to one base currency through a rate function, which the shorter
 * overload takes from the current amount environment.
 */
#include "features/functions/recycle_bill/recycle_bill_figures.h"

#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/installment_calculator.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace RecycleBillFigures {

// The gap is added because n columns have only n - 1 gaps, so each column can then count as 330
// wide. A sum of 1000 gives 3 columns, and 2500 would give 7 but is capped at 6. The negated
// comparison also sends a NaN width to one column.
int columnCount(double width)
{
    if (!(width >= kWrapWidth))
        return 1;
    return std::clamp(int(std::floor((width + kCardGap) / 330.0)), 1, 6);
}

double cardWidth(double width, int columns)
{
    // Keeps the division below valid for a count of zero or less.
    columns = std::max(1, columns);
    return (width - (columns - 1) * kCardGap) / columns;
}

// One month after the last booked period, or the plan's own date while nothing has been booked.
// Can be none when the plan has neither.
std::optional<QDateTime> nextDueDate(const InstallmentBean &plan)
{
    if (plan.lastExcuteDate)
        return DateTimeUtils::addMonths(*plan.lastExcuteDate, 1);
    return plan.date;
}

namespace {

QDateTime recycleFiguresMonthStart(const QDate &day)
{
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}

// Rates are units of the foreign currency per one unit of base, hence the division: 720 at a rate
// of 7.2 gives 100. Without a currency, a rate function or a finite positive rate, the value is
// taken as it is.
double recycleFiguresInBase(double value, const std::optional<QString> &currency, const RateOf &rateOf)
{
    if (!currency || currency->isEmpty() || !rateOf)
        return value;
    const double rate = rateOf(*currency);
    return std::isfinite(rate) && rate > 0 ? value / rate : value;
}

} // namespace

InstallmentTotals installmentTotals(const QList<InstallmentBean> &plans, const QDateTime &now, const RateOf &rateOf)
{
    InstallmentTotals totals;
    const QDateTime thisMonth = recycleFiguresMonthStart(now.date());
    const QDateTime nextMonth = DateTimeUtils::addMonths(thisMonth, 1);
    const QDateTime monthAfter = DateTimeUtils::addMonths(thisMonth, 2);
    for (const InstallmentBean &plan : plans) {
        const auto inBase = [&](double value) { return recycleFiguresInBase(value, plan.currency, rateOf); };
        // Added before the checks below, so a plan without a next period or due date still counts
        // towards the total due.
        totals.totalDue += inBase(plan.remainTotal());
        const int paid = plan.paidPeriod();
        const std::optional<InstallmentComponent> next
            = InstallmentCalculator::getComponentByPeriod(plan, paid + 1, false);
        const std::optional<QDateTime> due = nextDueDate(plan);
        if (!next || !due)
            continue;
        // The month windows include their first midnight and exclude the next one, so a due date
        // falls into at most one. A period due later this month also brings the one after it into
        // next month.
        if (*due >= thisMonth && *due < nextMonth) {
            if (*due > now) {
                totals.dueThisMonth += inBase(next->total());
                // Two open periods are needed: with 12 periods and 10 paid, the 11th counts for
                // this month and the 12th for next; with 11 paid there is no follower.
                if (plan.periods - paid >= 2) {
                    if (const auto after = InstallmentCalculator::getComponentByPeriod(plan, paid + 2, false))
                        totals.dueNextMonth += inBase(after->total());
                }
            }
        } else if (*due >= nextMonth && *due < monthAfter) {
            totals.dueNextMonth += inBase(next->total());
        }
    }
    return totals;
}

InstallmentTotals installmentTotals(const QList<InstallmentBean> &plans, const QDateTime &now)
{
    const BillAmountEnvironment &environment = BillAmountEnvironment::current();
    const QString base = environment.baseCodeOrDefault();
    return installmentTotals(plans, now, [&environment, base](const QString &code) {
        // The base currency converts at 1 without asking the environment for a rate.
        return code == base ? 1.0 : environment.usableRate(code);
    });
}

QString installmentAmountText(const InstallmentBean &plan)
{
    QStringList parts;
    // For a mortgage, the interest field holds the housing fund loan, not interest. Both parts are
    // shown in units of ten thousand, so 1500000 reads as 150, and a part of zero is left out.
    if (plan.isMortgage()) {
        const double housingFund = plan.interest.value_or(0);
        if (plan.amount > 0)
            parts.append(translateArgs(QStringLiteral("商业贷款 %s万元"),
                                       {NumExtension::toStringAsFixedWithoutZero(plan.amount / 10000.0)}));
        if (housingFund > 0)
            parts.append(translateArgs(QStringLiteral("公积金贷款 %s万元"),
                                       {NumExtension::toStringAsFixedWithoutZero(housingFund / 10000.0)}));
    } else {
        parts.append(translateArgs(QStringLiteral("金额 %s"),
                                   {NumExtension::numCurrencyWithCode(plan.amount, plan.currency)}));
        if (plan.interest.value_or(0) > 0)
            parts.append(translateArgs(QStringLiteral("利息%s"),
                                       {NumExtension::numCurrencyWithCode(*plan.interest, plan.currency)}));
    }
    return parts.join(QStringLiteral(", "));
}

QString periodDateText(const QDateTime &date, const QString &languageCode)
{
    QString text = date.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ');
    // Midnight is taken to mean that no time was set, so the weekday is shown in the given
    // language in place of the hour.
    if (date.time() == QTime(0, 0))
        text += formatDateSkeleton(date.date(), QStringLiteral("E"), languageCode);
    else
        text += date.time().toString(QStringLiteral("HH:mm"));
    return text;
}

// A negative balance is money owed: -500 gives 500 and false. A balance that is positive, or close
// enough to zero for isZero, gives 0 and true.
RepaymentStart repaymentStart(double balance)
{
    if (balance >= 0 || NumExtension::isZero(balance))
        return {0, true};
    return {-balance, false};
}

bool startDateShowsHours(const QDateTime &start)
{
    return start.toMSecsSinceEpoch() % 86400000LL != 0;
}

} // namespace RecycleBillFigures
