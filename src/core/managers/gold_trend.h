#pragma once

#include "core/db/beans/gold_price.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The figures of the gold price course: the points of a chart range, the
// change over them and its texts.
namespace GoldTrend {

struct Change
{
    double change = 0;
    double percent = 0;
    bool rising = false;
};

// The first instant of range 1 (a calendar month back), 2 (three months),
// 3 (a year) or, for any other value, 30 days back from `now`; a day the
// target month lacks becomes its last day.
QDateTime rangeStart(int range, const QDateTime &now);
// The points after the start (strictly), in feed order.
QList<GoldPrice> inRange(const QList<GoldPrice> &history, int range, const QDateTime &now);
Change changeOf(const QList<GoldPrice> &points);
QString changeText(const Change &change);
QString changePercentText(const Change &change);
// Lowest and highest price; both 0 without points.
std::pair<double, double> priceRange(const QList<GoldPrice> &points);

} // namespace GoldTrend
