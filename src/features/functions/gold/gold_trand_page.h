#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/gold_price.h"
#include "core/managers/gold_trend.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

struct ZyLine;
class QLabel;
class QVBoxLayout;
class ZySlidingControl;

// The gold price course: the current price and the history feed, the chart
// range's points and the change over them. A realtime answer also becomes
// the application's gold price.
class GoldTrandController : public PageController
{
    Q_OBJECT
public:
    GoldTrandController();
    ~GoldTrandController() override;

    static GoldTrandController *find();

    // 1 "近一月", 2 "近三月", 3 "近一年".
    Observable<int> chartRange {1};
    Observable<bool> loading {false};
    // The last price known, with the time it was the price: the stored one
    // until the server answers.
    Observable<GoldPrice> current;
    // The last asking for the price got none.
    Observable<bool> priceFailed {false};
    Observable<QList<GoldPrice>> history;
    Observable<QList<GoldPrice>> rangePoints;
    Observable<GoldTrend::Change> change;

    QCoro::Task<> refreshData();
    QCoro::Task<> refreshRealtime();
    QCoro::Task<> refreshHistory();
    void filterDataByChartType();

    QString priceChangeText() const { return GoldTrend::changeText(change.get()); }
    QString priceChangePercentText() const { return GoldTrend::changePercentText(change.get()); }
    std::pair<double, double> priceRange() const { return GoldTrend::priceRange(rangePoints.get()); }
    QList<ZyLine> chartLines() const;

protected:
    void onInit() override;

private:
    // Each feed's newest request wins over an older one still running.
    quint64 realtimeRequest_ = 0;
    quint64 historyRequest_ = 0;
    int running_ = 0;
};

// "黄金估值": the reference price, the price course with its range, figures
// and chart, and the note about the data.
class GoldTrandPage : public QWidget
{
    Q_OBJECT
public:
    GoldTrandPage(bool isDialog, std::function<void()> close, QWidget *parent = nullptr);
    ~GoldTrandPage() override;

    static QCoro::Task<> show(QWidget *context);

    GoldTrandController *controller() const { return controller_; }
    QStringList texts() const;
    QWidget *chartArea() const { return chartArea_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildRealtime();
    void rebuildFigures();
    void rebuildChart();

    GoldTrandController *controller_ = nullptr;
    std::function<void()> close_;
    QLabel *price_ = nullptr;
    QLabel *updated_ = nullptr;
    ZySlidingControl *ranges_ = nullptr;
    QList<QLabel *> figures_;
    QWidget *chartArea_ = nullptr;
    QVBoxLayout *chartColumn_ = nullptr;
};
