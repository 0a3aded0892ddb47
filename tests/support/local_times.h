#pragma once

#include <QDateTime>

// Local moments of the calendar, for cases that place bills and periods on
// given days: `at` the hour of a day (noon unless told), `midnight` its
// start.
inline QDateTime at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

inline QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}
