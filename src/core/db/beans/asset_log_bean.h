#pragma once

#include "core/db/beans/asset_bean.h"

// One row of table `asset_log`: a stock change (type 1) or a use (type 2).
struct AssetLog
{
    std::optional<qint64> alid;
    qint64 aid = 0;
    std::optional<qint64> rid;
    qint64 type = 1;
    std::optional<QDateTime> date;
    std::optional<double> amount;
    std::optional<double> quantity;
    std::optional<QString> reason;
    // The entry's money counts into the item's cost.
    std::optional<bool> cost;
    std::optional<QString> remark;
    std::optional<QString> extra;
    std::optional<QString> photos;
    // Not stored: the bill kind the reason implies, 1 income, 2 expense.
    std::optional<qint64> billIncome;

    nlohmann::ordered_json toJson() const;
    // Reads a map keyed like the columns; "aid" and "type" are required,
    // absent amounts read as 0.
    static AssetLog fromJson(const nlohmann::ordered_json &json);
    AssetLog copyWith(const std::optional<QDateTime> &date = std::nullopt) const;
    QStringList photoUrls() const;
};
