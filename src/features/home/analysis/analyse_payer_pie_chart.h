#pragma once

#include "features/home/analysis/analyse_attribute_pie_chart.h"

// The payer block of the charts page: the expenses (or incomes) of the range
// by who paid (or received) them, net of refunds, and under an opened payer
// that payer's bills by category.
class AnalysePayerPieChart : public AnalyseAttributePieChart
{
    Q_OBJECT
public:
    static constexpr const char *kExpandedKey = "key_payer_pie_chart_expend";
    static constexpr const char *kCompareKey = "key_payer_pie_chart_compare";

    AnalysePayerPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent = nullptr);

protected:
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> query(const BillAnalyseQuery &query) const override;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> level2Query(const PieChartItem &item) const override;
    QWidget *buildPicture(const PieChartItem &item) const override;
    AttributeRowStyle rowStyle(const PieChartItem &) const override { return {.boldAmount = true}; }
};
