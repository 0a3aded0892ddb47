#pragma once

#include "common/lunar_calendar.h"

#include <QDateTime>

#include <nlohmann/json_fwd.hpp>

#include <optional>

enum class RepeatUnit { None, Day, Week, Month, Year };

// How a target day repeats: every `count` units. Every operation depends on
// its arguments only, so it may run on copies away from the interface thread.
struct RepeatBean
{
    int count = 1;
    RepeatUnit unit = RepeatUnit::None;

    nlohmann::ordered_json toJson() const;
    // A missing "count" cannot be read; an unknown unit reads as Year.
    static RepeatBean fromJson(const nlohmann::ordered_json &json);

    // The occurrence `factor` periods after `from`; monthly and yearly steps
    // take their day from the anchor (else from) and land at midnight.
    QDateTime nextDate(const QDateTime &from, int factor = 1,
                       const std::optional<QDateTime> &anchorDate = std::nullopt) const;
    // Midnight of day min(day, length) in the month m months after from's,
    // or in `targetMonth` of that year.
    static QDateTime dateInMonth(const QDateTime &from, int months, int day,
                                 std::optional<int> targetMonth = std::nullopt);
    LunarDate nextLunarDate(const LunarDate &lunar, const QDateTime &from, int leapMonthNumber, int day,
                            int factor = 1) const;

    bool operator==(const RepeatBean &) const = default;
};
