#include "core/controllers/calendar_notification.h"

#include "common/file_logger.h"
#include "common/translation_service.h"
#include "platform/platform_registry.h"

#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace {

struct ZoneState
{
    bool initialized = false;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

ZoneState &zoneState()
{
    static ZoneState state;
    return state;
}

CalendarReminders &calendar()
{
    return PlatformRegistry::instance().get<CalendarReminders>();
}

void logErrors(const QString &prefix, const QList<CalendarError> &errors)
{
    for (const CalendarError &error : errors)
        logInfo(QStringLiteral("%1 - %2: %3").arg(prefix, error.code, error.message), QStringLiteral("Calendar"));
}

} // namespace

void CalendarNotification::resetForTest()
{
    zoneState() = ZoneState {};
}

QTimeZone CalendarNotification::timeZone()
{
    ensureTimeZoneInitialized();
    return zoneState().zone;
}

void CalendarNotification::ensureTimeZoneInitialized()
{
    ZoneState &state = zoneState();
    if (state.initialized)
        return;
    state.initialized = true;
    QByteArray name = QTimeZone::systemTimeZoneId();
    if (name.isEmpty())
        name = QByteArrayLiteral("Asia/Shanghai");
    QTimeZone zone(name);
    if (!zone.isValid())
        zone = QTimeZone(QByteArrayLiteral("Asia/Shanghai"));
    if (!zone.isValid()) {
        logInfo(QStringLiteral("CalendarNotification: 无法获取时区，使用默认时区"), QStringLiteral("Calendar"));
        return;
    }
    state.zone = zone;
    logInfo(QStringLiteral("CalendarNotification: 时区初始化完成"), QStringLiteral("Calendar"));
}

std::optional<CalendarRecurrence> CalendarNotification::getRecurrenceRule(RepeatRule rule, int interval)
{
    using Frequency = CalendarRecurrence::Frequency;
    switch (rule) {
    case RepeatRule::none:
        return std::nullopt;
    case RepeatRule::daily:
        return CalendarRecurrence {Frequency::daily, interval};
    case RepeatRule::weekly:
        return CalendarRecurrence {Frequency::weekly, interval};
    case RepeatRule::monthly:
        return CalendarRecurrence {Frequency::monthly, interval};
    case RepeatRule::yearly:
        return CalendarRecurrence {Frequency::yearly, interval};
    }
    return std::nullopt;
}

QCoro::Task<bool> CalendarNotification::hasPermission()
{
    try {
        const CalendarResult<bool> result = co_await calendar().hasPermissions();
        co_return result.data.value_or(false);
    } catch (const std::exception &error) {
        logInfo(QStringLiteral("CalendarNotification: 检查权限失败 - %1").arg(QString::fromUtf8(error.what())),
                QStringLiteral("Calendar"));
        co_return false;
    }
}

QCoro::Task<bool> CalendarNotification::requestPermission()
{
    try {
        const CalendarResult<bool> result = co_await calendar().requestPermissions();
        logInfo(QStringLiteral("CalendarNotification: 权限请求结果 - %1, data=%2")
                    .arg(result.isSuccess())
                    .arg(result.data.value_or(false)),
                QStringLiteral("Calendar"));
        co_return result.isSuccess() && *result.data;
    } catch (const std::exception &error) {
        logInfo(QStringLiteral("CalendarNotification: 请求权限失败 - %1").arg(QString::fromUtf8(error.what())),
                QStringLiteral("Calendar"));
        co_return false;
    }
}

