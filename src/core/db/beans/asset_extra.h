#pragma once

#include "core/db/beans/notify_bean.h"
#include "core/db/beans/repeat_bean.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

struct AssetBean;

// One sale or gift out of a gold holding.
struct GoldTransaction
{
    QString id;
    // 1 sale, 2 gift.
    qint64 type = 1;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(0);
    // The sale's total price.
    double amount = 0;
    // Grams.
    double quantity = 0;
    std::optional<QString> name;
    std::optional<QString> remark;
    // The bill booked for it.
    std::optional<qint64> rid;

    // All eight keys, nulls included.
    nlohmann::ordered_json toJson() const;
    // A map without a text "id" cannot be read (TypeError).
    static GoldTransaction fromJson(const nlohmann::ordered_json &json);
};

// The extra values of an item, kept in `assets.extra` as one JSON object.
// Getters give a fixed default for an absent key and raise a TypeError for a
// value of the wrong kind; setters remove a key when given its default or an
// empty value, so the stored text only holds what the user changed.
class AssetExtra
{
public:
    explicit AssetExtra(nlohmann::ordered_json map = nlohmann::ordered_json::object());
    virtual ~AssetExtra();

    // A separate object of the same class over a copy of the map.
    virtual std::shared_ptr<AssetExtra> clone() const;

    const nlohmann::ordered_json &map() const { return map_; }

    // The name of a user-named kind; the translation of "其他" when unset.
    QString assetType() const;
    void setAssetType(const QString &value);

    // The average cost per use, kept by the item log bookkeeping.
    double countAvg() const;
    void setCountAvg(const std::optional<double> &value);
    // The day the item was used up; anything but an integer counts as unset.
    std::optional<QDateTime> usedEndDate() const;
    void setUsedEndDate(const std::optional<QDateTime> &value);
    // The reminder setting of an item or a subscription; none for a value
    // that is not a readable map. Stored as JSON null when none.
    std::optional<NotifyBean> notification() const;
    void setNotification(const std::optional<NotifyBean> &value);
    // The user's own fields, name to value.
    nlohmann::ordered_json customFields() const;
    void setCustomFields(const nlohmann::ordered_json &value);
    QString unit() const;
    void setUnit(const std::optional<QString> &value);
    // 1 by days in use, 2 by number of uses, anything else left out of averages.
    int avgMode() const;
    void setAvgMode(const std::optional<int> &value);
    // -1 no quick use, 0 count uses only, 1 also take `quickUseStep` off the stock.
    int quickUseMode() const;
    void setQuickUseMode(const std::optional<int> &value);
    double quickUseStep() const;
    void setQuickUseStep(const std::optional<double> &value);
    // 0 none, 1 daily average, 2 days in use, 3 average per use.
    int targetMode() const;
    void setTargetMode(const std::optional<int> &value);
    int targetDays() const;
    void setTargetDays(const std::optional<int> &value);
    double targetAmount() const;
    void setTargetAmount(const std::optional<double> &value);
    // The validity length: unit (1 days, 2 months, 3 years) and count joined by ",".
    std::optional<QString> period() const;
    void setPeriod(const std::optional<QString> &value);

    bool quickUseEnabled() const;
    QString quickUseButtonText() const;
    QString quickUseModeDesc() const;
    QString avgModeDesc() const;
    QString targetModeDesc() const;
    bool periodMode() const;
    // The translated word of the period's unit; empty without a readable period.
    QString periodUnit() const;
    // The translated name of a period unit: 1 day, 2 month, 3 year, else empty.
    static QString periodUnitName(int unit);
    // The period's count in decimal; empty without a readable period.
    QString periodValue() const;

protected:
    std::optional<qint64> integerOf(const char *key) const;
    std::optional<double> numberOf(const char *key) const;
    std::optional<QString> textOf(const char *key) const;
    // Dates are read leniently: a value that is not an integer of the date
    // range counts as unset.
    std::optional<QDateTime> dateOf(const char *key) const;
    // A null value removes the key.
    void put(const char *key, nlohmann::ordered_json value);
    // A null value is stored as a JSON null.
    void store(const char *key, nlohmann::ordered_json value);

private:
    nlohmann::ordered_json map_;
};

