#pragma once

#include "common/observable.h"
#include "common/timer_source.h"
#include "core/beans/bill_query_filter.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/tag_bean.h"
#include "features/home/statistics/statistics_bill_source.h"
#include "features/home/statistics/statistics_nav_intent.h"
#include "features/home/statistics/statistics_row_pages.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class AccountDataSource;
class BillFilterUiController;
class QScrollBar;
class QVariantAnimation;
struct BillQuery;
struct EventBill;

// One month of the side panel, with the totals of its bills.
struct MonthSelection
{
    int month = 1;
    int year = 2000;
    double income = 0;
    // Negative or 0.
    double pay = 0;
    bool isCurrentMonth = false;
    // A year heading stands above this month in the panel.
    bool isYearHead = false;
    bool isFuture = false;

    bool operator==(const MonthSelection &) const = default;
};

// The header's totals over one period, [range.first, range.second): the
// end is the next period's first instant and is shown by its last day.
struct BillSummary
{
    std::pair<QDateTime, QDateTime> range;
    double income = 0;
    // Negative or 0.
    double pay = 0;
    // The bills of the period whose money cannot be read: listed, in no sum.
    int leftOut = 0;

    QString incomeText() const;
    QString payText() const;
    QString remain() const;
    // "2024.03.05" of the first and of the last day.
    QString start() const;
    QString end() const;

    bool operator==(const BillSummary &) const = default;
};

