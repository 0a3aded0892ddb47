#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Turns the reminder settings of dated records into events of the system
// calendar and removes them again.
class NotificationHelper
{
public:
    // Removes the calendar event a record's reminder made; nothing for none
    // or an empty id. A failure is logged, never raised: the record's own
    // change must not depend on the calendar.
    static QCoro::Task<> deleteNotification(std::optional<QString> id);
};
