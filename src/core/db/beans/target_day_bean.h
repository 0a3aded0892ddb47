#pragma once

#include "core/db/beans/notify_bean.h"
#include "core/db/beans/repeat_bean.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One row of table `target_day`: an anniversary or a countdown.
struct TargetDayBean
{
    std::optional<qint64> targetId;
    QString name;
    std::optional<QDateTime> date;
    std::optional<QString> clazz;
    std::optional<qint64> sort;
    // The date is a lunar-calendar date.
    std::optional<bool> isNongli;
    std::optional<RepeatBean> repeat;
    std::optional<NotifyBean> notification;
    std::optional<QString> backgroundUri;
    std::optional<QColor> foregroundColor;
    std::optional<double> blur;
    std::optional<double> opacity;
    std::optional<QDateTime> createDate;
    std::optional<qint64> del;
    // In memory only: the next occurrence as the target-day manager found it.
    std::optional<QDateTime> calculatedNextDate;

    nlohmann::ordered_json toJson() const;
    static TargetDayBean fromJson(const nlohmann::ordered_json &json);
    // What a shared book's card keeps of the day: "targetId", "name", "date"
    // (milliseconds), "isNongli" and "repeat" (the rule's own JSON text).
    nlohmann::ordered_json toShareJson() const;

    QDateTime nextDate() const;
    bool isPassed() const;
    int days() const;
};
