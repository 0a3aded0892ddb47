#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class QWidget;

// The unit of the period an analysis page shows.
enum class AnalyseDateUnit { All, Year, Quarter, Month, Week };

// One grouped row of an analysis query: a bill-type id with its total.
struct SQLAnalyseBean
{
    qint64 sqlId = 0;
    QString name;
    double amount = 0;
    qint64 count = 0;
};

// One item of an analysis list, its ratio the share of the list total.
struct PieChartItem
{
    qint64 id = 0;
    QString name;
    double value = 0;
    qint64 count = 0;
    double ratio = 0;
    QColor color;
};

// How an analysis box is painted.
struct BoxDecoration
{
    QColor fill;
    double radius = 8;
    QColor shadowColor;
    double shadowSpread = 1;
    double shadowBlur = 1;
    QPointF shadowOffset {1, 1};
};

// What the analysis views share: the comparison periods, the boxes they are
// laid out in, and the second-level rows under a selected item. No state.
namespace AnalyseBase {

// The previous period. Every end is exclusive, the first instant after the
// period, as the bill queries take start <= time < end.
QList<QDateTime> lastRange(AnalyseDateUnit unit, const QList<QDateTime> &range);
// The same period a year before, for months and quarters only.
std::optional<QList<QDateTime>> lastYearRange(AnalyseDateUnit unit, const QList<QDateTime> &range);

BoxDecoration getDecoration(const QWidget *context);

// The bill types under one item, named by the bill-type cache, zero values kept.
QList<PieChartItem> level2Items(const QList<SQLAnalyseBean> &rows);
// "amount [n笔, r%]" of one second-level row.
QString level2Text(const PieChartItem &item);
// The connector reaches into the parent's bar only when that bar is long enough.
QColor level2ConnectorColor(double parentRatio, double availableWidth, const QWidget *context);

} // namespace AnalyseBase