QCoro::Task<QList<CalendarInfo>> CalendarNotification::getAllCalendars()
{
    QList<CalendarInfo> found;
    try {
        const CalendarResult<QList<CalendarInfo>> result = co_await calendar().retrieveCalendars();
        if (!result.isSuccess()) {
            logInfo(QStringLiteral("获取可用日历失败"), QStringLiteral("Calendar"));
            logErrors(QStringLiteral("错误"), result.errors);
            co_return found;
        }
        logInfo(QStringLiteral("CalendarNotification: 获取到 %1 个日历").arg(result.data->size()),
                QStringLiteral("Calendar"));
        for (const CalendarInfo &info : *result.data) {
            if (!info.id.isEmpty() && !info.isReadOnly)
                found.append(info);
        }
        if (found.isEmpty() && !result.data->isEmpty())
            logInfo(QStringLiteral("CalendarNotification: 仅发现只读日历，建议创建应用自己的可写日历以用于提醒"),
                    QStringLiteral("Calendar"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("CalendarNotification: 获取日历列表失败"), error);
        found.clear();
    }
    co_return found;
}

QCoro::Task<std::optional<CalendarInfo>> CalendarNotification::getDefaultCalendar()
{
    QList<CalendarInfo> calendars = co_await getAllCalendars();
    if (calendars.isEmpty()) {
        const QString name = translate(QStringLiteral("栗朵记账"));
        const CalendarResult<QString> created = co_await calendar().createCalendar(name, name);
        if (!created.isSuccess()) {
            logInfo(QStringLiteral("创建日历失败"), QStringLiteral("Calendar"));
            logErrors(QStringLiteral("错误"), created.errors);
            co_return std::nullopt;
        }
        calendars.append(CalendarInfo {*created.data, name, false});
    }
    co_return calendars.first();
}

QCoro::Task<std::optional<QString>> CalendarNotification::addReminder(QString description, int minutesBefore,
                                                                      int interval, RepeatRule rule, QDateTime start,
                                                                      QString title)
{
    try {
        const QTimeZone zone = timeZone();
        if (!co_await hasPermission() && !co_await requestPermission()) {
            logInfo(QStringLiteral("CalendarNotification: 日历权限被拒绝"), QStringLiteral("Calendar"));
            co_return std::nullopt;
        }
        const std::optional<CalendarInfo> target = co_await getDefaultCalendar();
        if (!target) {
            logInfo(QStringLiteral("CalendarNotification: 没有可用的日历"), QStringLiteral("Calendar"));
            co_return std::nullopt;
        }
        if (target->id.isEmpty()) {
            logInfo(QStringLiteral("CalendarNotification: 获取到的日历ID为空，无法创建事件"),
                    QStringLiteral("Calendar"));
            co_return std::nullopt;
        }
        logInfo(QStringLiteral("获取到的日历ID - %1, calendar=%2")
                    .arg(target->id, QString::fromStdString(target->toJson().dump())),
                QStringLiteral("Calendar"));
        CalendarEvent event;
        event.calendarId = target->id;
        event.title = title;
        event.description = description;
        event.start = QDateTime(start.date(), start.time(), zone);
        event.end = event.start.addSecs(3600);
        event.alarmMinutesBefore = minutesBefore;
        event.recurrence = getRecurrenceRule(rule, interval);
        const CalendarResult<QString> made = co_await calendar().createOrUpdateEvent(event);
        if (made.isSuccess())
            co_return made.data;
        logInfo(QStringLiteral("event：%1").arg(QString::fromStdString(event.toJson().dump())),
                QStringLiteral("Calendar"));
        for (const CalendarError &error : made.errors)
            logInfo(QStringLiteral("错误信息： %1 - %2 ").arg(error.code, error.message), QStringLiteral("Calendar"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("添加日历提醒失败"), error);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> CalendarNotification::deleteReminder(QString eventId)
{
    try {
        if (!co_await hasPermission()) {
            logInfo(QStringLiteral("CalendarNotification: 没有日历权限"), QStringLiteral("Calendar"));
            co_return false;
        }
        for (const CalendarInfo &info : co_await getAllCalendars()) {
            const CalendarResult<bool> result = co_await calendar().deleteEvent(info.id, eventId);
            if (result.isSuccess() && *result.data)
                co_return true;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("删除日历提醒失败"), error);
    }
    co_return false;
}
