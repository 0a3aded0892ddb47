/*
 * Works out what is shown and stored for one asset row: type name, cost per day, target progress,
 * expiry, search match and JSON form. Besides the plain columns it reads `extra`, a JSON text that
 * extraInfo() decodes once into a cached object whose class follows `type`. Changes made to that
 * object reach the column only through flushExtra() or setExtraInfo(), so one of them must run
 * before toJson() or sameStoredValues() can see them. `updateTime` serves as the expiry date:
 * calulateValidTo() writes it, and the methods for remaining days, colour and wording read it.
 */
#include "core/db/beans/asset_bean.h"

#include "common/translation_service.h"
#include "common/bounded_json.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/valid_period.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <tuple>

using namespace LedgerJson;

namespace {

// Wraps `map`, empty or filled, in the class that `type` calls for, so a dynamic_cast to GoldExtra
// succeeds only on an object made for type 1, and one to SubscriptionExtra only for type 3.
std::shared_ptr<AssetExtra> emptyExtra(qint64 type, Json map = Json::object())
{
    switch (type) {
    case 1:
        return std::make_shared<GoldExtra>(std::move(map));
    case 3:
        return std::make_shared<SubscriptionExtra>(std::move(map));
    default:
        return std::make_shared<AssetExtra>(std::move(map));
    }
}

std::shared_ptr<AssetExtra> parseExtra(qint64 type, const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return emptyExtra(type);
    try {
        Json json = BoundedJson::parseOrdered(text->toStdString());
        // For these two types a JSON null counts as no values and passes without a log entry; for
        // the others it fails the object check below, is logged and gives an empty object too.
        if ((type == 1 || type == 3) && json.is_null())
            return emptyExtra(type);
        if (!json.is_object())
            throw TypeError(QStringLiteral("The extra values must be an object"));
        return emptyExtra(type, std::move(json));
    } catch (const std::exception &error) {
        // An item stays usable with a damaged `extra`; it is rewritten only
        // when a setter stores a new map.
        logInfo(QStringLiteral("Unreadable item extra values: %1").arg(errorText(error)), QStringLiteral("assets"));
        return emptyExtra(type);
    }
}

// The text a custom field's value is searched by.
QString searchText(const Json &value)
{
    // A string is searched without its JSON quotes, anything else by its JSON text: the number 12
    // is found by "12".
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// Calendar days from today to the expiry day.
qint64 daysToExpiry(const QDateTime &validTo)
{
    // Counts date changes, not spans of 24 hours: at 23:55 an expiry at 00:05 the next day is 1
    // day off. A past expiry gives a negative number.
    return Clock::now().date().daysTo(validTo.date());
}

} // namespace

QString AssetType::name(qint64 type)
{
    switch (type) {
    case 2:
        return translate(QStringLiteral("数码家电"));
    case 5:
        return translate(QStringLiteral("优惠券"));
    case 6:
        return translate(QStringLiteral("药品"));
    case 7:
        return translate(QStringLiteral("食品"));
    case 8:
        return translate(QStringLiteral("书籍"));
    default:
        return translate(QStringLiteral("其他"));
    }
}

QStringList splitPhotoUrls(const std::optional<QString> &photos)
{
    if (!photos)
        return {};
    // Empty parts are dropped, so "a.webp,,b.webp" gives two entries and an empty text gives none.
    return photos->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool AssetBean::sameStoredValues(const AssetBean &other) const
{
    // Both rows go through the same list of references, so a column added here is compared on both
    // sides. The cached object is left out; only its text in `extra` counts.
    const auto fields = [](const AssetBean &row) {
        return std::tie(row.aid, row.type, row.name, row.quantity, row.consumed, row.unitPrice, row.totalCost, row.date,
                        row.status, row.del, row.photos, row.remark, row.bid, row.rid, row.sort, row.extra, row.channel,
                        row.location, row.adjustCost, row.subcategory, row.createTime, row.updateTime);
    };
    return fields(*this) == fields(other);
}

nlohmann::ordered_json AssetBean::toJson() const
{
    Json json = Json::object();
    json["aid"] = value(aid);
    json["type"] = type;
    json["name"] = name.toStdString();
    json["quantity"] = quantity;
    json["unitPrice"] = unitPrice;
    json["totalCost"] = totalCost;
    json["date"] = millis(date);
    json["consumed"] = value(consumed);
    json["status"] = value(status);
    json["photos"] = value(photos);
    json["remark"] = value(remark);
    json["rid"] = value(rid);
    json["bid"] = value(bid);
    json["del"] = value(del);
    json["sort"] = value(sort);
    json["extra"] = value(extra);
    json["createTime"] = millis(createTime);
    json["updateTime"] = millis(updateTime);
    json["channel"] = value(channel);
    json["location"] = value(location);
    json["adjustCost"] = value(adjustCost);
    json["subcategory"] = value(subcategory);
    return json;
}

std::shared_ptr<AssetExtra> AssetBean::extraInfo() const
{
    // Decoded at the first call only: a later direct write to `type` or `extra` does not change
    // the object already cached.
    if (!extraInfo_.object)
        extraInfo_.object = parseExtra(type, extra);
    return extraInfo_.object;
}

void AssetBean::setExtraInfo(const AssetExtra &info)
{
    // The text is made before the cache is replaced, so `info` may be the cached object itself. An
    // empty map is stored as no value.
    extra = info.map().empty() ? std::nullopt : std::optional<QString>(compactText(info.map()));
    // Decoding the new text again gives the row an object of its own, in the class of its `type`,
    // independent of `info`.
    extraInfo_.object = parseExtra(type, extra);
}

QStringList AssetBean::photoUrls() const
{
    return splitPhotoUrls(photos);
}

QString AssetBean::typeName() const
{
    if (type == 4)
        return extraInfo()->assetType();
    return AssetType::name(type);
}

// Copies the object instead of sharing the pointer; otherwise a change to one row's extra values
// would show in its copy.
AssetBean::ExtraCache::ExtraCache(const ExtraCache &other)
    : object(other.object ? other.object->clone() : nullptr)
{
}

AssetBean::ExtraCache &AssetBean::ExtraCache::operator=(const ExtraCache &other)
{
    if (this != &other)
        object = other.object ? other.object->clone() : nullptr;
    return *this;
}

int AssetBean::usedDays() const
{
    return usedDaysAt(Clock::now());
}

int AssetBean::usedDaysAt(const QDateTime &now) const
{
    if (!date)
        return 0;
    // An end date in the extra values stops the count there, whatever `now` is.
    const QDateTime end = extraInfo()->usedEndDate().value_or(now);
    const qint64 days = date->date().daysTo(end.date());
    // Both end days count: from the 1st to the 3rd is 2 days apart, so 3 days used, and a purchase
    // today gives 1. A start after the end gives 0.
    return days < 0 ? 0 : int(days + 1);
}

double AssetBean::dailyAvg() const
{
    return dailyAvgAt(Clock::now());
}

double AssetBean::dailyAvgAt(const QDateTime &now) const
{
    const int days = usedDaysAt(now);
    // A row without a date or with one still to come has 0 days; leaving here avoids dividing by
    // it.
    if (days < 1)
        return 0;
    return (totalCost + adjustCost.value_or(0.0)) / days;
}

double AssetBean::targetProgress() const
{
    const std::shared_ptr<AssetExtra> info = extraInfo();
    // A target of no amount, or below it, is no target to reach: 0, not a
    // negative share nor a division by a zero average.
    const auto amountOver = [&info](double average) -> double {
        const double target = info->targetAmount();
        if (NumExtension::isZero(target) || target < 0 || NumExtension::isZero(average) || average < 0)
            return 0;
        // The share grows as the average falls: a target of 2 against an average of 4 gives 0.5,
        // and an average of 2 gives 1. It is not capped at 1.
        const double progress = target / average;
        return std::isfinite(progress) ? progress : 0;
    };
    switch (info->targetMode()) {
    case 1:
        return amountOver(dailyAvg());
    case 2: {
        const int target = info->targetDays();
        // With a target of 100 days, 25 used days give 0.25; the cast keeps this from being an
        // integer division.
        return target > 0 ? double(usedDays()) / target : 0;
    }
    case 3:
        return amountOver(info->countAvg());
    default:
        return 0;
    }
}

int AssetBean::remainDays() const
{
    if (!updateTime)
        return 0;
    return int(wallClockDaysBetween(Clock::now(), *updateTime));
}

std::optional<QColor> AssetBean::validToColor() const
{
    if (!updateTime)
        return std::nullopt;
    const qint64 days = daysToExpiry(*updateTime);
    // The expiry day itself already counts as red; 1 to 7 days ahead are orange, and from 8 days
    // on there is no colour.
    if (days < 1)
        return QColor::fromRgba(0xFFF44336);
    if (days <= 7)
        return QColor::fromRgba(0xFFFF9800);
    return std::nullopt;
}

QString AssetBean::validToDesc() const
{
    if (!updateTime)
        return {};
    const qint64 days = daysToExpiry(*updateTime);
    if (days == 0)
        return translate(QStringLiteral("今天到期"));
    if (days > 0)
        return translateArgs(QStringLiteral("剩%s天"), {QString::number(days)});
    // `days` is negative here, so an expiry three days ago (-3) is worded with 3.
    const QString passed = QString::number(-days);
    // A device's validity is its warranty.
    if (type == 2)
        return translateArgs(QStringLiteral("过保%s天"), {passed});
    return translateArgs(QStringLiteral("过期%s天"), {passed});
}

bool AssetBean::matchKeyword(const QString &keyword) const
{
    // The match is case-sensitive, and a column without a value never matches.
    const auto holds = [&keyword](const std::optional<QString> &text) { return text && text->contains(keyword); };
    if (name.contains(keyword) || holds(remark) || holds(channel) || holds(location))
        return true;
    const std::shared_ptr<AssetExtra> info = extraInfo();
    if (info->assetType().contains(keyword))
        return true;
    const Json fields = info->customFields();
    for (auto field = fields.begin(); field != fields.end(); ++field)
        if (searchText(field.value()).contains(keyword))
            return true;
    for (auto field = fields.begin(); field != fields.end(); ++field)
        if (QString::fromStdString(field.key()).contains(keyword))
            return true;
    return false;
}

QString AssetBean::goldAsset() const
{
    // What is left after consumption picks the picture. Each limit belongs to the next step:
    // exactly 10 shows gold2.
    const double grams = quantity - consumed.value_or(0.0);
    if (grams < 10)
        return QStringLiteral("assets/images/gold1.webp");
    if (grams < 50)
        return QStringLiteral("assets/images/gold2.webp");
    if (grams < 100)
        return QStringLiteral("assets/images/gold3.webp");
    if (grams < 500)
        return QStringLiteral("assets/images/gold4.webp");
    return QStringLiteral("assets/images/gold5.webp");
}

double AssetBean::cacluteEstimatedAmount(double price) const
{
    double sold = 0;
    // The raw pointer outlives the temporary shared_ptr because the row's cache holds the object
    // too.
    if (const auto *gold = dynamic_cast<const GoldExtra *>(extraInfo().get())) {
        for (const GoldTransaction &transaction : gold->transactions())
            if (transaction.type == 1)
                sold += transaction.amount;
    }
    // With 300 from type 1 transactions, a quantity of 10, 4 consumed and a price of 100, the
    // result is 300 + 6 * 100 = 900.
    return sold + (quantity - consumed.value_or(0.0)) * price;
}

// Only an auto-renewing subscription of type 0 with a purchase date is multiplied: a price of 15
// over 4 periods gives 60. Otherwise types 0 and 1 cost one price, and other types or rows without
// subscription values give 0.
double AssetBean::cacluteSubscriptionTotalCost(const std::optional<QDateTime> &now) const
{
    const auto *subscription = dynamic_cast<const SubscriptionExtra *>(extraInfo().get());
    if (!subscription)
        return 0;
    switch (subscription->type()) {
    case 0:
        // Without a purchase date no period can be counted beyond the paid one.
        if (subscription->autoRenew() == true && date)
            return unitPrice * subscription->getTotalPeriods(*date, now);
        return unitPrice;
    case 1:
        return unitPrice;
    default:
        return 0;
    }
}

void AssetBean::calulateValidTo()
{
    if (!createTime)
        return;
    const std::optional<QString> period = extraInfo()->period();
    // Without a period, as without a start in `createTime`, the expiry already in `updateTime`
    // stays; it is not cleared.
    if (!period)
        return;
    updateTime = ValidPeriod::calculateValidTo(*createTime, *period);
}

void AssetBean::flushExtra()
{
    // If nothing was decoded, nothing can have changed, and the stored text stays as it is.
    if (extraInfo_.object)
        extra = compactText(extraInfo_.object->map());
}

AssetBean AssetBean::copy() const
{
    AssetBean copied(*this);
    // The copy starts without a decoded object and reads its own `extra` at first use, so changes
    // not yet flushed stay behind with the original.
    copied.extraInfo_.object.reset();
    return copied;
}
