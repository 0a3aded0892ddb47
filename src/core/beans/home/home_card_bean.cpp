/*
 * Describes the cards of a dashboard layout and moves them between memory, JSON and stored text.
 * layoutFromText() parses the text and hands the array to layoutFromJson(), which builds each card
 * through fromJson(); layoutText() goes the other way. Reading is tolerant in layers: a bad card
 * is skipped, and a text that is no list gives no layout. The rest covers the texts and sizes of
 * the shapes and the default layout.
 */
#include "core/beans/home/home_card_bean.h"

#include "common/stored_list_limit.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <string_view>

namespace {
using Json = nlohmann::ordered_json;

// Position is the only link between a text and its enumerator, so the order must follow CardType.
// The texts are written to JSON, so renaming one makes stored cards of that type unreadable.
constexpr std::array<std::string_view, 14> kCardTypeTexts = {
    "CardType.background",       "CardType.book",        "CardType.bills",       "CardType.income_amount",
    "CardType.type_amount",      "CardType.budget",      "CardType.type_budget", "CardType.target_day",
    "CardType.share_target_day", "CardType.saving_bank", "CardType.cash",        "CardType.book3",
    "CardType.member_budget",    "CardType.member",
};

// The order must follow CardShape. A text that matches none of these does not lose the card:
// fromJson() falls back to the rectangle.
constexpr std::array<std::string_view, 7> kCardShapeTexts = {
    "CardShape.rectangle", "CardShape.rectangle2", "CardShape.square", "CardShape.square2",
    "CardShape.square3",   "CardShape.square4",    "CardShape.list",
};

QString viewText(std::string_view text)
{
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
} // namespace

// The full size of 1080 is divided by the shape's share of the screen width: 1080 / 2 = 540, 1080
// / 3 = 360 and 1080 / 4 = 270.
int backgroundUploadSize(CardShape shape)
{
    switch (shape) {
    case CardShape::rectangle2:
    case CardShape::square2:
        return 540;
    case CardShape::square3:
        return 360;
    case CardShape::square4:
        return 270;
    case CardShape::rectangle:
    case CardShape::square:
    case CardShape::list:
        break;
    }
    return 1080;
}

bool isSqure(CardShape shape)
{
    return shape == CardShape::square || shape == CardShape::square2 || shape == CardShape::square3
        || shape == CardShape::square4;
}

QString shapeName(CardShape shape)
{
    switch (shape) {
    case CardShape::rectangle:
    case CardShape::rectangle2:
        return translate(QStringLiteral("矩形组件"));
    case CardShape::square:
    case CardShape::square2:
    case CardShape::square3:
    case CardShape::square4:
        return translate(QStringLiteral("正方形组件"));
    case CardShape::list:
        return translate(QStringLiteral("列表组件"));
    }
    return QString();
}

QString shapeDesc(CardShape shape)
{
    switch (shape) {
    case CardShape::rectangle:
        return translate(QStringLiteral("宽度为屏幕宽度，高度自适应"));
    case CardShape::rectangle2:
        return translate(QStringLiteral("宽度占屏幕宽度的1/2，高度自适应"));
    case CardShape::square:
        return translate(QStringLiteral("大小为屏幕宽度"));
    case CardShape::square2:
        return translate(QStringLiteral("大小为屏幕宽度的1/2"));
    case CardShape::square3:
        return translate(QStringLiteral("大小为屏幕宽度的1/3"));
    case CardShape::square4:
        return translate(QStringLiteral("大小为屏幕宽度的1/4"));
    // A list has no description and gets the empty text.
    case CardShape::list:
        break;
    }
    return QString();
}

quint64 HomeCardBean::nextKey()
{
    // The first key is 1 and the next 2, so 0 is not handed out; the atomic keeps keys distinct
    // across threads.
    static std::atomic<quint64> counter {0};
    return ++counter;
}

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
    // The type has no fallback, since it decides which card this is. An unknown one ends the read,
    // with the value shown as JSON in the message.
    if (!type)
        throw FormatError(
            QStringLiteral("Unknown card type %1").arg(QString::fromStdString(json.value("type", Json()).dump())));
    card.type = *type;
    card.shape = json_fields::enumByName<CardShape>(kCardShapeTexts, json.value("shape", Json()))
                     .value_or(CardShape::rectangle);
    // Without "params" the optional stays empty, whereas an empty object gives a map that is
    // present but has no entries.
    if (const Json *params = json_fields::find(json, "params")) {
        json_fields::requireObject(*params, "\"params\"");
        Params read;
        for (const auto &[key, value] : params->items()) {
            // One value that is no text rejects the whole card.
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
        // ordered_json keeps the entries in their order; a key that occurs twice ends up there
        // once, with its last value.
        for (const auto &[key, value] : *params)
            map[key.toStdString()] = value.toStdString();
        json["params"] = std::move(map);
    }
    return json;
}

HomeCardBean HomeCardBean::deepCopy() const
{
    // The round trip carries type, shape and parameters; any other member gets the value of a
    // newly built bean.
    return fromJson(toJson());
}

std::optional<QString> HomeCardBean::param(const QString &key) const
{
    if (!params)
        return std::nullopt;
    for (const auto &[name, value] : *params) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

QList<HomeCardBean> HomeCardBean::layoutFromJson(const Json &json)
{
    if (!json.is_array())
        throw FormatError(QStringLiteral("A dashboard layout must be a JSON array"));
    QList<HomeCardBean> cards;
    for (const Json &element : json) {
        // The limit counts accepted cards, so skipped elements do not use it up; what follows in
        // the array is noted and left unread.
        if (cards.size() == StoredListLimit::kDashboardCards) {
            StoredListLimit::noteIgnored(QStringLiteral("A dashboard layout"), cards.size(), qsizetype(json.size()));
            break;
        }
        // Each card has its own try block: of five elements with a bad second one, the other four
        // come back in their order.
        try {
            cards.append(fromJson(element));
        } catch (const std::exception &error) {
            logError(QStringLiteral("Skipped a dashboard card"), error);
        }
    }
    return cards;
}

std::optional<QList<HomeCardBean>> HomeCardBean::layoutFromText(const std::optional<QString> &text)
{
    // No layout and an empty layout differ: a missing or empty text gives nullopt, while "[]"
    // gives a list without cards.
    if (!text || text->isEmpty())
        return std::nullopt;
    const Json json = BoundedJson::parseOrderedOrDiscarded(text->toStdString());
    if (json.is_discarded() || !json.is_array()) {
        logInfo(QStringLiteral("A stored dashboard layout is not a JSON list"));
        return std::nullopt;
    }
    return layoutFromJson(json);
}

QString HomeCardBean::layoutText(const QList<HomeCardBean> &cards)
{
    Json list = Json::array();
    for (const HomeCardBean &card : cards)
        list.push_back(card.toJson());
    return QString::fromStdString(list.dump());
}

void HomeCardBean::keepWebBackgroundsOnly(QList<HomeCardBean> &cards)
{
    const QString backgroundKey = QStringLiteral("param_background_key");
    for (HomeCardBean &card : cards) {
        if (!card.params)
            continue;
        for (auto &[key, value] : *card.params) {
            const bool web = value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
                || value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
            // The key stays, with an empty text that a card reads as it does a missing one. A
            // local path such as "pic/a.jpg" is emptied; the scheme may be in any case.
            if (key == backgroundKey && !web)
                value.clear();
        }
    }
}

QList<HomeCardBean> HomeCardBean::defShareCards()
{
    return defCards();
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
    // The stored times differ from the fallbacks of the card classes: month instead of
    // TimeEnum::all for the budget, nearly7 instead of nearly3 for the bills.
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
