#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// What the statistics controller's sources share: the debounce key of the
// search and the bounds of a month.
namespace StatisticsShared {

inline const QString &searchDebounceKey()
{
    static const QString key = QStringLiteral("statistics.search");
    return key;
}

inline QDateTime monthStart(int year, int month)
{
    return QDate(year, month, 1).startOfDay();
}

inline QDateTime monthEnd(int year, int month)
{
    return QDate(year, month, 1).addMonths(1).startOfDay();
}

} // namespace StatisticsShared
