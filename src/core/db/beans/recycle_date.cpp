/*
 * Stores a repeat rule as JSON and steps it to the following run. nextDate adds the interval for
 * day, quarter and year rules, and tries one day after another for week and month rules, with
 * isExecutionDayInMonth judging the month days. The rule holds no run history, so the caller
 * supplies the date to step from.
 */
#include "core/db/beans/recycle_date.h"

#include "common/date_time_utils.h"
#include "common/errors.h"
#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

namespace {

// Indexed by the integer value of RecycleUnit in both directions, so the order must match the
// enum's.
const std::initializer_list<const char *> kUnitNames {"day", "week", "month", "quarter", "year"};

// Monthly rules look this far ahead, so a rule of the 31st found no run
// in a 30-day month still finds the one after.
constexpr int kMonthScanDays = 62;

} // namespace

nlohmann::ordered_json RecycleDate::toJson() const
{
    Json json = Json::object();
    json["unit"] = enumText("RecycleUnit", kUnitNames, int(unit)).toStdString();
    Json array = Json::array();
    for (const int value : values)
        array.push_back(value);
    json["values"] = array;
    return json;
}

RecycleDate RecycleDate::fromJson(const nlohmann::ordered_json &json)
{
    RecycleDate date;
    date.unit = RecycleUnit(enumIndex("RecycleUnit", kUnitNames, optText(json, "unit"), int(RecycleUnit::day)));
    const auto found = json.find("values");
    if (found != json.end() && !found->is_null()) {
        if (!found->is_array())
            throw TypeError(QStringLiteral("\"values\" must be a list"));
        for (const Json &value : *found) {
            // Rejects 3.0 as well as text, since a floating number is no integer to the JSON
            // library.
            if (!value.is_number_integer())
                throw TypeError(QStringLiteral("\"values\" must hold integers"));
            date.values.append(value.get<int>());
        }
    }
    return date;
}

std::optional<QDateTime> RecycleDate::nextDate(const QDateTime &d) const
{
    switch (unit) {
    case RecycleUnit::day:
        if (values.isEmpty())
            return std::nullopt;
        return DateTimeUtils::addDays(d, values.first());
    case RecycleUnit::week:
        // Seven steps meet each weekday once, ending on d's own weekday a week later. With {1, 3}
        // from a Wednesday, Monday is found at i = 5.
        for (int i = 1; i <= 7; ++i) {
            const QDateTime candidate = DateTimeUtils::addDays(d, i);
            if (values.contains(candidate.date().dayOfWeek()))
                return candidate;
        }
        return std::nullopt;
    case RecycleUnit::month:
        for (int i = 1; i <= kMonthScanDays; ++i) {
            const QDateTime candidate = DateTimeUtils::addDays(d, i);
            const QDate day = candidate.date();
            if (isExecutionDayInMonth(day.year(), day.month(), day.day(), values))
                return candidate;
        }
        return std::nullopt;
    case RecycleUnit::quarter:
        if (values.isEmpty())
            return std::nullopt;
        return DateTimeUtils::addMonths(d, 3 * values.first());
    case RecycleUnit::year:
        if (values.isEmpty())
            return std::nullopt;
        return DateTimeUtils::addYears(d, values.first());
    }
    return std::nullopt;
}

bool RecycleDate::isExecutionDayInMonth(int year, int month, int day, const QList<int> &values)
{
    const int last = DateTimeUtils::getDaysInMonth(year, month);
    if (values.contains(day))
        return true;
    // Past this point just the month's last day can still match, either through 32 or through a
    // listed day that the month lacks: {31} matches 30 April, where last is 30.
    if (day != last)
        return false;
    if (values.contains(32))
        return true;
    return std::any_of(values.begin(), values.end(), [last](int value) { return value > 28 && value > last; });
}
