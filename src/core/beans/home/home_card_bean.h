#pragma once

#include <QList>
#include <QSizeF>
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

// Square shapes keep their height equal to their width.
bool isSqure(CardShape shape);
// The largest side a card's background picture is uploaded at.
int backgroundUploadSize(CardShape shape);
// The shape's name and description, translated.
QString shapeName(CardShape shape);
QString shapeDesc(CardShape shape);

// One dashboard card. Parameters keep the order they were read in, since the
// layout editor shows them in that order.
struct HomeCardBean
{
    using Params = QList<std::pair<QString, QString>>;

    CardType type = CardType::background;
    CardShape shape = CardShape::rectangle;
    // Absent and empty are different states and both survive a round trip.
    std::optional<Params> params;

    // Addresses the card's view on the dashboard; made fresh for every new
    // record and for every deep copy, never stored and never compared.
    quint64 key = nextKey();
    // The size the card was last laid out at; never stored.
    QSizeF size {0, 0};

    // A card object {"type": "CardType.<name>", "shape": "CardShape.<name>",
    // "params": {...}}. An unknown type fails with FormatError, a non-text
    // parameter value with TypeError; an unknown shape reads as rectangle.
    static HomeCardBean fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // The layout a dashboard starts with: the book cover over three data
    // sources, this month's budget and the bills of the last 7 days; new
    // records each call, free to change.
    static QList<HomeCardBean> defCards();
    // The same for a shared book.
    static QList<HomeCardBean> defShareCards();
    // A copy with a parameter map of its own and a new key.
    HomeCardBean deepCopy() const;

    // The stored text of the parameter under `key`, if any.
    std::optional<QString> param(const QString &key) const;

    // Reads a layout (a JSON array of card objects). A card this version
    // cannot read (a type from a newer version, a broken entry) is skipped
    // with a log line, so one such card never costs the user the rest of the
    // layout. Throws FormatError when `json` is not an array.
    static QList<HomeCardBean> layoutFromJson(const nlohmann::ordered_json &json);
    // The layout held in a stored text: none when the text is absent or
    // empty, or is not a JSON array; the readable cards otherwise.
    static std::optional<QList<HomeCardBean>> layoutFromText(const std::optional<QString> &text);
    // The compact JSON text of a layout.
    static QString layoutText(const QList<HomeCardBean> &cards);
    // A layout that came from elsewhere (a shared theme, the server) may only
    // point at pictures on the web: every other background is cleared, so
    // that such a layout can never name a local file.
    static void keepWebBackgroundsOnly(QList<HomeCardBean> &cards);

    // Type, shape and parameters; the key and the size do not count.
    bool operator==(const HomeCardBean &other) const
    {
        return type == other.type && shape == other.shape && params == other.params;
    }

private:
    static quint64 nextKey();
};

QString cardTypeText(CardType type);
QString cardShapeText(CardShape shape);
