#pragma once

#include "common/observable.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/managers/cash_statistics.h"
#include "features/functions/charts/sf_line_chart.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <memory>

class QStackedWidget;
class QVBoxLayout;
class WatchedQueryBase;
class ZySlidingControl;

// One line of the balance table: a period, what came in and went out, and
// the balance at its end.
struct CashStatsRow
{
    QString date;
    double income = 0;
    double payout = 0;
    double balance = 0;

    bool operator==(const CashStatsRow &) const = default;
};

// How one account's balance developed by year, month or day: a line of the
// balance at each period's end and a table of the periods, newest first.
// It reads the periods once per unit; bills saved while it is open show
// from the next unit change.
class CashStatsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CashStatsPage(const CashBean &cash, QWidget *parent = nullptr);
    ~CashStatsPage() override;

    // The page in a dialog titled with the account's name.
    static QCoro::Task<> show(QWidget *context, CashBean cash);

    // The table of `periods` (oldest first) from `startBalance`, in the
    // periods' order; no period gives one empty row dated `today`.
    static QList<SQLNewAssetsAnalyseBean> periodsOrToday(QList<SQLNewAssetsAnalyseBean> periods, GroupUnit unit,
                                                         const QDate &today);
    static QList<CashStatsRow> tableRows(const QList<SQLNewAssetsAnalyseBean> &periods, double startBalance);

    Observable<bool> &loading() { return loading_; }
    Observable<GroupUnit> &unit() { return unit_; }
    const QList<CashStatsRow> &rows() const { return rows_; }
    const ZyLine &line() const { return line_; }
    const QString &valueUnitText() const { return valueUnitText_; }
    void setUnit(GroupUnit unit);
    void calculateLines();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPeriods(QList<SQLNewAssetsAnalyseBean> periods);
    void rebuildChart();

    CashBean cash_;
    ZyLine line_;
    Observable<bool> loading_ {true};
    Observable<GroupUnit> unit_ {GroupUnit::month};
    QString valueUnitText_;
    QList<CashStatsRow> rows_;
    std::unique_ptr<WatchedQueryBase> periods_;
    quint64 generation_ = 0;
    QStackedWidget *chartStack_ = nullptr;
    QWidget *chartHolder_ = nullptr;
    QWidget *table_ = nullptr;
    ZySlidingControl *units_ = nullptr;
};
