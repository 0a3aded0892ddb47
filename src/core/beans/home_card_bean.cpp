#include "core/beans/home_card_bean.h"

#include "common/errors.h"
#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace {
using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 14> kCardTypeTexts = {
    "CardType.background",       "CardType.book",        "CardType.bills",       "CardType.income_amount",
    "CardType.type_amount",      "CardType.budget",      "CardType.type_budget", "CardType.target_day",
    "CardType.share_target_day", "CardType.saving_bank", "CardType.cash",        "CardType.book3",
    "CardType.member_budget",    "CardType.member",
};

constexpr std::array<std::string_view, 7> kCardShapeTexts = {
    "CardShape.rectangle", "CardShape.rectangle2", "CardShape.square", "CardShape.square2",
    "CardShape.square3",   "CardShape.square4",    "CardShape.list",
};

QString viewText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
} // namespace

QString cardTypeText(CardType type)
{
    return viewText(json_fields::enumName(kCardTypeTexts, type));
}

QString cardShapeText(CardShape shape)
{
    return viewText(json_fields::enumName(kCardShapeTexts, shape));
}

HomeCardBean HomeCardBean::fromJson(const Json &json)
{
    json_fields::requireObject(json, "a card");
    HomeCardBean card;
    const auto type = json_fields::enumByName<CardType>(kCardTypeTexts, json.value("type", Json()));
    if (!type)
        throw FormatError(
            QStringLiteral("Unknown card type %1").arg(QString::fromStdString(json.value("type", Json()).dump())));
    card.type = *type;
    card.shape = json_fields::enumByName<CardShape>(kCardShapeTexts, json.value("shape", Json()))
                     .value_or(CardShape::rectangle);
    if (const Json *params = json_fields::find(json, "params")) {
        json_fields::requireObject(*params, "\"params\"");
        Params read;
        for (const auto &[key, value] : params->items()) {
            if (!value.is_string())
                json_fields::throwTypeError(key, "a text");
            read.append({QString::fromStdString(key), json_fields::toQString(value)});
        }
        card.params = std::move(read);
    }
    return card;
}

Json HomeCardBean::toJson() const
{
    Json json = Json::object();
    json["type"] = cardTypeText(type).toStdString();
    json["shape"] = cardShapeText(shape).toStdString();
    if (params) {
        Json map = Json::object();
        for (const auto &[key, value] : *params)
            map[key.toStdString()] = value.toStdString();
        json["params"] = std::move(map);
    }
    return json;
}

QList<HomeCardBean> HomeCardBean::defCards()
{
    const auto card = [](CardType type, CardShape shape, Params params) {
        HomeCardBean bean;
        bean.type = type;
        bean.shape = shape;
        bean.params = std::move(params);
        return bean;
    };
    return {
        card(CardType::book3, CardShape::rectangle,
             {{QStringLiteral("datasource1"), QStringLiteral("1")},
              {QStringLiteral("datasource2"), QStringLiteral("2")},
              {QStringLiteral("datasource3"), QStringLiteral("3")}}),
        card(CardType::budget, CardShape::rectangle,
             {{QStringLiteral("param_date_key"), QStringLiteral("TimeEnum.month")}}),
        card(CardType::bills, CardShape::list,
             {{QStringLiteral("param_date_key"), QStringLiteral("TimeEnum.nearly7")}}),
    };
}
