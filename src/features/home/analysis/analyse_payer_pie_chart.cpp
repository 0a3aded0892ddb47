/*
 * Gives the attribute pie chart its payer version. Payers are members, so item ids are member ids
 * and the pictures come from the member block, while an opened payer is split by bill type.
 */
#include "features/home/analysis/analyse_payer_pie_chart.h"

#include "core/db/watched_query.h"
#include "features/home/analysis/analyse_member_pie_chart.h"

AnalysePayerPieChart::AnalysePayerPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent)
    : AnalyseAttributePieChart({QStringLiteral("Payer"), AppIcon::swapHoriz, QStringLiteral("收付统计"), kExpandedKey,
                                kCompareKey, std::nullopt, SourceType::Payer, &BillQueryFilter::Changes::payerMids,
                                QStringLiteral("payer")},
                               unit, std::move(filter), parent)
{
    // Left to this constructor because the overrides are not reachable while the base is being
    // built.
    start();
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> AnalysePayerPieChart::query(const BillAnalyseQuery &query) const
{
    return BillController::instance().queryPayerAnalyseStream(query);
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> AnalysePayerPieChart::level2Query(const PieChartItem &item) const
{
    BillAnalyseQuery query = analyseQuery(income(), filter_.range);
    // The payer alone, not the filter's payers; each bill under its own type.
    query.where.payerMids.clear();
    // The payer goes in the query's own field, beside `where`: with payers 2 and 6 filtered and 6
    // opened, payerMids is empty and payer is 6.
    query.payer = item.id;
    query.bySubType = true;
    return BillController::instance().queryTypeAnalyseStream(query);
}

QWidget *AnalysePayerPieChart::buildPicture(const PieChartItem &item) const
{
    return AnalyseMemberPieChart::memberPicture(item.id, 30);
}
