#include "platform/calendar_reminders.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

TEST(CalendarRemindersTest, LinuxHasNoCalendarAndRemovesNothing)
{
    UnavailableCalendarReminders reminders;

    EXPECT_FALSE(reminders.isAvailable());
    EXPECT_EQ(reminders.registrationKey(), QStringLiteral("calendar_reminders"));
    EXPECT_FALSE(awaitTask(reminders.deleteReminder(QStringLiteral("event-1"))));
}
