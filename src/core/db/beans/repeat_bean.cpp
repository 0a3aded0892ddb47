/*
 * Steps a repeating day by the solar or the lunar calendar and stores the rule as JSON. nextDate
 * and nextLunarDate both multiply factor by count and branch on the unit. Solar months and years
 * go through dateInMonth, which fits the wanted day into the target month; lunar ones go to
 * LunarExt.
 */
#include "core/db/beans/repeat_bean.h"

#include "common/date_time_utils.h"
#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

namespace {

// Positions must follow RepeatUnit's integer values, which index this list.
const std::initializer_list<const char *> kRepeatUnitNames {"None", "Day", "Week", "Month", "Year"};

} // namespace

nlohmann::ordered_json RepeatBean::toJson() const
{
    Json json = Json::object();
    json["count"] = count;
    json["unit"] = enumText("RepeatUnit", kRepeatUnitNames, int(unit)).toStdString();
    return json;
}

RepeatBean RepeatBean::fromJson(const nlohmann::ordered_json &json)
{
    RepeatBean repeat;
    repeat.count = int(integer(json, "count"));
    repeat.unit = RepeatUnit(enumIndex("RepeatUnit", kRepeatUnitNames, optText(json, "unit"), int(RepeatUnit::Year)));
    return repeat;
}

QDateTime RepeatBean::nextDate(const QDateTime &from, int factor, const std::optional<QDateTime> &anchorDate) const
{
    const int n = factor * count;
    // The anchor keeps a short month from shifting later runs: from 29 February with an anchor of
    // 31 January, one month on is 31 March, not 29 March.
    const QDateTime anchor = anchorDate.value_or(from);
    switch (unit) {
    case RepeatUnit::None:
        return from;
    case RepeatUnit::Day:
        return DateTimeUtils::addDays(from, n);
    case RepeatUnit::Week:
        return DateTimeUtils::addDays(from, 7 * n);
    case RepeatUnit::Month:
        return dateInMonth(from, n, anchor.date().day());
    case RepeatUnit::Year:
        return dateInMonth(from, 12 * n, anchor.date().day(), anchor.date().month());
    }
    return from;
}

QDateTime RepeatBean::dateInMonth(const QDateTime &from, int months, int day, std::optional<int> targetMonth)
{
    // Counting from the 1st keeps addMonths from clamping the day; the day is fitted afterwards by
    // min(day, length).
    const QDate first = QDate(from.date().year(), from.date().month(), 1).addMonths(months);
    const int month = targetMonth.value_or(first.month());
    const int year = first.year();
    const int length = DateTimeUtils::getDaysInMonth(year, month);
    return roundDate(QDate(year, month, std::min(day, length)));
}

LunarDate RepeatBean::nextLunarDate(const LunarDate &lunar, const QDateTime &from, int leapMonthNumber, int day,
                                    int factor) const
{
    const int n = factor * count;
    switch (unit) {
    case RepeatUnit::None:
        return lunar;
    // Day and week steps count solar days from `from` and do not use `lunar`.
    case RepeatUnit::Day:
        return LunarCalendar::fromSolar(from.date().addDays(n));
    case RepeatUnit::Week:
        return LunarCalendar::fromSolar(from.date().addDays(7 * n));
    case RepeatUnit::Month:
        return LunarExt::addMonth(lunar, n, day);
    case RepeatUnit::Year:
        return LunarExt::addYear(lunar, n, leapMonthNumber, day);
    }
    return lunar;
}
