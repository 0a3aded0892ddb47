#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/tag_bean.h"
#include "features/home/statistics/statistics_nav_intent.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

class AccountDataSource;
class BillFilterUiController;
struct BillQuery;
class QTimer;

// The statistics table's controller: the bills the table shows, the search
// text, batch selection and the stored column order, handed to the table's
// row source.
class StatisticsController : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kGridLayoutKey = "k_statistics_grid_layout";

    explicit StatisticsController(QObject *parent = nullptr);
    ~StatisticsController() override;

    // Creates the one row source over no bills and the stored column order.
    void initCommon();
    AccountDataSource *accountDataSource() const { return accountDataSource_; }
    const QStringList &gridColumnOrder() const { return gridColumnOrder_; }

    // The loaded bills and which of them the table shows: every month, or
    // the month of `selectedMonth` (none shows nothing).
    void setFilteredBills(QList<BillBean> bills);
    const QList<BillBean> &filteredBills() const { return filteredBills_; }
    Observable<QString> searchKey;
    Observable<bool> statisticsViewAllBillsAcrossMonths {false};
    Observable<bool> statisticsBatchEditMode {false};
    std::optional<QDate> selectedMonth;
    const QSet<qint64> &batchSelection() const { return batchSelection_; }
    const QHash<qint64, QList<TagBean>> &statusTagsByRid() const { return statusTagsByRid_; }

    // Keeps each known id once ("time" alone when none is left), hands the
    // order to the row source and saves the layout 400 ms later.
    void applyStatisticsGridColumnReorder(const QStringList &ids);
    void persistStatisticsGridLayoutImmediate();
    // ---- the filter copy the query reads, and the filter shell's bridge ----
    //
    // Only what the filter shell needs is here yet: the query with every
    // filter value bound, the import of the shell's state, its callbacks and
    // navigation requests, and the table refresh. The month side panel and
    // its totals, the summary line and the query generations are the
    // statistics table's own work still to come, so a refresh just keeps a
    // month with bills selected.
    QList<BillTypeBean> filterBillTypeCheckedItems;
    std::optional<QDateTime> filterStartTime;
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
    // The text of the shell's search field, handed to a new shell.
    QString searchBarText;
    Observable<bool> statisticsShowFilterToolbar {true};
    Observable<bool> statisticsSearchEnabled {true};
    Observable<int> searchFocusRequest {0};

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

    void importFiltersFromBillFilterUi(const BillFilterUiController &filter);
    void applyStatisticsSearchToBillFilterUi(BillFilterUiController &filter) const;
    // The bill query of the current filter copy (kinds are matched after it).
    BillQuery filteredBillsQuery() const;
    // The kinds the category filter names without a type.
    QList<int> checkedKinds() const;
    static bool matchIncomeBucketFilter(const BillBean &bill, const QList<int> &kinds);
    void queryFilteredBills();
    QCoro::Task<> refreshAfterFilterChange(bool requery = true);
    void requestBillFilterSearchFocus() { searchFocusRequest.set(searchFocusRequest.get() + 1); }

    // The shell's callbacks: each imports the shell's state and refreshes.
    QCoro::Task<> shellFilterConfirmed(BillFilterUiController &filter);
    QCoro::Task<> shellBillBookConfirmed(BillFilterUiController &filter);
    QCoro::Task<> shellTimeRangeConfirmed(BillFilterUiController &filter);
    QCoro::Task<> shellSearchDebounced(BillFilterUiController &filter);
    QCoro::Task<> shellResetAll(BillFilterUiController &filter);
    // A request from another page: resets the shell's state, writes the
    // request into it and refreshes.
    QCoro::Task<> applyStatisticsNavIntent(StatisticsNavIntent intent, BillFilterUiController &filter);
    void applyPresetBillQueryFilter(const BillQueryFilter &preset, BillFilterUiController &filter);

    // A tap on the table's row r (row 0 is the header) in `column`.
    void onTapBillRow(int row, int column);
    // Moves the derived labels of each bill's tag list into the "other"
    // column's map and leaves the bill with its own tags.
    void prepareStatisticsTagColumns(QList<BillBean> &bills);
    void toggleStatisticsBatchRid(qint64 rid);
    void updateAccountDataSource();
    QList<BillBean> displayedBillsForCurrentGrid() const;
    // The quick search over one bill; `search` trimmed and in lower case.
    static bool billMatchesStatisticsSearch(const BillBean &bill, const QString &search);

Q_SIGNALS:
    // The bill whose detail sheet should open.
    void billDetailRequested(const BillBean &bill);

private:
    void loadStatisticsGridLayoutFromStorage();
    void keepSelectedMonthWithBills();
    void schedulePersistStatisticsGridLayout();

    AccountDataSource *accountDataSource_ = nullptr;
    QStringList gridColumnOrder_;
    // Kept as stored so that saving the order leaves the widths alone.
    std::string storedWidthsJson_ = "{}";
    QList<BillBean> filteredBills_;
    QSet<qint64> batchSelection_;
    QHash<qint64, QList<TagBean>> statusTagsByRid_;
    QTimer *layoutSaveTimer_;
    ExtraQueryParams extra_;
};
