/*
 * Checks the calendar on Linux, where calls answer with an error result instead of throwing, and
 * the rules shared by calendar results and events.
 */
#include "platform/calendar_reminders.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

TEST(CalendarRemindersTest, LinuxHasNoCalendarAndEveryCallFails)
{
    UnavailableCalendarReminders reminders;

    EXPECT_FALSE(reminders.isAvailable());
    EXPECT_EQ(reminders.registrationKey(), QStringLiteral("calendar_reminders"));
    const CalendarResult<bool> deleted
        = awaitTask(reminders.deleteEvent(QStringLiteral("calendar"), QStringLiteral("event-1")));
    EXPECT_FALSE(deleted.isSuccess());
    ASSERT_EQ(deleted.errors.size(), 1);
    EXPECT_EQ(deleted.errors[0].code, QStringLiteral("unavailable"));
    EXPECT_EQ(awaitTask(reminders.createOrUpdateEvent({})).data, std::nullopt);
}

TEST(CalendarRemindersTest, ResultsSucceedOnlyWithDataAndNoErrors)
{
    EXPECT_TRUE((CalendarResult<QString> {QStringLiteral("id"), {}}).isSuccess());
    // An empty text counts as no data, even though the optional holds a value.
    EXPECT_FALSE((CalendarResult<QString> {QString(), {}}).isSuccess());
    EXPECT_FALSE((CalendarResult<QString> {QStringLiteral("id"), {{QStringLiteral("e"), QString()}}}).isSuccess());
    // For a bool, false is a valid answer: only an absent value, as in the default result below,
    // means failure.
    EXPECT_TRUE((CalendarResult<bool> {false, {}}).isSuccess());
    EXPECT_FALSE(CalendarResult<bool> {}.isSuccess());

    CalendarEvent event;
    event.recurrence = CalendarRecurrence {CalendarRecurrence::Frequency::yearly, 2};
    // 1440 minutes is one day before the event; the JSON lists it as a one-element array under
    // "reminders".
    event.alarmMinutesBefore = 1440;
    const nlohmann::ordered_json json = event.toJson();
    EXPECT_EQ(json["recurrenceRule"]["frequency"], "yearly");
    EXPECT_EQ(json["recurrenceRule"]["interval"], 2);
    EXPECT_EQ(json["reminders"], nlohmann::ordered_json::array({1440}));
}
