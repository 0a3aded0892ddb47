#include "features/home/analysis/analyse_payer_pie_chart.h"

#include "core/db/watched_query.h"
#include "features/home/analysis/analyse_member_pie_chart.h"

AnalysePayerPieChart::AnalysePayerPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent)
    : AnalyseAttributePieChart({QStringLiteral("Payer"), AppIcon::swapHoriz, QStringLiteral("收付统计"), kExpandedKey,
                                kCompareKey, std::nullopt},
                               unit, std::move(filter), parent)
{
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
    query.payer = item.id;
    query.bySubType = true;
    return BillController::instance().queryTypeAnalyseStream(query);
}

QWidget *AnalysePayerPieChart::buildPicture(const PieChartItem &item) const
{
    return AnalyseMemberPieChart::memberPicture(item.id, 30);
}

void AnalysePayerPieChart::onItemTap(const PieChartItem &item)
{
    openDrillDown(item.id, SourceType::Payer,
                  filter_.copyWith({.income = income(), .payerMids = QList<qint64> {item.id}}),
                  QStringLiteral("payer_%1_").arg(item.id) + keyTail(income(), unit_, filter_.range));
}

void AnalysePayerPieChart::onLevel2Tap(const PieChartItem &parent, const PieChartItem &type)
{
    openDrillDown(
        type.id, SourceType::BillType,
        filter_.copyWith({.income = income(), .payerMids = QList<qint64> {parent.id}, .tids = QList<qint64> {type.id}}),
        QStringLiteral("payer_billtype_%1_%2_").arg(parent.id).arg(type.id) + keyTail(income(), unit_, filter_.range));
}
