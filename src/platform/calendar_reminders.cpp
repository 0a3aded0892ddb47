#include "platform/calendar_reminders.h"

QCoro::Task<bool> UnavailableCalendarReminders::deleteReminder(QString)
{
    co_return false;
}
