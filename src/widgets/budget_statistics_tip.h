#pragma once

#include "core/managers/budget_statistics.h"
#include "widgets/tip_summary_view.h"

#include <QDateTime>
#include <QList>

#include <optional>

class QWidget;
class TipBubble;

// The summary a budget's remaining figure opens: this period's budget, its
// income where the options count it, its spending, what earlier periods
// carried over or took off, and what is left or overspent.
namespace BudgetStatisticsTip {

constexpr int kWidth = 128;

// Whether the options count this period's income: they do from their start
// on, so a period that starts before them does not.
bool countsIncome(const BudgetSetting &setting, const std::optional<QDateTime> &periodStart);

QList<TipSummaryRow> rows(const BudgetStatistics &statistics, const BudgetSetting &setting,
                          const std::optional<QDateTime> &periodStart);
// "剩余额度" with what is left, or "已超支" with by how much.
TipSummaryRow resultRow(const BudgetStatistics &statistics, const BudgetSetting &setting,
                        const std::optional<QDateTime> &periodStart);

// Opens the summary from `anchor`; none when the anchor is hidden.
TipBubble *open(QWidget *anchor, const BudgetStatistics &statistics, const BudgetSetting &setting,
                const std::optional<QDateTime> &periodStart);

} // namespace BudgetStatisticsTip
