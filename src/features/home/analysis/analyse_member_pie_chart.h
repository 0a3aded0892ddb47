#pragma once

#include "features/home/analysis/analyse_attribute_pie_chart.h"

// The member block of the charts page: the expenses (or incomes) of the
// range by the members sharing in them, each member with their own share of
// each bill net of their share of its refunds, and under an opened member
// that member's part by category.
class AnalyseMemberPieChart : public AnalyseAttributePieChart
{
    Q_OBJECT
public:
    static constexpr const char *kExpandedKey = "key_member_pie_chart_expend";
    static constexpr const char *kCompareKey = "key_member_pie_chart_compare";

    AnalyseMemberPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent = nullptr);

    // The round picture of a member (its own, else its shared one, else the
    // default picture).
    static QWidget *memberPicture(qint64 mid, int size);

protected:
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> query(const BillAnalyseQuery &query) const override;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> level2Query(const PieChartItem &item) const override;
    QWidget *buildPicture(const PieChartItem &item) const override;
};
