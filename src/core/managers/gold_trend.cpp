/*
 * Cuts a price history to the chosen chart range and works out the change, its texts and the price
 * bounds from a list of points. changeOf compares the first and last point by position and nothing
 * here sorts, so the history has to run from oldest to newest.
 */
#include "core/managers/gold_trend.h"

#include <algorithm>

namespace GoldTrend {

QDateTime rangeStart(int range, const QDateTime &now)
{
    switch (range) {
    case 1:
        return now.addMonths(-1);
    case 2:
        return now.addMonths(-3);
    case 3:
        return now.addYears(-1);
    default:
        return QDateTime(now.date().addDays(-30), now.time());
    }
}

QList<GoldPrice> inRange(const QList<GoldPrice> &history, int range, const QDateTime &now)
{
    const QDateTime start = rangeStart(range, now);
    QList<GoldPrice> points;
    for (const GoldPrice &point : history) {
        if (point.time > start)
            points.append(point);
    }
    return points;
}

Change changeOf(const QList<GoldPrice> &points)
{
    Change result;
    if (points.size() < 2)
        return result;
    const double first = points.first().price;
    result.change = points.last().price - first;
    // From 500 to 510 the change is 10 and the percentage 2; a first price of 0 gives 0 percent
    // rather than a division by zero.
    result.percent = first > 0 ? result.change / first * 100 : 0;
    result.rising = result.change >= 0;
    return result;
}

QString changeText(const Change &change)
{
    if (change.change == 0)
        return QStringLiteral("0.00");
    // A falling change brings its own minus sign from the number, so only the plus is added.
    return (change.rising ? QStringLiteral("+") : QString()) + QString::number(change.change, 'f', 2);
}

QString changePercentText(const Change &change)
{
    if (change.percent == 0)
        return QStringLiteral("0.00%");
    return (change.rising ? QStringLiteral("+") : QString()) + QString::number(change.percent, 'f', 2)
           + QStringLiteral("%");
}

std::pair<double, double> priceRange(const QList<GoldPrice> &points)
{
    if (points.isEmpty())
        return {0.0, 0.0};
    const auto [low, high] = std::minmax_element(points.begin(), points.end(), [](const GoldPrice &a, const GoldPrice &b) {
        return a.price < b.price;
    });
    return {low->price, high->price};
}

} // namespace GoldTrend
