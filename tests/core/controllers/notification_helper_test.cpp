// Reminder events of dated records in a calendar kept in memory, and the
// desktop's missing calendar.
#include "core/controllers/calendar_notification.h"
#include "core/controllers/notification_helper.h"

#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/fake_calendar.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

namespace {

// The moment the helper takes for now. At 10:00 a reminder set for 8:00 has already passed today,
// while one for 20:30 has not.
const QDateTime kSavedAt(QDate(2026, 5, 1), QTime(10, 0));

// Without a time the reminder falls back to 9:00, as the cases below expect.
NotifyBean notifyOf(NotifyType type, std::optional<QTime> time = std::nullopt)
{
    NotifyBean notify;
    notify.type = type;
    notify.time = time;
    return notify;
}

RepeatBean repeatOf(RepeatUnit unit, int count = 1)
{
    RepeatBean repeat;
    repeat.unit = unit;
    repeat.count = count;
    return repeat;
}

// Runs the helper against a FakeCalendar put into the platform registry, with the clock fixed at
// kSavedAt. Registry, clock and CalendarNotification are all reached statically and outlast a
// test, so SetUp replaces or resets them and TearDown puts the clock and the plugin back before
// the database goes.
class NotificationHelperTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        calendar = std::make_shared<FakeCalendar>();
        PlatformRegistry::instance().registerPlugin(calendar);
        // Clears what the class remembers between calls, so that a calendar chosen in one test
        // does not carry over into the next.
        CalendarNotification::resetForTest();
        NotificationHelper::setClockForTest([] { return kSavedAt; });
    }
    void TearDown() override
    {
        // A null clock takes away the fixed time; tests that run later would otherwise still see
        // May 2026.
        NotificationHelper::setClockForTest(nullptr);
        PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableCalendarReminders>());
        ManagerDatabaseTest::TearDown();
    }

    // Runs the asynchronous call to its end and returns the event id, or nothing when no event was
    // made. The previous id comes last here but before the repeat in the helper's own call.
    static std::optional<QString> create(QDate date, std::optional<NotifyBean> notify,
                                         std::optional<RepeatBean> repeat = std::nullopt,
                                         std::optional<QString> previous = std::nullopt)
    {
        std::optional<QString> id;
        // The coroutine uses the lambda's captures after it suspends. The lambda is a temporary
        // that lives until the full expression ends, so awaitTask has to stay inside this same
        // statement.
        awaitTask([&]() -> QCoro::Task<> {
            id = co_await NotificationHelper::createOrUpdateNotification(QStringLiteral("body"),
                                                                         QDateTime(date, QTime(0, 0)), notify, previous,
                                                                         repeat, QStringLiteral("title"));
        }());
        return id;
    }

    std::shared_ptr<FakeCalendar> calendar;
};

TEST_F(NotificationHelperTest, EventsStartAtTheTimeOfDayWithTheAlarmOfTheNotifyType)
{
    // The event starts on the record's own day, and the notice period goes into the alarm as
    // minutes before the start: 7 days are 7 × 1440 = 10080, 30 days are 43200. The daily case
    // ignores its 2020 date: 8:00 has passed on 1 May, so it starts on 2 May. The yearly case
    // keeps its past start and leaves later dates to the recurrence.
    const struct
    {
        const char *name;
        QDate date;
        NotifyBean notify;
        std::optional<RepeatBean> repeat;
        QDateTime start;
        int alarm;
        std::optional<CalendarRecurrence::Frequency> frequency;
    } cases[] = {
        {"same day",
         {2026, 5, 5},
         notifyOf(NotifyType::SameDay, QTime(20, 30)),
         std::nullopt,
         QDateTime(QDate(2026, 5, 5), QTime(20, 30)),
         0,
         std::nullopt},
        {"a week before",
         {2026, 5, 20},
         notifyOf(NotifyType::Before7),
         std::nullopt,
         QDateTime(QDate(2026, 5, 20), QTime(9, 0)),
         10080,
         std::nullopt},
        {"every day, passed today",
         {2020, 1, 1},
         notifyOf(NotifyType::EveryDay, QTime(8, 0)),
         repeatOf(RepeatUnit::None),
         QDateTime(QDate(2026, 5, 2), QTime(8, 0)),
         0,
         CalendarRecurrence::Frequency::daily},
        {"yearly, past",
         {2020, 3, 1},
         notifyOf(NotifyType::Before1),
         repeatOf(RepeatUnit::Year),
         QDateTime(QDate(2020, 3, 1), QTime(9, 0)),
         1440,
         CalendarRecurrence::Frequency::yearly},
        {"one-off without repeat setting, past",
         {2020, 3, 1},
         notifyOf(NotifyType::Before30),
         std::nullopt,
         QDateTime(QDate(2020, 3, 1), QTime(9, 0)),
         43200,
         std::nullopt},
    };
    for (const auto &c : cases) {
        // Each case must leave exactly one event, so the list is emptied first; first() below is
        // then the event of this case.
        calendar->events.clear();
        const std::optional<QString> id = create(c.date, c.notify, c.repeat);
        ASSERT_EQ(calendar->events.size(), 1) << c.name;
        EXPECT_EQ(id, QStringLiteral("event-1")) << c.name;
        const CalendarEvent &event = calendar->events.first();
        EXPECT_EQ(event.start, c.start) << c.name;
        // Every event lasts one hour.
        EXPECT_EQ(event.end, c.start.addSecs(3600)) << c.name;
        EXPECT_EQ(event.alarmMinutesBefore, c.alarm) << c.name;
        EXPECT_EQ(event.calendarId, QStringLiteral("cal-1")) << c.name;
        EXPECT_TRUE(event.isBusy && !event.isAllDay) << c.name;
        EXPECT_EQ(event.recurrence.has_value(), c.frequency.has_value()) << c.name;
        // The expectation above has already reported a mismatch but does not stop the test, so
        // both sides are checked before they are dereferenced.
        if (event.recurrence && c.frequency) {
            EXPECT_EQ(event.recurrence->frequency, *c.frequency) << c.name;
            EXPECT_EQ(event.recurrence->interval, 1) << c.name;
        }
    }
    // A past date with a repeat setting of unit None makes nothing.
    calendar->events.clear();
    // Differs from the past one-off above only in the repeat setting: with none given the event is
    // still made, with one of unit None it is not.
    EXPECT_EQ(create({2020, 3, 1}, notifyOf(NotifyType::SameDay), repeatOf(RepeatUnit::None)), std::nullopt);
    EXPECT_TRUE(calendar->events.isEmpty());
}

