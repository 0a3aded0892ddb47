#pragma once

#include "core/db/beans/notify_bean.h"
#include "core/db/beans/repeat_bean.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Turns the reminder settings of dated records into events of the system
// calendar and removes them again. A failure is logged, never raised: the
// record's own change must not depend on the calendar.
class NotificationHelper
{
public:
    // Replaces the record's previous event (when it has one) by the event of
    // `notify` on `date`: at its time of day (09:00 without one), its alarm
    // the notify type's offset earlier, repeating as `repeat` says. The new
    // event's id, or none (no reminder wanted, a past one-off date with a
    // repeat setting of unit None, or the calendar failed).
    static QCoro::Task<std::optional<QString>>
    createOrUpdateNotification(QString body, QDateTime date, std::optional<NotifyBean> notify,
                               std::optional<QString> previousId, std::optional<RepeatBean> repeat, QString title);
    // Removes the calendar event a record's reminder made; nothing for none
    // or an empty id.
    static QCoro::Task<> deleteNotification(std::optional<QString> id);

    // Minutes before the event at which a notify type's alarm rings; none for None.
    static std::optional<int> offsetMinutes(NotifyType type);

    static void setClockForTest(std::function<QDateTime()> now);
};
