#pragma once

#include <QDateTime>
#include <QList>

#include <nlohmann/json_fwd.hpp>

// One gold price point, per gram.
struct GoldPrice
{
    QDateTime time;
    double price = 0;

    // The realtime answer's data; never fails (missing parts give now).
    static GoldPrice fromRealtime(const nlohmann::ordered_json &data);
    // The history answer's data: the points up to the first unreadable one.
    // Raises a TypeError only when "date" or "close" is not a list.
    static QList<GoldPrice> fromHistory(const nlohmann::ordered_json &data);
};