TEST_F(NotificationHelperTest, ThePreviousEventGoesAndNoneMakesNothing)
{
    // The old event is deleted even though type None creates no new one; otherwise switching a
    // reminder off would leave it in the calendar.
    EXPECT_EQ(create({2026, 6, 1}, notifyOf(NotifyType::None), std::nullopt, QStringLiteral("old-1")), std::nullopt);
    EXPECT_EQ(calendar->deleted, QStringList {QStringLiteral("old-1")});
    EXPECT_TRUE(calendar->events.isEmpty());
    // No setting at all acts like type None, and an empty previous id asks for no deletion, so the
    // count stays at 1.
    EXPECT_EQ(create({2026, 6, 1}, std::nullopt, std::nullopt, QString()), std::nullopt);
    EXPECT_EQ(calendar->deleted.size(), 1);
    awaitTask(NotificationHelper::deleteNotification(QStringLiteral("old-2")));
    // Deleting directly skips an empty id in the same way.
    awaitTask(NotificationHelper::deleteNotification(QString()));
    EXPECT_EQ(calendar->deleted, (QStringList {QStringLiteral("old-1"), QStringLiteral("old-2")}));
}

TEST_F(NotificationHelperTest, TheApplicationsOwnCalendarIsMadeOnceWhenThereIsNoWritableOne)
{
    // The last field marks the calendar as read-only, so the list is not empty but offers nowhere
    // to write.
    calendar->calendars = {{QStringLiteral("ro"), QStringLiteral("Holidays"), true}};
    EXPECT_TRUE(create({2026, 6, 1}, notifyOf(NotifyType::SameDay)));
    EXPECT_TRUE(create({2026, 6, 2}, notifyOf(NotifyType::SameDay)));
    // The second reminder goes into the calendar made for the first; a new one each time would
    // fill the user's account with copies.
    EXPECT_EQ(calendar->createdCalendars.size(), 1);
    EXPECT_EQ(calendar->events[0].calendarId, QStringLiteral("own-1"));
    EXPECT_EQ(calendar->events[1].calendarId, QStringLiteral("own-1"));
    // The log line says that only read-only calendars were found.
    EXPECT_TRUE(loggedText().contains(QStringLiteral("仅发现只读日历")));
}

TEST_F(NotificationHelperTest, WithoutPermissionOrWithoutACalendarEveryCallEndsWithNothingAndALogLine)
{
    calendar->permission = false;
    // Refuses the request too, so asking the user does not help and the call has to give up.
    calendar->grantsOnRequest = false;
    EXPECT_EQ(create({2026, 6, 1}, notifyOf(NotifyType::SameDay)), std::nullopt);
    EXPECT_EQ(calendar->permissionRequests, 1);
    EXPECT_TRUE(calendar->events.isEmpty());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("CalendarNotification: 日历权限被拒绝")));
    // Deleting needs the permission as well: the id never reaches the calendar.
    awaitTask(NotificationHelper::deleteNotification(QStringLiteral("e")));
    EXPECT_TRUE(calendar->deleted.isEmpty());

    // The desktop's calendar: every one of the six calls fails.
    auto none = std::make_shared<UnavailableCalendarReminders>();
    PlatformRegistry::instance().registerPlugin(none);
    // These calls report an error result, not a successful answer of false, so callers must look
    // at isSuccess before the value.
    EXPECT_FALSE(awaitTask(none->hasPermissions()).isSuccess());
    EXPECT_FALSE(awaitTask(none->requestPermissions()).isSuccess());
    EXPECT_FALSE(awaitTask(none->retrieveCalendars()).isSuccess());
    EXPECT_FALSE(awaitTask(none->createCalendar(QStringLiteral("a"), QStringLiteral("a"))).isSuccess());
    EXPECT_FALSE(awaitTask(none->createOrUpdateEvent(CalendarEvent {})).isSuccess());
    const CalendarResult<bool> deleted = awaitTask(none->deleteEvent(QStringLiteral("c"), QStringLiteral("e")));
    // Stops the test unless there is exactly one error, since the next line reads the first.
    ASSERT_EQ(deleted.errors.size(), 1);
    EXPECT_EQ(deleted.errors[0].code, QStringLiteral("unavailable"));
    // Through the helper the failure becomes an empty id, the same outcome as a refused
    // permission.
    EXPECT_EQ(create({2026, 6, 1}, notifyOf(NotifyType::SameDay)), std::nullopt);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("CalendarNotification: 日历权限被拒绝")));
}

} // namespace