class GoldExtra : public AssetExtra
{
public:
    using AssetExtra::AssetExtra;

    std::shared_ptr<AssetExtra> clone() const override;

    // 0 total price, 1 net price per gram times weight plus craft fee, 2 a gift.
    int mode() const;
    void setMode(int value);
    std::optional<QString> giver() const;
    void setGiver(const std::optional<QString> &value);
    // The craft fee.
    std::optional<double> serviceFee() const;
    void setServiceFee(const std::optional<double> &value);
    QList<GoldTransaction> transactions() const;
    void setTransactions(const QList<GoldTransaction> &value);

    // The holding's state: held, partly held, given away, sold, cleared or
    // archived; empty for an item that is not gold.
    QString statusDescription(const AssetBean &item) const;
    QColor statusColor(const AssetBean &item) const;

private:
    enum class Status { NotGold, Archived, Held, PartlyHeld, Given, Sold, Cleared };
    Status status(const AssetBean &item) const;
};

class SubscriptionExtra : public AssetExtra
{
public:
    using AssetExtra::AssetExtra;

    std::shared_ptr<AssetExtra> clone() const override;

    // 0 time-limited, 1 permanent.
    int type() const;
    void setType(int value);
    // 1 yearly, 2 quarterly, 3 monthly, 0 custom (the length of the first period).
    int recycle() const;
    void setRecycle(int value);
    // Renews automatically (stored under "auto").
    std::optional<bool> autoRenew() const;
    void setAutoRenew(const std::optional<bool> &value);
    // The end of the first period.
    std::optional<QDateTime> endDate() const;
    void setEndDate(const std::optional<QDateTime> &value);
    // When automatic renewal stops.
    std::optional<QDateTime> stopDate() const;
    void setStopDate(const std::optional<QDateTime> &value);
    // The linked periodic bill.
    std::optional<qint64> rbid() const;
    void setRbid(const std::optional<qint64> &value);
    QString currency() const;
    void setCurrency(const QString &value);
    std::optional<QString> category() const;
    void setCategory(const std::optional<QString> &value);

    // The first renewal after `now` (the current time when not given); none
    // for a permanent subscription, an unknown cycle or a custom cycle
    // without a positive length.
    std::optional<QDateTime> getNextRenewDate(const QDateTime &start,
                                              const std::optional<QDateTime> &now = std::nullopt) const;
    // Where the paid time ends: the stored end date without automatic
    // renewal, else the end of the period running now or when renewal stops.
    std::optional<QDateTime> getEndDate(const QDateTime &start,
                                        const std::optional<QDateTime> &now = std::nullopt) const;
    // The periods billed from `start` up to the stop date (or now). A start
    // far back costs no more than a recent one: the count jumps to the
    // period before the limit and walks only the last steps.
    int getTotalPeriods(const QDateTime &start, const std::optional<QDateTime> &now = std::nullopt) const;
    // The repeat rule of the renewal reminder; none without automatic renewal.
    std::optional<RepeatBean> repeat(const QDateTime &start) const;
    QString recycleDescription() const;
    QString typeDescription() const;

private:
    // The start of period `index` for the fixed cycles; none for the custom
    // cycle and unknown codes.
    std::optional<QDateTime> cycleStart(const QDateTime &start, int index) const;
    // The months of one fixed cycle (12, 3, 1); 0 for the others.
    int cycleMonths() const;

    // Readers that take a value of the wrong JSON type as missing.
    std::optional<qint64> safeInteger(const char *key) const;
    std::optional<QString> safeText(const char *key) const;
    std::optional<QDateTime> safeDate(const char *key) const;
    std::optional<bool> safeBool(const char *key) const;
    template<class F> auto lenient(const char *key, F read) const -> decltype(read())
    {
        try {
            return read();
        } catch (const std::exception &error) {
            noteMistyped(key, error);
            return {};
        }
    }
    void noteMistyped(const char *key, const std::exception &error) const;
    mutable bool mistypedLogged_ = false;
};
