/*
 * Turns reminder settings into calendar events through CalendarNotification, whose calls are
 * awaited. Creating a reminder first deletes the record's previous event, then works out start,
 * alarm offset and repeat rule, and adds the new event. Both coroutines catch standard exceptions
 * and log them, so the caller gets an empty result instead. Times are compared with a clock that
 * tests can replace.
 */
#include "core/controllers/notification_helper.h"

#include "common/file_logger.h"
#include "core/controllers/calendar_notification.h"

#include <exception>

namespace {

std::function<QDateTime()> &testClock()
{
    static std::function<QDateTime()> now;
    return now;
}

QDateTime now()
{
    // An empty function means the system clock, so setting an empty one restores it.
    return testClock() ? testClock()() : QDateTime::currentDateTime();
}

RepeatRule ruleOf(RepeatUnit unit)
{
    switch (unit) {
    case RepeatUnit::None:
        return RepeatRule::none;
    case RepeatUnit::Day:
        return RepeatRule::daily;
    case RepeatUnit::Week:
        return RepeatRule::weekly;
    case RepeatUnit::Month:
        return RepeatRule::monthly;
    case RepeatUnit::Year:
        return RepeatRule::yearly;
    }
    return RepeatRule::none;
}

} // namespace

void NotificationHelper::setClockForTest(std::function<QDateTime()> now)
{
    testClock() = std::move(now);
}

// A day is 1440 minutes, so Before3 gives 3 * 1440 = 4320. None yields no value, while SameDay
// yields 0, an alarm at the event's own time.
std::optional<int> NotificationHelper::offsetMinutes(NotifyType type)
{
    switch (type) {
    case NotifyType::None:
        return std::nullopt;
    case NotifyType::EveryDay:
    case NotifyType::SameDay:
        return 0;
    case NotifyType::Before1:
        return 1440;
    case NotifyType::Before3:
        return 4320;
    case NotifyType::Before7:
        return 10080;
    case NotifyType::Before15:
        return 21600;
    case NotifyType::Before30:
        return 43200;
    }
    return std::nullopt;
}

// The parameters are taken by value because the coroutine still reads them after it has been
// suspended, when the caller's own objects may be gone.
QCoro::Task<std::optional<QString>> NotificationHelper::createOrUpdateNotification(QString body, QDateTime date,
                                                                                   std::optional<NotifyBean> notify,
                                                                                   std::optional<QString> previousId,
                                                                                   std::optional<RepeatBean> repeat,
                                                                                   QString title)
{
    std::optional<QString> failure;
    try {
        // Comes before the check of the notify type, so switching a reminder off also removes its
        // event. If the deletion throws, no new event is added.
        if (previousId && !previousId->isEmpty())
            co_await CalendarNotification::deleteReminder(*previousId);
        if (!notify || notify->type == NotifyType::None)
            co_return std::nullopt;
        RepeatRule rule = repeat ? ruleOf(repeat->unit) : RepeatRule::none;
        int interval = repeat ? repeat->count : 1;
        const QTime timeOfDay = notify->time.value_or(QTime(9, 0));
        QDateTime start(date.date(), timeOfDay);
        int offset = offsetMinutes(notify->type).value_or(0);
        const QDateTime current = now();
        // EveryDay ignores the record's date and repeat setting and starts at the next occurrence
        // of the time of day. With 09:00 set, at 08:00 it starts today; at 09:00 exactly or at
        // 10:30 it starts tomorrow.
        if (notify->type == NotifyType::EveryDay) {
            start = QDateTime(current.date(), timeOfDay);
            if (start <= current)
                start = QDateTime(current.date().addDays(1), timeOfDay);
            rule = RepeatRule::daily;
            interval = 1;
            offset = 0;
        }
        // Only a start that is not in the future, together with a repeat setting of unit None,
        // adds nothing. A past start with a repeating unit, or with no repeat setting at all, is
        // still handed to the calendar.
        if (start > current || !repeat || repeat->unit != RepeatUnit::None)
            co_return co_await CalendarNotification::addReminder(body, offset, interval, rule, start, title);
        co_return std::nullopt;
    } catch (const std::exception &error) {
        // The text is copied because the exception is gone once the handler ends.
        failure = QString::fromUtf8(error.what());
    }
    logInfo(QStringLiteral("NotificationHelper.createOrUpdateNotification 失败: ") + *failure);
    co_return std::nullopt;
}

QCoro::Task<> NotificationHelper::deleteNotification(std::optional<QString> id)
{
    if (!id || id->isEmpty())
        co_return;
    std::optional<QString> failure;
    try {
        co_await CalendarNotification::deleteReminder(*id);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        logInfo(QStringLiteral("NotificationHelper.deleteNotification 失败: ") + *failure);
}
