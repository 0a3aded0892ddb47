#pragma once

#include "core/db/beans/notify_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One sale or gift of a gold holding.
struct GoldTransaction
{
    std::optional<qint64> id;
    std::optional<qint64> type;
    std::optional<QDateTime> date;
    std::optional<double> amount;
    std::optional<double> quantity;
    std::optional<QString> name;
    std::optional<QString> remark;
    std::optional<qint64> rid;

    nlohmann::ordered_json toJson() const;
    static GoldTransaction fromJson(const nlohmann::ordered_json &json);
};

// The extra values of an item, kept in `assets.extra` as one JSON object.
// Getters give the defaults for absent keys; setting none removes a key.
class AssetExtra
{
public:
    explicit AssetExtra(nlohmann::ordered_json map = nlohmann::ordered_json::object());
    virtual ~AssetExtra();

    const nlohmann::ordered_json &map() const { return map_; }

    // The name of a user-named kind; the translation of "其他" when unset.
    QString assetType() const;
    void setAssetType(const QString &value);
    QString unit() const;
    void setUnit(const std::optional<QString> &value);
    std::optional<double> countAvg() const;
    void setCountAvg(const std::optional<double> &value);
    // 1 by days used, 2 by number of uses.
    int avgMode() const;
    void setAvgMode(const std::optional<int> &value);
    std::optional<QDateTime> usedEndDate() const;
    void setUsedEndDate(const std::optional<QDateTime> &value);
    // -1 none, 0 count uses only, 1 also reduce the stock.
    int quickUseMode() const;
    void setQuickUseMode(const std::optional<int> &value);
    double quickUseStep() const;
    void setQuickUseStep(const std::optional<double> &value);
    // 0 none, 1 daily average, 2 days, 3 average per use.
    int targetMode() const;
    void setTargetMode(const std::optional<int> &value);
    std::optional<double> targetAmount() const;
    void setTargetAmount(const std::optional<double> &value);
    std::optional<int> targetDays() const;
    void setTargetDays(const std::optional<int> &value);
    // The unit (1 days, 2 months, 3 years) and the number joined by ",".
    std::optional<QString> period() const;
    void setPeriod(const std::optional<QString> &value);
    nlohmann::ordered_json customFields() const;
    void setCustomFields(const nlohmann::ordered_json &value);

protected:
    std::optional<qint64> integerOf(const char *key) const;
    std::optional<double> numberOf(const char *key) const;
    std::optional<QString> textOf(const char *key) const;
    void put(const char *key, nlohmann::ordered_json value);

private:
    nlohmann::ordered_json map_;
};

class GoldExtra : public AssetExtra
{
public:
    using AssetExtra::AssetExtra;

    // 0 total price, 1 unit price and craft fee, 2 received as a gift.
    int mode() const;
    void setMode(const std::optional<int> &value);
    std::optional<QString> giver() const;
    void setGiver(const std::optional<QString> &value);
    std::optional<double> serviceFee() const;
    void setServiceFee(const std::optional<double> &value);
    QList<GoldTransaction> transactions() const;
    void setTransactions(const QList<GoldTransaction> &value);
};

class SubscriptionExtra : public AssetExtra
{
public:
    using AssetExtra::AssetExtra;

    // 0 time-limited, 1 permanent.
    int type() const;
    void setType(const std::optional<int> &value);
    // 1 yearly, 2 quarterly, 3 monthly, 0 custom.
    int recycle() const;
    void setRecycle(const std::optional<int> &value);
    std::optional<bool> autoRenew() const;
    void setAutoRenew(const std::optional<bool> &value);
    std::optional<QDateTime> endDate() const;
    void setEndDate(const std::optional<QDateTime> &value);
    std::optional<QDateTime> stopDate() const;
    void setStopDate(const std::optional<QDateTime> &value);
    std::optional<qint64> rbid() const;
    void setRbid(const std::optional<qint64> &value);
    QString currency() const;
    void setCurrency(const std::optional<QString> &value);
    std::optional<QString> category() const;
    void setCategory(const std::optional<QString> &value);
    std::optional<NotifyBean> notification() const;
    void setNotification(const std::optional<NotifyBean> &value);
};