// The statistics table's controller. A filter change reads the month totals
// of the filter once; the rows shown (a month, or all months) are read as
// keys, and the bills behind them only as their rows come into view. A
// search reads the filter's bills a page at a time and keeps the keys of
// those that match. A bill event re-reads the months of the bills it names
// (and of those they belong to) and the rows shown.
class StatisticsController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kGridLayoutKey = "k_statistics_grid_layout";
    static constexpr const char *kMonthGroupKey = "k_statistics_month_group_enabled";
    static constexpr double monthHeight = 70.0;
    static constexpr double yearHeight = 29.0;
    static constexpr int kSearchDebounceMs = 500;
    static constexpr int kLayoutSaveMs = 400;
    static constexpr int kLongPressTickMs = 200;

    explicit StatisticsController(QObject *parent = nullptr);
    ~StatisticsController() override;

    // The registry's start: the first load and its derivations. Failures
    // are logged and reported through `queryFailed`.
    QCoro::Task<> start();
    // After the page's first frame: follows bill events; a title-bar search
    // handed over before is applied.
    void onPageReady();

    void initCommon();
    AccountDataSource *accountDataSource() const { return accountDataSource_; }
    const QString &currency() const { return currency_; }

    // ---- where the figures come from, and what is shown of them ----
    // Replaces the database as the source of the figures and reads them.
    void setBillSource(std::unique_ptr<StatisticsBillSource> source);
    const StatisticsBillSource &billSource() const { return *source_; }
    // The filter's condition over bill_record as A: the bill query, the
    // kind buckets and the ids left out.
    SqlCondition filterCondition() const;
    // The same filter over the month sums (BillMonthSums::sourceSql()),
    // when it asks only for what they hold (books, types, kinds) and the
    // source keeps them.
    std::optional<SqlCondition> sumsCondition() const;
    const StatisticsTotals &filterTotals() const { return totals_; }
    // Every bill of the filter read whole, newest first: for checks; the
    // page never reads them all.
    QList<BillBean> filteredBills() const;
    // The rows the grid shows now, newest first; empty while all months are
    // shown by page (`shownPages`).
    const QList<StatisticsRow> &shownRows() const { return shownRows_; }
    // All months without a search: the rows known by count and read by page.
    std::shared_ptr<const StatisticsRowPages> shownPages() const;
    // How many rows one read of the paged rows takes.
    void setPageRows(int rows) { pageRows_ = std::max(1, rows); }

    Observable<BillSummary> billSummary;
    Observable<QList<MonthSelection>> monthSelections;
    Observable<QString> nowScrollYear;
    Observable<int> selectYearMonth {-1};
    Observable<bool> loading {true};
    Observable<QString> searchKey;
    // The text of the shell's search field.
    QString searchBarText;
    bool instantSearch = false;
    Observable<bool> statisticsShowFilterToolbar {true};
    Observable<bool> statisticsSearchEnabled {true};
    Observable<bool> statisticsViewAllBillsAcrossMonths {false};
    Observable<bool> statisticsBatchEditMode {false};
    Observable<int> searchFocusRequest {0};
    Observable<QSet<qint64>> batchSelection;

    // The filter copy the query reads.
    QList<BillTypeBean> filterBillTypeCheckedItems;
    std::optional<QDateTime> filterStartTime;
    // Exclusive: the first instant after the range.
    std::optional<QDateTime> filterEndTime;
    QList<qint64> filterBillBook;
    QList<qint64> filterCids;
    QList<qint64> filterTagIds;
    QList<qint64> filterMemberIds;
    QList<qint64> filterPayerMids;
    QList<qint64> filterContactIds;
    QList<qint64> filterMerchantIds;
    QList<qint64> filterPayStates;
    std::optional<bool> filterExcludeBudget;

    // What navigation requests add to the query until reset-all or the
    // next request.
    struct ExtraQueryParams
    {
        std::optional<qint64> rbid;
        std::optional<qint64> insId;
        std::optional<double> minAmount;
        std::optional<double> maxAmount;
        BillDateRange createTimeRange;
        std::optional<bool> noStatistics;
        QList<qint64> excludedRids;
        bool excludeRefund = true;
        bool excludeShouxufei = true;
        bool chartIncomeList = false;
        bool excludeSubCombine = false;
        bool excludeSubSplit = false;
    };
    const ExtraQueryParams &extraQueryParams() const { return extra_; }
    void resetExtraBillQueryParams() { extra_ = ExtraQueryParams {}; }

    bool enableBillType() const { return !filterBillTypeCheckedItems.isEmpty(); }
    bool enableBillBook() const { return !filterBillBook.isEmpty(); }
    bool enableTimeRange() const { return filterStartTime || filterEndTime; }
    bool enableFilter() const;

    // ---- query ----
    BillQuery filteredBillsQuery() const;
    QList<int> checkedKinds() const;
    bool matchIncomeBucketFilter(const BillBean &bill, const QList<int> &kinds) const;
    // One query for the current filter; false when it failed, which keeps
    // the loaded bills.
    bool queryFilteredBills();
    int filteredBillsQueryGeneration() const { return generation_; }
    QCoro::Task<> refreshAfterFilterChange(bool enableUpdateRepositoryFilter = true,
                                           bool relocateEmptyMonthToLatestWithData = true);
    // The rows the grid shows for the current month, search and mode.
    QList<StatisticsRow> displayedRowsForCurrentGrid() const;
    // Their bills read whole (checks and batch operations).
    QList<BillBean> displayedBillsForCurrentGrid() const;
    void updateAccountDataSource();
    void updateBillSummary();
    // The quick search over one bill; `search` trimmed and in lower case.
    static bool billMatchesStatisticsSearch(const BillBean &bill, const QString &search);
    // The two amounts a bill adds to the totals: income ≥ 0, expense ≤ 0.
    static std::pair<double, double> summaryAmounts(const BillBean &bill);
    // Applies one bill event: the named bills and those they belong to are
    // read again and patched in; a broad event queries again.
    void onBillEvent(const EventBill &event);

    // ---- month side panel ----
    void initMonthSelections(bool initSelectYearMonth = true);
    void refreshMonthAsideAmountsForSearch();
    QList<MonthSelection> displayMonthSelections() const;
    bool isMonthSelected(const MonthSelection &entry) const;
    QCoro::Task<> updateSelectYearMonthByMonth(const MonthSelection &entry);
    QCoro::Task<> updateSelectYearMonth(int index);
    int findMonthSelectionIndex(int year, int month) const;
    // The top of the selected month's row in the panel, below its heading;
    // none when the selected month is not shown.
    std::optional<double> selectedMonthScrollOffset() const;
    // The year the label shows for a scroll offset; none without entries.
    std::optional<int> yearAtScrollOffset(double offset) const;
    // The panel's scroll bar, which the controller scrolls and follows.
    void attachAsideScrollBar(QScrollBar *bar);
    void scrollToSelectedMonth();
    void scrollAsideToSelectedMonthNow();
    // Ends the aside's glide where it is: the user took the list over.
    void stopAsideGlide();
    void updateNowScrollYear();
    void updateAsideScrollViewScrollOffset(double offset, bool longPress = false);
    void cancelLongPressAsideScrollViewScroll();
    bool isLongPressScrolling() const { return longPressTimer_ != 0; }
    // Where the panel's running glide ends; none when none ran.
    std::optional<int> asideScrollTarget() const;

    // ---- filter shell bridge ----
    void importFiltersFromBillFilterUi(const BillFilterUiController &filter);
    void applyStatisticsSearchToBillFilterUi(BillFilterUiController &filter) const;
    QCoro::Task<> shellFilterConfirmed(BillFilterUiController &filter);
    QCoro::Task<> shellBillBookConfirmed(BillFilterUiController &filter);
    QCoro::Task<> shellTimeRangeConfirmed(BillFilterUiController &filter);
    QCoro::Task<> shellClearTimeRangeBar(BillFilterUiController &filter);
    QCoro::Task<> shellSearchDebounced(BillFilterUiController &filter);
    QCoro::Task<> shellResetAll(BillFilterUiController &filter);
    void shellToggleViewAllBillsAcrossMonths();
    QCoro::Task<> confirmBillTimeRange(std::optional<QDateTime> start, std::optional<QDateTime> end);
    // Both set: [start of the start's day, the first midnight not before
    // the end); otherwise both as given.
    void updateFilterTimeRange(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
    QCoro::Task<> applyStatisticsNavIntent(StatisticsNavIntent intent, BillFilterUiController &filter);
    void applyPresetBillQueryFilter(const BillQueryFilter &preset, BillFilterUiController &filter);
    void requestBillFilterSearchFocus() { searchFocusRequest.set(searchFocusRequest.get() + 1); }
    // The title bar's search text, for this controller and the shell.
    void applyTitleBarSearch(const QString &text, BillFilterUiController *filter);

    // ---- grid layout ----
    const QStringList &gridColumnOrder() const { return gridColumnOrder_; }
    const QHash<QString, double> &gridColumnWidths() const { return columnWidths_; }
    void applyStatisticsGridColumnReorder(const QStringList &ids);
    void updateStatisticsGridColumnWidth(const QString &id, double width);
    void persistStatisticsGridLayoutImmediate();
    bool statisticsMonthGroupEnabled() const;
    void persistStatisticsMonthGroupEnabled(bool enabled);
    static double maximumStoredWidth(const QString &id);

    // ---- batch ----
    void setStatisticsBatchEditMode(bool on);
    void toggleStatisticsBatchRid(qint64 rid);
    void statisticsToggleSelectAllDisplayed();
    bool allDisplayedSelected() const;
    QList<BillBean> selectedBillsForStatisticsBatch() const;
    // How many of them there are, without reading them.
    int selectedCountForStatisticsBatch() const;
    // The ticked bills shown; the toast or the question comes from here.
    QCoro::Task<> runStatisticsBatchDelete(QWidget *context);
    QCoro::Task<> runStatisticsBatchModify(QWidget *context);
    // The refusal toast of a batch delete or edit of `bills`, or none.
    static std::optional<QString> batchDeleteRefusal(const QList<BillBean> &bills);
    static std::optional<QString> batchModifyRefusal(const QList<BillBean> &bills);

    // A tap on the table's row r (row 0 is the header) in `column`.
    void onTapBillRow(int row, int column);
    // Moves the derived labels of each bill's tag list into the "other"
    // column's map and leaves the bill with its own tags.
    void prepareStatisticsTagColumns(QList<BillBean> &bills, QHash<qint64, QList<TagBean>> &into) const;

Q_SIGNALS:
    // The bill whose detail sheet should open.
    void billDetailRequested(const BillBean &bill);
    // A query failed; the table keeps what it showed.
    void queryFailed();

protected:
    void onInit() override;
    void onClose() override;

private:
    void loadStatisticsGridLayoutFromStorage();
    void schedulePersistStatisticsGridLayout();
    void ensureSelectedMonthVisibleAfterFilter(bool relocateEmptyMonthToLatestWithData);
    bool monthHasAnyBill(const MonthSelection &entry) const;
    int monthIndexOf(int monthKey) const;
    // How a month's rows of the filter are best read.
    StatisticsRowsPath monthRowsPath() const;
    // The month of `rid` when the filter holds it.
    std::optional<int> monthOfFilteredBill(qint64 rid) const;
    // The rows matching the search over all months, read once per filter
    // and search text; none for an empty search.
    const QList<StatisticsRow> *searchedRows() const;
    // Every row of the filter (no search), read once per change.
    const QList<StatisticsRow> &allRows() const;
    // Whether the grid shows all months without a search, by page.
    bool showsPages() const;
    // The ticked rows the grid shows, newest first.
    const QList<StatisticsRow> &selectedShownRows() const;
    // Re-reads the totals of `months` alone.
    void refreshMonthTotals(const QSet<int> &months, const QSet<qint64> &changed);
    // The month's rows shown, with the `changed` bills read again.
    QList<StatisticsRow> patchedShownRows(const SqlCondition &where, int month, const QSet<qint64> &changed) const;
    void afterSearchSettled();
    void animateAsideTo(double target, int durationMs, bool linear);
    void finishClose();

    QString currency_;
    AccountDataSource *accountDataSource_ = nullptr;
    QStringList gridColumnOrder_;
    QHash<QString, double> columnWidths_;
    // Shared with the pages the grid holds, which read through it.
    std::shared_ptr<const StatisticsBillSource> source_;
    StatisticsTotals totals_;
    // Bumped whenever the totals change; the cached rows below follow it.
    int dataVersion_ = 0;
    mutable std::optional<std::pair<int, QString>> searchedFor_;
    mutable QList<StatisticsRow> searchedRows_;
    mutable std::optional<std::tuple<int, bool, int, QString>> displayedFor_;
    mutable QList<StatisticsRow> displayedRows_;
    mutable std::optional<int> allRowsVersion_;
    mutable QList<StatisticsRow> allRows_;
    mutable std::optional<int> pagesVersion_;
    mutable std::shared_ptr<const StatisticsRowPages> pages_;
    int pageRows_ = StatisticsRowPages::kDefaultPageRows;
    mutable std::optional<std::pair<int, QSet<qint64>>> selectedFor_;
    mutable QList<StatisticsRow> selectedRows_;
    QList<StatisticsRow> shownRows_;
    // Bills changed since the grid last read them.
    QSet<qint64> staleRids_;
    ExtraQueryParams extra_;
    int generation_ = 0;
    bool monthTotalsAreUnsearched_ = false;
    // The newest year of the month list, whose December is index 0.
    int topYear_ = 0;
    QPointer<QScrollBar> asideScrollBar_;
    QPointer<QVariantAnimation> asideAnimation_;
    TimerSource::Id layoutSaveTimer_ = 0;
    TimerSource::Id longPressTimer_ = 0;
    std::shared_ptr<std::function<void()>> longPressTick_;
    quint64 billSubscription_ = 0;
    bool closed_ = false;
};
