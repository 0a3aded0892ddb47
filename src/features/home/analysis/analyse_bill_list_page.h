#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_analyse_bean.h"
#include "core/beans/sql_income_bean.h"
#include "core/managers/bill_repository.h"
#include "features/home/analysis/analyse_base.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnalyseFilterDrawerHost;
class BillListView;
class LoadMore;
class PullDownMenu;
class QHBoxLayout;
class QVBoxLayout;
class WatchedQueryBase;
enum class LineChartMode;

// What a drill-down page is about.
enum class SourceType { All, BillType, Member, Payer, Merchant, Tag };

// What an opener hands the drill-down page.
struct AnalyseBillListArgs
{
    qint64 id = 0;
    SourceType sourceType = SourceType::All;
    AnalyseDateUnit unit = AnalyseDateUnit::All;
    BillQueryFilter filter;
    bool dialogMode = false;
    bool singleColumn = false;
    // Equal keys name the same target ("type-…", "bar-line-…", "income-list-…").
    QString key;
};

// The drill-down bill list of a chart point, slice or row: a period stepper,
// the totals with their averages, the trend or the category pie, the kind
// switch and the bills of the page's filter, all following the database.
// Every range is half-open, [first instant, next period's first instant),
// and is shown by its last day.
class AnalyseBillListPage : public QWidget
{
    Q_OBJECT
public:
    explicit AnalyseBillListPage(AnalyseBillListArgs args, QWidget *parent = nullptr);
    ~AnalyseBillListPage() override;

    const AnalyseBillListArgs &args() const { return args_; }

    // Beside the opener in a second column when the width allows, else as a
    // dialog; an observer, when one is set, takes the open instead.
    static void open(QWidget *context, AnalyseBillListArgs args);
    static void setOpenObserver(std::function<void(const AnalyseBillListArgs &)> observer);

    // The page's working filter and the one its list queries with.
    const BillQueryFilter &filter() const { return filter_; }
    const BillQueryFilter &listFilter() const;
    BillRepository &repository() const { return *repository_; }
    int income() const { return income_; }
    bool showsPie() const { return showPie_; }
    const QList<SQLIncomeBean> &trendRows() const { return trendRows_; }
    const QList<PieChartItem> &pieItems() const { return pieItems_; }

    // New inputs for the running page (an opener rebuilt with an equal key):
    // the page starts over only when they differ for the analysis.
    void setArgs(AnalyseBillListArgs args);
    // The totals row as shown: label and value text of each cell.
    QList<std::pair<QString, QString>> totals() const;
    // The kind switch: 0 every kind, 1 income, 2 expense.
    void setIncome(int income);
    void setShowPie(bool show);
    // Moves the range one period back or forth.
    void onNextDate(bool next);
    // The legend's selection of the pie: the list keeps these types; an
    // empty set returns it to the page's types.
    void onPieSelect(const QSet<qint64> &selected);
    void onPieTap(const PieChartItem &item);
    void setOrder(OrderType order);
    // The order sheet for a host's own header; completes when it closed.
    QCoro::Task<> openOrderMenuFromDialog();
    // The five orders as entries of a pull-down menu, the current one marked.
    QList<QWidget *> buildOrderPullDownMenuItems(PullDownMenu *menu);
    // The filter drawer over the page, on a copy of the page's filter; for a
    // host's own filter button it opens only once the page is shown.
    void openFilterDrawer();
    void openFilterDrawerFromDialog();
    AnalyseFilterDrawerHost *filterDrawer() const;
    // The title of the page's item (type, member, merchant, tag or "账单").
    QString titleText() const;
    // The bill a new record of this page starts from.
    BillBean presetBill() const;
    bool hasPie() const;
    int avgDays() const;

    // The date row's text of a range.
    static QString getDateDescription(AnalyseDateUnit unit, const BillDateRange &range, const QString &languageCode,
                                      const QDate &today);
    // The range one period on (`next`) or back; none when the step is refused
    // (forwards past the current quarter, or a unit that does not step).
    static std::optional<BillDateRange> nextDateRange(AnalyseDateUnit unit, const BillDateRange &range, bool next,
                                                      const QDateTime &now);
    // The divisor of the average; 0 when a bound is missing.
    static int avgDaysOf(AnalyseDateUnit unit, const BillDateRange &range, const QDateTime &now);
    static bool excludeRefund(SourceType source, const BillQueryFilter &filter);
    static bool excludeShouxufei(SourceType source, const BillQueryFilter &filter);
    // The kind the page starts on.
    static int initialIncome(SourceType source, qint64 id, const BillQueryFilter &filter);
    static bool filtersEqualForAnalyseReload(const BillQueryFilter &a, const BillQueryFilter &b);
    static GroupUnit trendGroup(AnalyseDateUnit unit);
    // The last day of a range: the day before an exclusive end.
    static std::optional<QDate> lastDay(const BillDateRange &range);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void start();
    void buildFrame();
    void rebuildStatics();
    void refreshRows();
    void restartTrend();
    void restartPie();
    void reloadList();
    void resetListFilter();
    QWidget *buildDateRow();
    QWidget *buildTotal();
    QWidget *buildChart();
    QWidget *buildTitle();
    QWidget *buildIncomeSwitch();
    QWidget *buildOrderButton();
    QWidget *buildAddButton();
    QWidget *buildFilterAction();
    void rebuildFilterBar();
    // The drawer's confirm: its filter becomes the page's, whole days, and
    // named types match exactly.
    void applyFilter(const BillQueryFilter &edited);
    QVariantList pieKeys() const;

    AnalyseBillListArgs args_;
    BillQueryFilter filter_;
    std::unique_ptr<BillRepository> repository_;
    int income_ = 0;
    bool showPie_ = false;
    int lineMode_ = 0;
    QList<SQLIncomeBean> trendRows_;
    std::unique_ptr<WatchedQueryBase> trendQuery_;
    std::unique_ptr<WatchedQueryBase> pieQuery_;
    QVariantList pieKeys_;
    QList<PieChartItem> pieItems_;
    QSet<qint64> pieSelected_;
    QVBoxLayout *layout_ = nullptr;
    QVBoxLayout *staticsHolder_ = nullptr;
    QWidget *statics_ = nullptr;
    QWidget *frame_ = nullptr;
    BillListView *list_ = nullptr;
    LoadMore *loadMore_ = nullptr;
    QWidget *empty_ = nullptr;
    QVBoxLayout *filterBarHolder_ = nullptr;
    QWidget *filterBar_ = nullptr;
    QPointer<AnalyseFilterDrawerHost> drawer_;
};
