/*
 * Builds the small summary opened from a budget's remaining figure and puts it in a bubble. open()
 * passes one set of statistics, options and period start to rows() for the list and to resultRow()
 * for the closing line. Both ask countsIncome(), so the income line and the final figure follow
 * the same decision. Nothing is kept between calls.
 */
#include "widgets/budget_statistics_tip.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "widgets/tip_bubble.h"

#include <cmath>

namespace BudgetStatisticsTip {

// The date comparison lets options set during the period's first day count: a start of 10 March
// 09:00 is later than a period start of 10 March 00:00, yet passes. A start on 11 March fails, and
// so does a missing period start.
bool countsIncome(const BudgetSetting &setting, const std::optional<QDateTime> &periodStart)
{
    return setting.income && periodStart
        && (setting.start < *periodStart || setting.start.date() == periodStart->date());
}

QList<TipSummaryRow> rows(const BudgetStatistics &statistics, const BudgetSetting &setting,
                          const std::optional<QDateTime> &periodStart)
{
    const auto money = [](double value) { return NumExtension::numCurrencyWithCode(value); };
    const QColor income = DataCenter::instance().upColor();
    const QColor expense = DataCenter::instance().downColor();
    QList<TipSummaryRow> lines;
    lines.append({translate(QStringLiteral("本期预算")), money(statistics.amount)});
    if (countsIncome(setting, periodStart))
        lines.append({translate(QStringLiteral("本期收入")), money(statistics.income), income});
    lines.append({translate(QStringLiteral("本期支出")), QLatin1Char('-') + money(statistics.payout), expense});
    if (setting.carry)
        lines.append({translate(QStringLiteral("往期结转")), money(statistics.carry), income});
    if (setting.deduct)
        lines.append({translate(QStringLiteral("往期扣除")), QLatin1Char('-') + money(statistics.deduct), expense});
    return lines;
}

// A remainder of exactly 0 is not overspent and takes the green line.
TipSummaryRow resultRow(const BudgetStatistics &statistics, const BudgetSetting &setting,
                        const std::optional<QDateTime> &periodStart)
{
    const double remain = statistics.remainBudget(countsIncome(setting, periodStart));
    // Overspent shows what is left as it is: a negative amount, in red.
    if (remain < 0)
        return {translate(QStringLiteral("已超支")), NumExtension::numCurrencyWithCode(remain), AppTheme::googleRed()};
    return {translate(QStringLiteral("剩余额度")), NumExtension::numCurrencyWithCode(remain), AppTheme::googleGreen()};
}

TipBubble *open(QWidget *anchor, const BudgetStatistics &statistics, const BudgetSetting &setting,
                const std::optional<QDateTime> &periodStart)
{
    // Returning here comes before the summary view is allocated, so no ownerless widget is left
    // behind.
    if (!anchor)
        return nullptr;
    return TipBubble::open(anchor,
                           new TipSummaryView(rows(statistics, setting, periodStart),
                                              resultRow(statistics, setting, periodStart), kWidth));
}

} // namespace BudgetStatisticsTip
