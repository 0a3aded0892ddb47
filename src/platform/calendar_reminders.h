#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>

// Reminder events with an alarm in the system calendar, which dated records
// (loans, deposits, subscriptions) keep by their event id.
class CalendarReminders : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("calendar_reminders"); }

    // Removes the event from whichever writable calendar holds it; true when
    // a calendar reported it deleted.
    virtual QCoro::Task<bool> deleteReminder(QString eventId) = 0;
};

// The desktop has no system calendar that applications can write to here:
// no event ever exists, so removing one finds nothing and answers false
// without failing.
class UnavailableCalendarReminders : public CalendarReminders
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<bool> deleteReminder(QString eventId) override;
};
