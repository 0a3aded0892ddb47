/*
 * Turns calendars and events into JSON, and supplies the calendar used where no system calendar
 * can be written to. The two toJson() methods work on plain values and touch no calendar. The
 * methods of UnavailableCalendarReminders ignore their arguments and complete without suspending,
 * each with the failure that unavailable() builds, so callers get an error in the result rather
 * than an exception.
 */
#include "platform/calendar_reminders.h"

#include <nlohmann/json.hpp>

namespace {

// A template because each call has its own result type; code and message are the same for all of
// them.
template<class T> CalendarResult<T> unavailable()
{
    return CalendarResult<T>::failure(QStringLiteral("unavailable"),
                                      QStringLiteral("this system has no calendar applications can write to"));
}

const char *frequencyName(CalendarRecurrence::Frequency frequency)
{
    switch (frequency) {
    case CalendarRecurrence::Frequency::daily:
        return "daily";
    case CalendarRecurrence::Frequency::weekly:
        return "weekly";
    case CalendarRecurrence::Frequency::monthly:
        return "monthly";
    case CalendarRecurrence::Frequency::yearly:
        return "yearly";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new frequency lacks a case.
    return "daily";
}

} // namespace

nlohmann::ordered_json CalendarInfo::toJson() const
{
    return {{"id", id.toStdString()}, {"name", name.toStdString()}, {"isReadOnly", isReadOnly}};
}

nlohmann::ordered_json CalendarEvent::toJson() const
{
    // The single alarm becomes a one-element array: 15 minutes gives "reminders": [15]. ISO dates
    // carry no milliseconds.
    nlohmann::ordered_json json {
        {"calendarId", calendarId.toStdString()},
        {"title", title.toStdString()},
        {"description", description.toStdString()},
        {"start", start.toString(Qt::ISODate).toStdString()},
        {"end", end.toString(Qt::ISODate).toStdString()},
        {"reminders", nlohmann::ordered_json::array({alarmMinutesBefore})},
        {"availability", isBusy ? "busy" : "free"},
        {"allDay", isAllDay},
    };
    // The key is absent, not null, for an event that does not repeat. Every second week gives
    // {"frequency": "weekly", "interval": 2}.
    if (recurrence)
        json["recurrenceRule"]
            = {{"frequency", frequencyName(recurrence->frequency)}, {"interval", recurrence->interval}};
    return json;
}

QCoro::Task<CalendarResult<bool>> UnavailableCalendarReminders::hasPermissions()
{
    co_return unavailable<bool>();
}

QCoro::Task<CalendarResult<bool>> UnavailableCalendarReminders::requestPermissions()
{
    co_return unavailable<bool>();
}

QCoro::Task<CalendarResult<QList<CalendarInfo>>> UnavailableCalendarReminders::retrieveCalendars()
{
    co_return unavailable<QList<CalendarInfo>>();
}

QCoro::Task<CalendarResult<QString>> UnavailableCalendarReminders::createCalendar(QString, QString)
{
    co_return unavailable<QString>();
}

QCoro::Task<CalendarResult<QString>> UnavailableCalendarReminders::createOrUpdateEvent(CalendarEvent)
{
    co_return unavailable<QString>();
}

QCoro::Task<CalendarResult<bool>> UnavailableCalendarReminders::deleteEvent(QString, QString)
{
    co_return unavailable<bool>();
}
