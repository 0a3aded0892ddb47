#include "core/db/beans/asset_extra.h"

#include "app/translation_service.h"
#include "core/db/beans/ledger_json.h"

using namespace LedgerJson;

namespace {

template<class T> Json optionalJson(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json textJson(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

Json dateJson(const std::optional<QDateTime> &value)
{
    return millis(value);
}

} // namespace

nlohmann::ordered_json GoldTransaction::toJson() const
{
    Json json = Json::object();
    json["id"] = value(id);
    json["type"] = value(type);
    json["date"] = millis(date);
    json["amount"] = value(amount);
    json["quantity"] = value(quantity);
    json["name"] = value(name);
    json["remark"] = value(remark);
    json["rid"] = value(rid);
    return json;
}

GoldTransaction GoldTransaction::fromJson(const nlohmann::ordered_json &json)
{
    GoldTransaction transaction;
    transaction.id = optInteger(json, "id");
    transaction.type = optInteger(json, "type");
    transaction.date = optDate(json, "date");
    transaction.amount = optNumber(json, "amount");
    transaction.quantity = optNumber(json, "quantity");
    transaction.name = optText(json, "name");
    transaction.remark = optText(json, "remark");
    transaction.rid = optInteger(json, "rid");
    return transaction;
}

AssetExtra::AssetExtra(nlohmann::ordered_json map)
    : map_(map.is_object() ? std::move(map) : Json::object())
{
}

AssetExtra::~AssetExtra() = default;

std::optional<qint64> AssetExtra::integerOf(const char *key) const
{
    return optInteger(map_, key);
}

std::optional<double> AssetExtra::numberOf(const char *key) const
{
    return optNumber(map_, key);
}

std::optional<QString> AssetExtra::textOf(const char *key) const
{
    return optText(map_, key);
}

void AssetExtra::put(const char *key, nlohmann::ordered_json value)
{
    if (value.is_null())
        map_.erase(key);
    else
        map_[key] = std::move(value);
}

QString AssetExtra::assetType() const
{
    return textOf("assetType").value_or(translate(QStringLiteral("其他")));
}

void AssetExtra::setAssetType(const QString &value)
{
    put("assetType", value.toStdString());
}

QString AssetExtra::unit() const
{
    return textOf("unit").value_or(QStringLiteral("件"));
}

void AssetExtra::setUnit(const std::optional<QString> &value)
{
    put("unit", textJson(value));
}

std::optional<double> AssetExtra::countAvg() const
{
    return numberOf("count_avg");
}

void AssetExtra::setCountAvg(const std::optional<double> &value)
{
    put("count_avg", optionalJson(value));
}

int AssetExtra::avgMode() const
{
    return int(integerOf("avg_mode").value_or(1));
}

void AssetExtra::setAvgMode(const std::optional<int> &value)
{
    put("avg_mode", optionalJson(value));
}

std::optional<QDateTime> AssetExtra::usedEndDate() const
{
    return optDate(map_, "usedEndDate");
}

void AssetExtra::setUsedEndDate(const std::optional<QDateTime> &value)
{
    put("usedEndDate", dateJson(value));
}

int AssetExtra::quickUseMode() const
{
    return int(integerOf("quick_use_mode").value_or(-1));
}

void AssetExtra::setQuickUseMode(const std::optional<int> &value)
{
    put("quick_use_mode", optionalJson(value));
}

double AssetExtra::quickUseStep() const
{
    return numberOf("quick_use_step").value_or(1.0);
}

void AssetExtra::setQuickUseStep(const std::optional<double> &value)
{
    put("quick_use_step", optionalJson(value));
}

int AssetExtra::targetMode() const
{
    return int(integerOf("target_mode").value_or(0));
}

void AssetExtra::setTargetMode(const std::optional<int> &value)
{
    put("target_mode", optionalJson(value));
}

std::optional<double> AssetExtra::targetAmount() const
{
    return numberOf("target_amount");
}

void AssetExtra::setTargetAmount(const std::optional<double> &value)
{
    put("target_amount", optionalJson(value));
}

std::optional<int> AssetExtra::targetDays() const
{
    const std::optional<qint64> days = integerOf("target_days");
    return days ? std::optional<int>(int(*days)) : std::nullopt;
}

void AssetExtra::setTargetDays(const std::optional<int> &value)
{
    put("target_days", optionalJson(value));
}

std::optional<QString> AssetExtra::period() const
{
    return textOf("period");
}

void AssetExtra::setPeriod(const std::optional<QString> &value)
{
    put("period", textJson(value));
}

nlohmann::ordered_json AssetExtra::customFields() const
{
    const auto found = map_.find("custom_fields");
    return found != map_.end() && found->is_object() ? *found : Json::object();
}

void AssetExtra::setCustomFields(const nlohmann::ordered_json &value)
{
    put("custom_fields", value.empty() ? Json(nullptr) : value);
}

int GoldExtra::mode() const
{
    return int(integerOf("mode").value_or(0));
}

void GoldExtra::setMode(const std::optional<int> &value)
{
    put("mode", optionalJson(value));
}

std::optional<QString> GoldExtra::giver() const
{
    return textOf("giver");
}

void GoldExtra::setGiver(const std::optional<QString> &value)
{
    put("giver", textJson(value));
}

std::optional<double> GoldExtra::serviceFee() const
{
    return numberOf("service_fee");
}

void GoldExtra::setServiceFee(const std::optional<double> &value)
{
    put("service_fee", optionalJson(value));
}

QList<GoldTransaction> GoldExtra::transactions() const
{
    QList<GoldTransaction> list;
    const auto found = map().find("transactions");
    if (found == map().end() || !found->is_array())
        return list;
    for (const Json &element : *found)
        list.append(GoldTransaction::fromJson(element));
    return list;
}

void GoldExtra::setTransactions(const QList<GoldTransaction> &value)
{
    Json array = Json::array();
    for (const GoldTransaction &transaction : value)
        array.push_back(transaction.toJson());
    put("transactions", std::move(array));
}

int SubscriptionExtra::type() const
{
    return int(integerOf("type").value_or(0));
}

void SubscriptionExtra::setType(const std::optional<int> &value)
{
    put("type", optionalJson(value));
}

int SubscriptionExtra::recycle() const
{
    return int(integerOf("recycle").value_or(3));
}

void SubscriptionExtra::setRecycle(const std::optional<int> &value)
{
    put("recycle", optionalJson(value));
}

std::optional<bool> SubscriptionExtra::autoRenew() const
{
    return optBool(map(), "auto");
}

void SubscriptionExtra::setAutoRenew(const std::optional<bool> &value)
{
    put("auto", optionalJson(value));
}

std::optional<QDateTime> SubscriptionExtra::endDate() const
{
    return optDate(map(), "endDate");
}

void SubscriptionExtra::setEndDate(const std::optional<QDateTime> &value)
{
    put("endDate", dateJson(value));
}

std::optional<QDateTime> SubscriptionExtra::stopDate() const
{
    return optDate(map(), "stopDate");
}

void SubscriptionExtra::setStopDate(const std::optional<QDateTime> &value)
{
    put("stopDate", dateJson(value));
}

std::optional<qint64> SubscriptionExtra::rbid() const
{
    return integerOf("rbid");
}

void SubscriptionExtra::setRbid(const std::optional<qint64> &value)
{
    put("rbid", optionalJson(value));
}

QString SubscriptionExtra::currency() const
{
    return textOf("currency").value_or(QStringLiteral("CNY"));
}

void SubscriptionExtra::setCurrency(const std::optional<QString> &value)
{
    put("currency", textJson(value));
}

std::optional<QString> SubscriptionExtra::category() const
{
    return textOf("category");
}

void SubscriptionExtra::setCategory(const std::optional<QString> &value)
{
    put("category", textJson(value));
}

std::optional<NotifyBean> SubscriptionExtra::notification() const
{
    const auto found = map().find("notification");
    if (found == map().end() || found->is_null())
        return std::nullopt;
    return NotifyBean::fromJson(*found);
}

void SubscriptionExtra::setNotification(const std::optional<NotifyBean> &value)
{
    put("notification", value ? value->toJson() : Json(nullptr));
}
