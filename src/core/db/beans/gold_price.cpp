/*
 * Turns a realtime answer and a history answer into points of time and price. The realtime reader
 * falls back to the current time and a price of 0 for what it cannot read, while the history
 * reader keeps the points up to the first unreadable one.
 */
#include "core/db/beans/gold_price.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

// A JSON null is returned like any other value, so callers still check the kind.
const Json *member(const Json &data, const char *key)
{
    if (!data.is_object())
        return nullptr;
    const auto found = data.find(key);
    return found == data.end() ? nullptr : &*found;
}

Json listOf(const Json &data, const char *key)
{
    const Json *found = member(data, key);
    if (!found)
        return Json::array();
    if (!found->is_array())
        throw TypeError(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    return *found;
}

} // namespace

GoldPrice GoldPrice::fromRealtime(const nlohmann::ordered_json &data)
{
    const Json *price = member(data, "price");
    if (!price || !price->is_number())
        return {Clock::now(), 0.0};
    GoldPrice point {Clock::now(), price->get<double>()};
    const Json *date = member(data, "date");
    // A time that comes without a date is taken as today's.
    const QString day = date && date->is_string() ? QString::fromStdString(date->get<std::string>())
                                                  : Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    const Json *time = member(data, "time");
    if (!time || !time->is_string())
        return point;
    const QDateTime parsed
        = QDateTime::fromString(day + QLatin1Char(' ') + QString::fromStdString(time->get<std::string>()),
                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A text that does not parse, such as an hour of 25, leaves the current time in place.
    if (parsed.isValid())
        point.time = parsed;
    return point;
}

QList<GoldPrice> GoldPrice::fromHistory(const nlohmann::ordered_json &data)
{
    const Json dates = listOf(data, "date");
    const Json closes = listOf(data, "close");
    QList<GoldPrice> points;
    // Dates and closes are paired by index, so lists of different lengths give no points at all.
    if (dates.empty() || dates.size() != closes.size())
        return points;
    for (size_t index = 0; index < dates.size(); ++index) {
        // A close that is no finite number ends the readable part too.
        if (!dates[index].is_string() || !closes[index].is_number() || !std::isfinite(closes[index].get<double>()))
            break;
        const QDate day = QDate::fromString(QString::fromStdString(dates[index].get<std::string>()), Qt::ISODate);
        // Reading stops here instead of skipping: a bad day at index 5 of 10 leaves points 0 to 4.
        if (!day.isValid())
            break;
        points.append({roundDate(day), closes[index].get<double>()});
    }
    return points;
}
