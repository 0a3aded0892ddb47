#pragma once

#include "core/beans/sql_analyse_bean.h"
#include "core/managers/bill_where_sql.h"
#include "widgets/decorated_box.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class AnalyseLevel2List;
class QWidget;
class ZyGestureDetector;

// The unit of the period an analysis page shows.
enum class AnalyseDateUnit { All, Year, Quarter, Month, Week };

// The member's plain name ("All", "Year", ...), as drill-down keys use it.
QString analyseDateUnitName(AnalyseDateUnit unit);
// The stored form, "AnalyseDateUnit." and the name.
QString analyseDateUnitStoredForm(AnalyseDateUnit unit);
// The unit of a stored form; none for anything else (also a bare name).
std::optional<AnalyseDateUnit> analyseDateUnitFromStoredForm(const QString &text);
// The translated short label ("总", "年", "季", "月", "周").
QString analyseDateUnitDesc(AnalyseDateUnit unit);

// The blocks the charts page can show, each under one side-menu entry.
enum class AnalyseBlock { incomeStats, incomeChart, typePie, tagPie, memberPie, payerPie, merchantPie, incomeList };

// The member's name ("typePie"), the form a stored block list holds.
QString analyseBlockToJson(AnalyseBlock block);
// The block of a name; none for anything else.
std::optional<AnalyseBlock> analyseBlockFromJson(const QString &name);

// One item of an analysis list, its ratio the share of the list total.
struct PieChartItem
{
    qint64 id = 0;
    QString name;
    double value = 0;
    qint64 count = 0;
    double percentage = 0;
    QColor color;

    // One item per row, in row order; names from the bill-type cache when
    // `useTypeName` is set, else the rows' own. `removeZero` drops items
    // whose value is not above 0 before the ratios are taken. When the list
    // has a positive total each item takes the colour at its position of the
    // palette for that many items.
    static QList<PieChartItem> fromSQLAnalyse(const QList<SQLAnalyseBean> &rows, bool useTypeName,
                                              bool removeZero = true);
    // `count` colours of the chart palette in force, slice by slice (the
    // gradient of the accent colour when that is the chosen palette).
    static QList<QColor> palette(qsizetype count);
    // Each item's share |value| / |sum|; an empty list when the sum is zero
    // (within 0.000001), the items left as they were.
    static QList<PieChartItem> calculatePercentage(QList<PieChartItem> items);
    // The share in per cent without trailing zeros (at most two decimals) and "%".
    QString percentageDesc() const;
};

// What the analysis views share: the comparison periods, the boxes they are
// laid out in, and the second-level rows under a selected item. No state.
namespace AnalyseBase {

// The previous period. Every end is exclusive, the first instant after the
// period, as the bill queries take start <= time < end.
QList<QDateTime> lastRange(AnalyseDateUnit unit, const QList<QDateTime> &range);
// The same period a year before, for months and quarters only.
std::optional<QList<QDateTime>> lastYearRange(AnalyseDateUnit unit, const QList<QDateTime> &range);

// Midnight of a calendar date given by components; a month of 0 or 13 and
// a day beyond the month's length roll into the neighbouring period.
QDateTime midnightOf(int year, int month, int day);

// The bill-engine conditions of an analysis filter: its id lists, its range
// as [begin, end), its budget flag, the alias "A."; listed types match
// exactly (no sub-types) and no income kind is taken.
BillWhereFilter whereOf(const BillQueryFilter &filter);
// The filter's part of a block query's keys: every id list, the range ends
// in milliseconds (absent stays absent) and the budget flag. A block adds
// what else its query depends on.
QVariantList filterKeys(const BillQueryFilter &filter);

BoxDecoration getDecoration(const QWidget *context);
// The child in an analysis box, as one element of a scrolling page.
DecoratedBox *buildBox(QWidget *child, const QMargins &margin = {}, const QMargins &padding = {});
// The title row of a box, the title at 16 and weight 600.
QWidget *buildTitle(QWidget *icon, const QString &title, QWidget *trailing = nullptr);
// One key figure; it takes an equal share of the row it is placed in and
// answers taps anywhere in it.
ZyGestureDetector *buildItem(const QString &label, const QString &value, std::function<void()> onTap = {},
                             const std::optional<QString> &subTitle = std::nullopt,
                             const std::optional<QString> &subDesc = std::nullopt);

// "amount [n笔, r%]" of one second-level row.
QString level2Text(const PieChartItem &item);
// The connector reaches into the parent's bar only when that bar is long enough.
QColor level2ConnectorColor(double parentRatio, double availableWidth, const QWidget *context);

// The second-level list under `parent`: the rows follow every list that
// `stream` delivers (an Observable or a watched query; anything with
// listen(context, f)), and a tap on a row hands its item to `onTap`.
// Defined in analyse_level2_list.h.
template<class Stream>
AnalyseLevel2List *buildLevel2(Stream &stream, std::function<void(const PieChartItem &)> onTap,
                               const PieChartItem &parent);

} // namespace AnalyseBase
