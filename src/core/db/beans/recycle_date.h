#pragma once

#include <QDateTime>
#include <QList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

enum class RecycleUnit { day, week, month, quarter, year };

// The repeat rule of a recurring bill. `values` means, by unit: day, quarter
// and year its first element n (every n units); week the weekdays, Monday 1
// to Sunday 7; month the days of the month, 32 for the last day.
struct RecycleDate
{
    RecycleUnit unit = RecycleUnit::day;
    QList<int> values;

    nlohmann::ordered_json toJson() const;
    // An unknown unit reads as day; a missing "values" as an empty list.
    static RecycleDate fromJson(const nlohmann::ordered_json &json);

    // The next run strictly after d, or none. A day, quarter or year rule
    // without values has none.
    std::optional<QDateTime> nextDate(const QDateTime &d) const;
    // A listed 29, 30 or 31 that the month lacks runs on its last day.
    static bool isExecutionDayInMonth(int year, int month, int day, const QList<int> &values);

    bool operator==(const RecycleDate &) const = default;
};
