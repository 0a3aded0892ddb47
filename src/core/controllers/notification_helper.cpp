#include "core/controllers/notification_helper.h"

#include "common/file_logger.h"
#include "platform/calendar_reminders.h"
#include "platform/platform_registry.h"

#include <exception>

QCoro::Task<> NotificationHelper::deleteNotification(std::optional<QString> id)
{
    if (!id || id->isEmpty())
        co_return;
    std::optional<QString> failure;
    try {
        co_await PlatformRegistry::instance().get<CalendarReminders>().deleteReminder(*id);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        logInfo(QStringLiteral("NotificationHelper.deleteNotification 失败: ") + *failure);
}
