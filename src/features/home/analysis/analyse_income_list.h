#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_income_bean.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/analysis/analyse_bill_list_page.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AnalyseIncomeBarChart;
class QVBoxLayout;
template<class T> class WatchedQuery;

// One line of the period list: the total, the average or a period.
struct AnalyseIncomeEntry
{
    QString key; // "total", "avg" or the period's date text
    double income = 0;
    double payout = 0;
    qint64 count = 0;
};

// The period list of the overview: a row per year, month or day with
// income, expense and balance, under a total and, where it can be taken, an
// average row. A tap on a period opens its bills.
class AnalyseIncomeList : public QWidget
{
    Q_OBJECT
public:
    // With `trend`, the trend of the same page and inputs: while the list
    // groups as the trend does, it shows the trend's rows rather than running
    // the same grouped statement a second time.
    AnalyseIncomeList(const BillQueryFilter &filter, AnalyseDateUnit unit, AnalyseIncomeBarChart *trend = nullptr,
                      QWidget *parent = nullptr);
    ~AnalyseIncomeList() override;

    static bool isCustomRange(AnalyseDateUnit unit, const BillQueryFilter &filter);
    static GroupUnit defaultGroup(AnalyseDateUnit unit, bool customRange);
    // The divisor of the average row, 0 for none: the periods of the group
    // that have begun by `now` (capped at the range), whole periods for a
    // range that has passed.
    static int avgDays(AnalyseDateUnit unit, const BillDateRange &range, GroupUnit group, bool customRange,
                       const QDateTime &now);
    // The rows as the list shows them, total and average first.
    static QList<AnalyseIncomeEntry> entries(const QList<SQLIncomeBean> &rows, AnalyseDateUnit unit,
                                             const BillDateRange &range, GroupUnit group, bool customRange,
                                             const QDateTime &now);
    // What a tap on the period starting at `date` opens, its range clamped
    // to the filter's.
    static AnalyseBillListArgs rowTap(AnalyseDateUnit unit, GroupUnit group, bool customRange, const QDate &date,
                                      const BillQueryFilter &filter);
    static bool sameFilter(const BillQueryFilter &a, const BillQueryFilter &b);

    // New inputs from the page: the group and query stay when nothing they
    // depend on changed.
    void setInputs(const BillQueryFilter &filter, AnalyseDateUnit unit);
    GroupUnit group() const { return group_; }
    void setGroup(GroupUnit group);
    const QList<AnalyseIncomeEntry> &shownEntries() const { return entries_; }
    // Whether the current query has delivered its rows.
    bool hasRows() const { return delivered_; }
    // The period rows that answer taps, in list order.
    QList<QWidget *> periodRows() const { return periodRows_; }

private:
    void buildIncomeStream();
    bool sharesTrend() const;
    void takeRows(const QList<SQLIncomeBean> &rows);
    void rebuild();

    BillQueryFilter filter_;
    AnalyseDateUnit unit_;
    GroupUnit group_;
    QList<SQLIncomeBean> rows_;
    QList<AnalyseIncomeEntry> entries_;
    bool delivered_ = false;
    std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>> incomeStream_;
    QPointer<AnalyseIncomeBarChart> trend_;
    QList<QWidget *> periodRows_;
    QWidget *body_ = nullptr;
    QVBoxLayout *layout_;
};
