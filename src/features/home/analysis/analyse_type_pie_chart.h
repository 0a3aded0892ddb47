#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/analysis/analyse_bill_list_page.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <memory>

class QVBoxLayout;
template<class T> class KeyedStreamBuilder;
template<class T> class WatchedQuery;

// The category block of the charts page: a pie of the expenses (or
// incomes) of the range by category, one row per category with its share,
// count and amount, the sub-categories under an opened row, and on each row
// the difference from the previous period, the same period a year before,
// or what is left of the category's budget.
class AnalyseTypePieChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kExpandedKey = "key_type_pie_chart_expend";
    static constexpr const char *kCompareKey = "key_type_pie_chart_compare";

    AnalyseTypePieChart(AnalyseDateUnit unit, BillQueryFilter filter, QWidget *parent = nullptr);
    ~AnalyseTypePieChart() override;

    // The budget type of a unit: 0 total, 1 year, 2 month (also quarters), 3 week.
    static qint64 budgetTypeOf(AnalyseDateUnit unit);
    // The compare line of a row: "12.5%, ¥25.00" and whether it rose.
    static std::pair<QString, bool> compareText(double value, std::optional<double> previous);
    // "超支 …" or "剩余 …" and whether the budget is used up or over.
    static std::pair<QString, bool> budgetText(double value, double available);
    // The category's budget rows over the range's period: one, or for a
    // quarter its three months'; the first one's statistics give what is
    // carried in and deducted. A missing row counts as a budget of 0.
    static QList<struct BudgetBean> budgetRows(qint64 bid, AnalyseDateUnit unit,
                                               const std::optional<QDateTime> &rangeStart, qint64 tid);
    // Rows the menu offers for the unit, in order (mode numbers).
    static QList<int> compareMenuModes(AnalyseDateUnit unit);

    // New inputs from the page: the rows are queried again only when a key
    // of their query differs, and the compare figures only with a new
    // period or filter.
    void setInputs(AnalyseDateUnit unit, BillQueryFilter filter);
    // How many row queries the block has made so far.
    int queriesMade() const { return queriesMade_; }
    void setIncome(int income);
    int income() const { return income_; }
    void setAllTypes(bool allTypes);
    bool allTypes() const { return allTypes_; }
    void setCompareMode(int mode);
    int compareMode() const { return compareMode_.get(); }
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    void toggleOpened(qint64 tid);
    const QList<PieChartItem> &items() const { return items_; }
    const QHash<qint64, double> &compareFigures() const { return compare_.get(); }
    // Whether a compare load is still waiting for its rows.
    bool isLoadingCompare() const { return pendingCompare_ != nullptr; }
    void onTypeTap(const PieChartItem &item, bool includeSubType);
    QList<QWidget *> rowViews() const { return rowViews_; }

private:
    void buildRowStream();
    void loadCompareData();
    void rebuild();
    QWidget *buildHeader();
    QWidget *buildTypeItem(const PieChartItem &item);
    QWidget *buildFigureLine(const PieChartItem &item);
    void openCompareMenu(QWidget *button);
    struct BillAnalyseQuery analyseQuery(const BillDateRange &range) const;

    AnalyseDateUnit unit_;
    BillQueryFilter filter_;
    int income_ = 2;
    bool allTypes_ = false;
    bool expanded_ = true;
    Observable<int> compareMode_ {1};
    Observable<QHash<qint64, double>> compare_;
    QSet<qint64> opened_;
    QList<PieChartItem> items_;
    KeyedStreamBuilder<QList<SQLAnalyseBean>> *rowQuery_ = nullptr;
    int queriesMade_ = 0;
    // Only the newest compare load may fill the figures.
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> pendingCompare_;
    QList<QWidget *> rowViews_;
    QWidget *body_ = nullptr;
    QVBoxLayout *layout_;
};
