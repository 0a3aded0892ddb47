/*
 * Replaces the platform's calendar with coroutines that await nothing and answer straight from
 * public fields. A test sets those fields beforehand and reads the counters and lists afterwards.
 */
#pragma once

#include "platform/calendar_reminders.h"

#include <QList>
#include <QStringList>

#include <stdexcept>

// A system calendar in memory: permission, calendars and events as a test
// arranges them, and every call it received.
class FakeCalendar : public CalendarReminders
{
public:
    bool permission = true;
    // Becomes the permission on each request, so false also withdraws one that was already there.
    bool grantsOnRequest = true;
    QList<CalendarInfo> calendars {{QStringLiteral("cal-1"), QStringLiteral("Home"), false}};
    QList<CalendarEvent> events;
    QStringList deleted;
    QStringList createdCalendars;
    int permissionRequests = 0;
    // Deleting raises instead of answering.
    bool deleteThrows = false;

    QCoro::Task<CalendarResult<bool>> hasPermissions() override { co_return CalendarResult<bool> {permission, {}}; }
    QCoro::Task<CalendarResult<bool>> requestPermissions() override
    {
        ++permissionRequests;
        permission = grantsOnRequest;
        co_return CalendarResult<bool> {permission, {}};
    }
    QCoro::Task<CalendarResult<QList<CalendarInfo>>> retrieveCalendars() override
    {
        co_return CalendarResult<QList<CalendarInfo>> {calendars, {}};
    }
    QCoro::Task<CalendarResult<QString>> createCalendar(QString name, QString) override
    {
        createdCalendars.append(name);
        // Numbered after the append, so ids start at "own-1". A repeated name gets a further
        // calendar with a new id.
        const QString id = QStringLiteral("own-%1").arg(createdCalendars.size());
        calendars.append({id, name, false});
        co_return CalendarResult<QString> {id, {}};
    }
    QCoro::Task<CalendarResult<QString>> createOrUpdateEvent(CalendarEvent event) override
    {
        // Existing entries are not looked up: each call adds one and returns the next id,
        // "event-1", then "event-2".
        events.append(event);
        co_return CalendarResult<QString> {QStringLiteral("event-%1").arg(events.size()), {}};
    }
    QCoro::Task<CalendarResult<bool>> deleteEvent(QString, QString eventId) override
    {
        // Noted before the throw, so failed attempts are listed too. `events` is not touched, and
        // an unknown id also answers true.
        deleted.append(eventId);
        if (deleteThrows)
            throw std::runtime_error("calendar gone");
        co_return CalendarResult<bool> {true, {}};
    }
};
