#pragma once

#include <QDateTime>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

class AssetExtra;

// The kind names of the item types.
namespace AssetType {
// The translated name of a kind: 2 "数码家电", 5 "优惠券", 6 "药品", 7 "食品",
// 8 "书籍", anything else "其他".
QString name(qint64 type);
} // namespace AssetType

// One row of table `assets`: an owned item, a gold holding (type 1) or a
// subscription (type 3); what differs lives in the JSON object `extra`.
struct AssetBean
{
    std::optional<qint64> aid;
    qint64 type = 2;
    QString name;
    double quantity = 0;
    std::optional<double> consumed;
    double unitPrice = 0;
    double totalCost = 0;
    std::optional<QDateTime> date;
    std::optional<QString> status;
    std::optional<qint64> del;
    std::optional<QString> photos;
    std::optional<QString> remark;
    std::optional<qint64> bid;
    std::optional<qint64> rid;
    std::optional<qint64> sort;
    std::optional<QString> extra;
    std::optional<QString> channel;
    std::optional<QString> location;
    std::optional<double> adjustCost;
    std::optional<QString> subcategory;
    std::optional<QDateTime> createTime;
    std::optional<QDateTime> updateTime;

    nlohmann::ordered_json toJson() const;

    // The parsed extra object of the kind's class (GoldExtra for type 1,
    // SubscriptionExtra for type 3), parsed on first use; unreadable text
    // gives an empty one and is left as it is.
    std::shared_ptr<AssetExtra> extraInfo() const;
    // Stores the map as `extra` (none when empty) and parses it afresh.
    void setExtraInfo(const AssetExtra &info);
    QStringList photoUrls() const;
    QString typeName() const;

private:
    mutable std::shared_ptr<AssetExtra> extraInfo_;
};

// Comma-joined references, empty parts dropped.
QStringList splitPhotoUrls(const std::optional<QString> &photos);
