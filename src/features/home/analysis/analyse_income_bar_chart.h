#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_income_bean.h"
#include "core/managers/bill_controller.h"
#include "features/home/analysis/analyse_base.h"

#include <QWidget>

#include <memory>

class BillLineChart;
class QVBoxLayout;
template<class T> class KeyedStreamBuilder;
enum class LineChartMode;

// The income, expense or balance trend of the overview: per day, or per
// month for a year, drawn in the stored chart mode, with a switch of the
// series and a toggle of the mode.
class AnalyseIncomeBarChart : public QWidget
{
    Q_OBJECT
public:
    AnalyseIncomeBarChart(const BillQueryFilter &filter, AnalyseDateUnit unit, QWidget *parent = nullptr);
    ~AnalyseIncomeBarChart() override;

    static GroupUnit groupOf(AnalyseDateUnit unit);
    // The trend's grouped statement; the period list grouping by the same
    // unit would run the very same one, so it takes the trend's rows instead.
    static IncomeQuery periodQuery(const BillQueryFilter &filter, GroupUnit group);
    int series() const { return series_; }
    void setSeries(int series);
    LineChartMode mode() const;
    void toggleMode();
    BillLineChart *chart() const { return chart_; }
    // The page's new inputs: the trend is queried again only when a key of
    // its query differs; new rows move the shown chart to them.
    void setInputs(const BillQueryFilter &filter, AnalyseDateUnit unit);
    int queriesMade() const { return queriesMade_; }
    // The rows of the latest query, none before its first delivery or while
    // a query with new keys has not delivered yet.
    const QList<SQLIncomeBean> *currentRows() const { return awaiting_ ? nullptr : &rows_; }

Q_SIGNALS:
    // Each delivery of the query, the first and every one after a change.
    void rowsDelivered(const QList<SQLIncomeBean> &rows);

private:
    void rebuild();

    BillQueryFilter filter_;
    AnalyseDateUnit unit_;
    int series_ = 2;
    int mode_;
    QList<SQLIncomeBean> rows_;
    KeyedStreamBuilder<QList<SQLIncomeBean>> *query_ = nullptr;
    int queriesMade_ = 0;
    bool delivered_ = false;
    bool awaiting_ = true;
    QWidget *body_ = nullptr;
    BillLineChart *chart_ = nullptr;
    QVBoxLayout *layout_;
};
