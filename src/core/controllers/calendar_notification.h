#pragma once

#include "platform/calendar_reminders.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The recurrence of a reminder event.
enum class RepeatRule { none, daily, weekly, monthly, yearly };

// Reminder events in the system calendar, through the registered calendar
// facility: permission, writable calendars, the application's own calendar
// when there is no other, events with one alarm. Nothing here raises: every
// failure is logged and gives an empty answer.
class CalendarNotification
{
public:
    // The event's id, or none.
    static QCoro::Task<std::optional<QString>> addReminder(QString description, int minutesBefore, int interval,
                                                           RepeatRule rule, QDateTime start, QString title);
    // True when a calendar reported the event deleted.
    static QCoro::Task<bool> deleteReminder(QString eventId);
    static QCoro::Task<bool> hasPermission();
    static QCoro::Task<bool> requestPermission();
    // The writable calendars; empty on any failure.
    static QCoro::Task<QList<CalendarInfo>> getAllCalendars();
    // The first writable calendar, the application's own made when there is none.
    static QCoro::Task<std::optional<CalendarInfo>> getDefaultCalendar();
    static std::optional<CalendarRecurrence> getRecurrenceRule(RepeatRule rule, int interval);

    // The zone events are placed in, set up once from the system's zone
    // ("Asia/Shanghai" when the system names none that is known).
    static QTimeZone timeZone();
    static void resetForTest();

private:
    static void ensureTimeZoneInitialized();
};
