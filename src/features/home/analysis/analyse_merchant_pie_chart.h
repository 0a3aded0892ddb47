#pragma once

#include "features/home/analysis/analyse_attribute_pie_chart.h"

// The merchant block of the charts page: the expenses (or incomes) of the
// range by merchant, net of refunds, and under an opened merchant its bills
// by category. Its drill-down pages carry no key, so each tap starts afresh.
class AnalyseMerchantPieChart : public AnalyseAttributePieChart
{
    Q_OBJECT
public:
    static constexpr const char *kExpandedKey = "key_merchant_pie_chart_expend";
    static constexpr const char *kCompareKey = "key_merchant_pie_chart_compare";

    AnalyseMerchantPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent = nullptr);

protected:
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> query(const BillAnalyseQuery &query) const override;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> level2Query(const PieChartItem &item) const override;
    QWidget *buildPicture(const PieChartItem &item) const override;
    AttributeRowStyle rowStyle(const PieChartItem &) const override
    {
        return {.boldAmount = true, .wrapName = true, .chevronMark = true};
    }
};
