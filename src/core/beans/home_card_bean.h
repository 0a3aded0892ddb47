#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <utility>

enum class CardType {
    background,
    book,
    bills,
    income_amount,
    type_amount,
    budget,
    type_budget,
    target_day,
    share_target_day,
    saving_bank,
    cash,
    book3,
    member_budget,
    member,
};

enum class CardShape { rectangle, rectangle2, square, square2, square3, square4, list };

// One dashboard card. Parameters keep the order they were read in, since the
// layout editor shows them in that order.
struct HomeCardBean
{
    using Params = QList<std::pair<QString, QString>>;

    CardType type = CardType::background;
    CardShape shape = CardShape::rectangle;
    // Absent and empty are different states and both survive a round trip.
    std::optional<Params> params;

    // A card object {"type": "CardType.<name>", "shape": "CardShape.<name>",
    // "params": {...}}. An unknown type fails with FormatError, a non-text
    // parameter value with TypeError; an unknown shape reads as rectangle.
    static HomeCardBean fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // The layout a dashboard starts with: the book cover over three data
    // sources, this month's budget and the bills of the last 7 days; new
    // records each call, free to change.
    static QList<HomeCardBean> defCards();

    bool operator==(const HomeCardBean &) const = default;
};

QString cardTypeText(CardType type);
QString cardShapeText(CardShape shape);
