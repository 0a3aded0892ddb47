#pragma once

#include <QColor>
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
    // Whether `other` holds the same stored values, compared field by field
    // (a list that takes a new read of its rows redraws the changed ones).
    bool sameStoredValues(const AssetBean &other) const;

    // The parsed extra object of the kind's class (GoldExtra for type 1,
    // SubscriptionExtra for type 3), parsed on first use; unreadable text
    // gives an empty one and is left as it is.
    std::shared_ptr<AssetExtra> extraInfo() const;
    // Stores the map as `extra` (none when empty) and parses it afresh.
    void setExtraInfo(const AssetExtra &info);
    QStringList photoUrls() const;
    QString typeName() const;

    // Calendar days from the purchase day to the used-up day (or today), both
    // counted: an item bought today has 1; 0 without a purchase date.
    int usedDays() const;
    // The same counted up to `now` (a list sorting by it reads the clock once).
    int usedDaysAt(const QDateTime &now) const;
    // The cost, adjustment included, per day in use.
    double dailyAvg() const;
    double dailyAvgAt(const QDateTime &now) const;
    // 1 when the cost target is met; callers clip it to 0..1.
    double targetProgress() const;
    // Whole days until the expiry date (`updateTime`), negative once it has
    // passed by a full day; 0 without one.
    int remainDays() const;
    // Red from the expiry day on, orange in the week before, else none.
    std::optional<QColor> validToColor() const;
    QString validToDesc() const;
    // Case-sensitive search over the texts, the kind name and the custom fields.
    bool matchKeyword(const QString &keyword) const;
    // The picture of a gold holding by the grams left.
    QString goldAsset() const;
    // Sales so far plus the grams left at `price` per gram.
    double cacluteEstimatedAmount(double price) const;
    // What a subscription has cost: every billed period of a renewing one.
    double cacluteSubscriptionTotalCost(const std::optional<QDateTime> &now = std::nullopt) const;
    // Sets `updateTime` from `createTime` and the extra "period", when both are set.
    void calulateValidTo();
    // Writes the extra object's changes back into `extra`; until then the
    // column keeps its old text.
    void flushExtra();
    // The columns only; the copy reads its extra object from `extra` afresh.
    AssetBean copy() const;

private:
    // A copied record gets its own extra object (unsaved changes included),
    // so changing one record's extra values never changes another's.
    struct ExtraCache
    {
        std::shared_ptr<AssetExtra> object;

        ExtraCache() = default;
        ExtraCache(const ExtraCache &other);
        ExtraCache &operator=(const ExtraCache &other);
        ExtraCache(ExtraCache &&) noexcept = default;
        ExtraCache &operator=(ExtraCache &&) noexcept = default;
        ~ExtraCache() = default;
    };
    mutable ExtraCache extraInfo_;
};

// Comma-joined references, empty parts dropped.
QStringList splitPhotoUrls(const std::optional<QString> &photos);
