#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>
#include <string>

class AccountDataSource;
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
    void schedulePersistStatisticsGridLayout();

    AccountDataSource *accountDataSource_ = nullptr;
    QStringList gridColumnOrder_;
    // Kept as stored so that saving the order leaves the widths alone.
    std::string storedWidthsJson_ = "{}";
    QList<BillBean> filteredBills_;
    QSet<qint64> batchSelection_;
    QHash<qint64, QList<TagBean>> statusTagsByRid_;
    QTimer *layoutSaveTimer_;
};
