/*
 * Converts a target day to and from its full JSON, writes the smaller share form, and works out
 * how the day lies relative to the current time. The date questions build on each other: days uses
 * isPassed, and both start from nextDate. The calculated next occurrence is in neither JSON form,
 * so a day just read falls back on its stored date until that field is set.
 */
#include "core/db/beans/target_day_bean.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

nlohmann::ordered_json TargetDayBean::toJson() const
{
    Json json = Json::object();
    json["targetId"] = value(targetId);
    json["name"] = name.toStdString();
    json["date"] = millis(date);
    json["clazz"] = value(clazz);
    json["sort"] = value(sort);
    json["isNongli"] = value(isNongli);
    // The rule goes in as the converter's encoded text, not as a nested object, so fromJson has to
    // read a text and decode it.
    json["repeat"] = value(RepeatConverter::instance().encode(repeat));
    json["notification"] = value(NotifyConverter::instance().encode(notification));
    json["backgroundUri"] = value(backgroundUri);
    json["foregroundColor"] = value(ColorConverter::instance().encode(foregroundColor));
    json["createDate"] = millis(createDate);
    json["blur"] = value(blur);
    json["opacity"] = value(opacity);
    json["del"] = value(del);
    return json;
}

nlohmann::ordered_json TargetDayBean::toShareJson() const
{
    Json json = Json::object();
    json["targetId"] = value(targetId);
    json["name"] = name.toStdString();
    json["date"] = millis(date);
    json["isNongli"] = value(isNongli);
    json["repeat"] = value(RepeatConverter::instance().encode(repeat));
    return json;
}

TargetDayBean TargetDayBean::fromJson(const nlohmann::ordered_json &json)
{
    TargetDayBean day;
    day.targetId = optInteger(json, "targetId");
    day.name = text(json, "name");
    day.date = optDate(json, "date");
    day.clazz = optText(json, "clazz");
    day.sort = optInteger(json, "sort");
    day.isNongli = optBool(json, "isNongli");
    day.repeat = RepeatConverter::instance().decode(optText(json, "repeat"));
    day.notification = NotifyConverter::instance().decode(optText(json, "notification"));
    day.backgroundUri = optText(json, "backgroundUri");
    day.foregroundColor = ColorConverter::instance().decode(optInteger(json, "foregroundColor"));
    day.createDate = optDate(json, "createDate");
    day.blur = optNumber(json, "blur");
    day.opacity = optNumber(json, "opacity");
    day.del = optInteger(json, "del");
    return day;
}

QDateTime TargetDayBean::nextDate() const
{
    // The calculated occurrence comes before the stored date, which for a repeating day may lie
    // far back. With neither, the current time stands in, so callers get a date in every case.
    if (calculatedNextDate)
        return *calculatedNextDate;
    if (date)
        return *date;
    return Clock::now();
}

bool TargetDayBean::isPassed() const
{
    // A day with a real repeat unit never counts as passed, even if its next occurrence has not
    // been calculated and the stored date is old.
    if (repeat && repeat->unit != RepeatUnit::None)
        return false;
    return nextDate() < roundDate(Clock::now());
}

int TargetDayBean::days() const
{
    // A passed day gets one added: a difference of -3 gives -2. Repeating days never get this,
    // since isPassed is false for them.
    return DateTimeUtils::getDaysDifference(Clock::now(), nextDate()) + (isPassed() ? 1 : 0);
}
