/*
 * Converts a currency, together with the currencies nested in its `rates`, to and from JSON, and
 * tells whether a rate can be used for conversion. Both directions call themselves for each nested
 * currency.
 */
#include "core/beans/others/currency_bean.h"

#include "common/errors.h"
#include "core/db/beans/json_kinds.h"

#include <nlohmann/json.hpp>

#include <cmath>

using namespace JsonKinds;

Json CurrencyBean::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["icon"] = icon.toStdString();
    json["code"] = code.toStdString();
    json["unit"] = unit.toStdString();
    json["emoji"] = emoji.toStdString();
    json["rate"] = rate;
    json["pinyin"] = pinyin.toStdString();
    json["letter"] = letter.toStdString();
    Json nested = Json::array();
    // A currency without nested ones still writes "rates", as an empty list.
    for (const CurrencyBean &currency : rates)
        nested.push_back(currency.toJson());
    json["rates"] = std::move(nested);
    return json;
}

CurrencyBean CurrencyBean::fromJson(const Json &json)
{
    CurrencyBean currency;
    const auto nested = json.is_object() ? json.find("rates") : json.end();
    if (nested != json.end() && !nested->is_null()) {
        if (!nested->is_array())
            throw TypeError(QStringLiteral("'rates' must be a list"));
        // One bad element throws and the whole currency is lost with it.
        for (const Json &element : *nested)
            currency.rates.append(fromJson(element));
    }
    currency.id = optInt(json, "id").value_or(0);
    currency.letter = optText(json, "letter").value_or(QString());
    currency.pinyin = optText(json, "pinyin").value_or(QString());
    currency.code = optText(json, "code").value_or(QString());
    currency.unit = optText(json, "unit").value_or(QString());
    currency.name = optText(json, "name").value_or(QString());
    currency.icon = optText(json, "icon").value_or(QString());
    currency.emoji = optText(json, "emoji").value_or(QString());
    // A missing rate becomes 0.0, not the member's default of 1.0, so isUsableRate refuses it.
    currency.rate = optReal(json, "rate").value_or(0.0);
    currency.updateTime = optInt(json, "update_time").value_or(0);
    return currency;
}

bool isUsableRate(double rate)
{
    // NaN already fails the comparison; isfinite is there to stop infinity.
    return rate > 0 && std::isfinite(rate);
}
