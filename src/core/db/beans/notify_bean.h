#pragma once

#include <QString>
#include <QTime>

#include <nlohmann/json_fwd.hpp>

#include <optional>

enum class NotifyType { None, EveryDay, SameDay, Before1, Before3, Before7, Before15, Before30 };

// The stored form of a kind: "NotifyType." and the value's name ("NotifyType.Before7").
QString notifyTypeText(NotifyType type);
// The kind of a stored text; anything unknown, or no text, is None.
NotifyType notifyTypeFromText(const std::optional<QString> &text);

// A reminder setting, shared by target days, loans, fixed deposits,
// subscriptions and items.
struct NotifyBean
{
    // Hour and minute only; none leaves the time to the reminder service.
    std::optional<QTime> time;
    NotifyType type = NotifyType::None;
    // The calendar event made for this reminder, so it can be replaced.
    std::optional<QString> notifyId;

    nlohmann::ordered_json toJson() const;
    // Raises a TypeError for a malformed value (a "time" without ":").
    static NotifyBean fromJson(const nlohmann::ordered_json &json);

    // The translated label of the kind.
    QString typeDesc() const;

    // The reminder id names a calendar event, not the setting: it never counts.
    bool operator==(const NotifyBean &other) const;
};
