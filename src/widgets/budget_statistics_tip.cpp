#include "widgets/budget_statistics_tip.h"

#include "common/num_extension.h"
#include "common/translation_service.h"
#include "widgets/tip_bubble.h"

#include <cmath>

namespace BudgetStatisticsTip {

bool countsIncome(const BudgetSetting &setting, const std::optional<QDateTime> &periodStart)
{
    return setting.income && periodStart
        && (setting.start < *periodStart || setting.start.date() == periodStart->date());
}

QList<TipSummaryRow> rows(const BudgetStatistics &statistics, const BudgetSetting &setting,
                          const std::optional<QDateTime> &periodStart)
{
    const auto money = [](double value) { return NumExtension::numCurrencyWithCode(value); };
    QList<TipSummaryRow> lines;
    lines.append({translate(QStringLiteral("本期预算")), money(statistics.amount)});
    if (countsIncome(setting, periodStart))
        lines.append({translate(QStringLiteral("本期收入")), money(statistics.income)});
    lines.append({translate(QStringLiteral("本期支出")), QLatin1Char('-') + money(statistics.payout)});
    if (setting.carry)
        lines.append({translate(QStringLiteral("往期结转")), money(statistics.carry)});
    if (setting.deduct)
        lines.append({translate(QStringLiteral("往期扣除")), QLatin1Char('-') + money(statistics.deduct)});
    return lines;
}

TipSummaryRow resultRow(const BudgetStatistics &statistics, const BudgetSetting &setting,
                        const std::optional<QDateTime> &periodStart)
{
    const double remain = statistics.remainBudget(countsIncome(setting, periodStart));
    return {translate(remain < 0 ? QStringLiteral("已超支") : QStringLiteral("剩余额度")),
            NumExtension::numCurrencyWithCode(std::abs(remain))};
}

TipBubble *open(QWidget *anchor, const BudgetStatistics &statistics, const BudgetSetting &setting,
                const std::optional<QDateTime> &periodStart)
{
    if (!anchor)
        return nullptr;
    return TipBubble::open(anchor,
                           new TipSummaryView(rows(statistics, setting, periodStart),
                                              resultRow(statistics, setting, periodStart), kWidth));
}

} // namespace BudgetStatisticsTip
