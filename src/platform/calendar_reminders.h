#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One error a calendar call lists.
struct CalendarError
{
    QString code;
    QString message;
};

// What a calendar call answers: data, errors, or both. It succeeded when the
// data is there (for a text: not empty) and no error is listed.
template<class T> struct CalendarResult
{
    std::optional<T> data;
    QList<CalendarError> errors;

    bool isSuccess() const
    {
        if (!data || !errors.isEmpty())
            return false;
        if constexpr (std::is_same_v<T, QString>)
            return !data->isEmpty();
        return true;
    }
    static CalendarResult failure(QString code, QString message) { return {std::nullopt, {{code, message}}}; }
};

struct CalendarInfo
{
    QString id;
    QString name;
    bool isReadOnly = false;

    nlohmann::ordered_json toJson() const;
};

// How an event repeats, every `interval` periods.
struct CalendarRecurrence
{
    enum class Frequency { daily, weekly, monthly, yearly };
    Frequency frequency = Frequency::daily;
    int interval = 1;
};

struct CalendarEvent
{
    QString calendarId;
    QString title;
    QString description;
    QDateTime start;
    QDateTime end;
    // Minutes before the start at which the alarm rings.
    int alarmMinutesBefore = 0;
    bool isBusy = true;
    bool isAllDay = false;
    std::optional<CalendarRecurrence> recurrence;

    nlohmann::ordered_json toJson() const;
};

// The system calendar, where reminders of dated records (loans, deposits,
// subscriptions, target days) are events with an alarm.
class CalendarReminders : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("calendar_reminders"); }

    virtual QCoro::Task<CalendarResult<bool>> hasPermissions() = 0;
    virtual QCoro::Task<CalendarResult<bool>> requestPermissions() = 0;
    virtual QCoro::Task<CalendarResult<QList<CalendarInfo>>> retrieveCalendars() = 0;
    // The new calendar's id.
    virtual QCoro::Task<CalendarResult<QString>> createCalendar(QString name, QString localAccountName) = 0;
    // The event's id.
    virtual QCoro::Task<CalendarResult<QString>> createOrUpdateEvent(CalendarEvent event) = 0;
    virtual QCoro::Task<CalendarResult<bool>> deleteEvent(QString calendarId, QString eventId) = 0;
};

// The desktop has no system calendar that applications can write to here:
// every call fails with the error "unavailable", as a host without the
// calendar plug-in answers.
class UnavailableCalendarReminders : public CalendarReminders
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<CalendarResult<bool>> hasPermissions() override;
    QCoro::Task<CalendarResult<bool>> requestPermissions() override;
    QCoro::Task<CalendarResult<QList<CalendarInfo>>> retrieveCalendars() override;
    QCoro::Task<CalendarResult<QString>> createCalendar(QString name, QString localAccountName) override;
    QCoro::Task<CalendarResult<QString>> createOrUpdateEvent(CalendarEvent event) override;
    QCoro::Task<CalendarResult<bool>> deleteEvent(QString calendarId, QString eventId) override;
};
