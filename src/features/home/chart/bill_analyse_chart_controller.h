#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "core/controllers/page_controller_registry.h"
#include "features/home/analysis/analyse_base.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The state of the charts page: the analysed period (a unit and the date
// that anchors it), the filter every block queries with, the side-menu
// entry and the reload counter the page keys its content by. Every period
// is half-open, [first instant, first instant of the next period).
class BillAnalyseChartController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kStorageUnitKey = "kStoargeAnalyseUnit";
    static constexpr const char *kBlockOrderKey = "kv_analyse_block";

    BillAnalyseChartController();
    ~BillAnalyseChartController() override;

    Observable<int> selectedBlock {0};
    Observable<BillQueryFilter> analyseFilter;
    Observable<int> reloadTick {0};

    const QDateTime &date() const { return date_; }
    AnalyseDateUnit analyseUnit() const { return analyseUnit_; }
    bool customRange() const { return customRange_; }
    qint64 followedBookId() const { return followedBookId_; }
    static QStringList blockTitles();

    void setAnalyseUnit(AnalyseDateUnit unit);
    void syncAnalyseUnitFromStorageIfNeeded();
    // [start, end) of the period; both none for All, either none in a custom
    // range open at that end.
    BillDateRange dateRange() const;
    // Moves one period; forward stops at the newest bill. False when refused
    // or when the database could not be read (logged); nothing changes then.
    bool stepAnalyseDate(bool forward);
    // A range start becomes the midnight of its day and an end the midnight
    // after the end's last instant, so a picked last day stays inside.
    void applyFilter(const BillQueryFilter &filter);
    void resetAllFilters();

    static std::optional<AnalyseDateUnit> parseStoredAnalyseUnit();
    // The block list kept under "kv_analyse_block", read when the controller
    // starts: empty when missing, not a list, or when any name is unknown.
    // The side menu keeps its fixed order whatever it holds; nothing in the
    // application writes the key, so a stored list is only reported.
    const QList<AnalyseBlock> &storedBlocks() const { return storedBlocks_; }
    static QList<AnalyseBlock> readStoredBlocks();

    // The date of the current period of `unit` at `now`.
    static QDateTime currentPeriodDate(AnalyseDateUnit unit, const QDateTime &now, const QDateTime &previous);

protected:
    void onInit() override;
    void onClose() override;

private:
    void readStoredAnalyseUnit();
    void onCurrentBookChanged(qint64 bookId);
    void raiseTick();
    static BillQueryFilter defaultFilter(qint64 bookId);

    QList<AnalyseBlock> storedBlocks_;
    QDateTime date_;
    AnalyseDateUnit analyseUnit_ = AnalyseDateUnit::Month;
    bool customRange_ = false;
    qint64 followedBookId_ = 0;
    QMetaObject::Connection bookSubscription_;
};
