#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_income_bean.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/analysis/analyse_bill_list_page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// How a trend is drawn; stored under "kStoargeLineOrBarChart" as
// "LineChartMode.<name>".
enum class LineChartMode { bar, line, curve };

namespace LineChartModes {
inline constexpr const char *kStorageKey = "kStoargeLineOrBarChart";
// The stored mode: an older boolean means curve (true) or bar (false), an
// unknown text curve, no entry `fallback`.
LineChartMode read(LineChartMode fallback = LineChartMode::curve);
void store(LineChartMode mode);
// bar → line → curve → bar.
LineChartMode next(LineChartMode mode);
QString storedForm(LineChartMode mode);
} // namespace LineChartModes

// One period of a trend.
struct BarItem
{
    double value = 0;
    QDateTime date;
    QString label;

    // "%s日" and the day, or the short month for a year, then the amount.
    QString tooltip(AnalyseDateUnit unit) const;
    // The amount in compact form, empty for zero.
    QString shortTooltip() const;
};

// The amounts of one income kind over the periods of an analysis range.
namespace BillLineSeries {
// One item per day of [start, end) for Month, Quarter and Week, one per
// month for Year, none for All; `income` 1 income, 2 expense, 0 balance.
QList<BarItem> seriesData(const QList<SQLIncomeBean> &datas, AnalyseDateUnit unit, int income, const QDateTime &start,
                          const QDateTime &end);
// The divisor of the average line, in the items' own unit (days, or months
// for a year): the periods elapsed since `start` when `now` lies in the
// range, else all of the range's.
int avgDays(AnalyseDateUnit unit, const QDateTime &start, const QDateTime &end, const QDateTime &now);
// What a second tap on the item of `date` opens.
AnalyseBillListArgs drillDown(AnalyseDateUnit unit, const QDateTime &date, const BillQueryFilter &filter, int income);
} // namespace BillLineSeries

// The trend of one income kind as bars, a line or a curve. A first tap on
// a bar or point selects it, a tap on the selected one opens its bills.
class BillLineChart : public QWidget
{
    Q_OBJECT
public:
    BillLineChart(QList<SQLIncomeBean> datas, BillQueryFilter filter, AnalyseDateUnit unit, int income, QDateTime start,
                  QDateTime end, LineChartMode mode, QWidget *parent = nullptr);

    const QList<BarItem> &items() const { return items_; }
    // New rows (and the filter they were read with): bars and points move
    // from the values they show now to the new ones over 150 ms.
    void setSeries(const QList<SQLIncomeBean> &datas, const BillQueryFilter &filter, const QDateTime &start,
                   const QDateTime &end);
    // The value item i is drawn at in this moment of a change.
    double shownValue(int index) const;
    QVariantAnimation *changeAnimation() const { return changeAnimation_; }
    bool isEmptyChart() const { return empty_; }
    std::optional<double> average() const { return average_; }
    std::optional<int> selectedIndex() const { return selected_; }
    LineChartMode mode() const { return mode_; }
    QColor lineColor() const;
    // The x of item i's centre in the view.
    double xOf(int index) const;
    // Taps at x as a release of the mouse does.
    void tapAtX(double x);
    // Moves the selection with the arrow keys and opens it with Enter.
    void selectIndex(std::optional<int> index);
    // Bar mode: the bar of item i as drawn now (empty for a zero value).
    QRectF barRect(int index) const;
    // Where the average's label is drawn: beside its line, clear of the
    // bars and their value labels where any such place exists.
    std::optional<QRectF> averageLabelRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void takeSeries(const QList<SQLIncomeBean> &datas, const QDateTime &start, const QDateTime &end);
    std::optional<int> indexAtX(double x) const;
    QRectF plotRect() const;
    double yOf(double value, const QRectF &plot) const;
    double barWidth(const QRectF &plot) const;
    QRectF valueLabelRect(int index, const QRectF &plot) const;
    bool showsEveryValue() const;
    QString averageLabelText() const;
    void openItem(int index);

    BillQueryFilter filter_;
    AnalyseDateUnit unit_;
    int income_;
    QDateTime start_;
    LineChartMode mode_;
    QList<BarItem> items_;
    bool empty_ = true;
    double maximum_ = 0;
    double minimum_ = 0;
    std::optional<double> average_;
    std::optional<int> selected_;
    QList<double> fromValues_;
    QVariantAnimation *changeAnimation_ = nullptr;
};
