/*
 * Checks how home cards and whole layouts turn into JSON and back. A single card is read strictly
 * and throws on a bad type or parameter, while a layout, a JSON array held as text, leaves out the
 * entries it cannot read. Writing must give back the same text, including the order of parameters.
 * The remaining checks cover the default layouts, the facts about shapes, the filtering of
 * imported backgrounds and the limit on layout size.
 */
#include "core/beans/home/home_card_bean.h"

#include "common/errors.h"
#include "common/stored_list_limit.h"
#include "core/db/beans/bill_book_bean.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

// The result is compared as text, so the samples must be written without spaces, as dump() prints
// them. The ordered JSON type keeps "z", "a", "m" in that order; a sorting one would break the
// comparison.
TEST(HomeCardBeanTest, CardObjectsRoundTripWithParameterOrder)
{
    // Absent parameters and an empty object are different states: square4 has no "params" at all
    // and rectangle2 has {}, and each must come back as it was.
    const char *texts[] = {
        R"({"type":"CardType.bills","shape":"CardShape.list","params":{"param_date_key":"TimeEnum.nearly7"}})",
        R"({"type":"CardType.book3","shape":"CardShape.rectangle","params":{"z":"1","a":"2","m":"3"}})",
        R"({"type":"CardType.member","shape":"CardShape.square4"})",
        R"({"type":"CardType.budget","shape":"CardShape.rectangle2","params":{}})",
        R"({"type":"CardType.share_target_day","shape":"CardShape.square3","params":{"s":"{\"a\":1}","e":""}})",
    };
    for (const char *text : texts) {
        const HomeCardBean card = HomeCardBean::fromJson(Json::parse(text));
        EXPECT_EQ(card.toJson().dump(), text);
        const HomeCardBean copy = card.deepCopy();
        EXPECT_EQ(copy.toJson().dump(), text);
        // A copy gets a new key yet compares equal, so equality leaves the key out and a key
        // identifies one card object.
        EXPECT_NE(copy.key, card.key);
        EXPECT_EQ(copy, card);
    }
}

// An unknown shape can be replaced and the card still shown, but without a known type there is no
// card to build, so only the type is an error.
TEST(HomeCardBeanTest, UnknownShapeIsRectangleButUnknownTypeFails)
{
    // "list" lacks the "CardShape." prefix and therefore counts as unknown, even though a shape of
    // that name exists.
    const HomeCardBean card = HomeCardBean::fromJson(Json::parse(R"({"type":"CardType.bills","shape":"list"})"));
    EXPECT_EQ(card.type, CardType::bills);
    EXPECT_EQ(card.shape, CardShape::rectangle);
    EXPECT_FALSE(card.params.has_value());
    EXPECT_EQ(card.size, QSizeF(0, 0));

    // FormatError stands for a type that is missing or not recognised; TypeError stands for the
    // wrong kind of JSON value, such as a number as parameter or an array in place of the card.
    EXPECT_THROW(HomeCardBean::fromJson(Json::parse(R"({"type":"bills","shape":"list"})")), FormatError);
    EXPECT_THROW(HomeCardBean::fromJson(Json::parse(R"({"shape":"CardShape.list"})")), FormatError);
    EXPECT_THROW(HomeCardBean::fromJson(Json::parse(R"({"type":"CardType.bills","params":{"a":1}})")), TypeError);
    EXPECT_THROW(HomeCardBean::fromJson(Json::array()), TypeError);
}

// Callers may edit the lists they get, so one call's result must not share anything with the next.
TEST(HomeCardBeanTest, DefaultLayoutsAreFreshEachCall)
{
    const char *expected
        = R"([{"type":"CardType.book3","shape":"CardShape.rectangle","params":{"datasource1":"1","datasource2":"2",)"
          R"("datasource3":"3"}},{"type":"CardType.budget","shape":"CardShape.rectangle","params":{"param_date_key":)"
          R"("TimeEnum.month"}},{"type":"CardType.bills","shape":"CardShape.list","params":{"param_date_key":)"
          R"("TimeEnum.nearly7"}}])";
    QList<HomeCardBean> first = HomeCardBean::defCards();
    EXPECT_EQ(HomeCardBean::layoutText(first), QString::fromUtf8(expected));
    EXPECT_EQ(HomeCardBean::layoutText(HomeCardBean::defShareCards()), QString::fromUtf8(expected));
    // Changes a parameter deep inside the first list. If the defaults were handed out from shared
    // data, the "4" would turn up in the second call.
    first[0].params->first().second = QStringLiteral("4");
    const QList<HomeCardBean> second = HomeCardBean::defCards();
    EXPECT_EQ(HomeCardBean::layoutText(second), QString::fromUtf8(expected));
    EXPECT_NE(first[1].key, second[1].key);
}

TEST(HomeCardBeanTest, ShapeFacts)
{
    const struct
    {
        CardShape shape;
        bool square;
        // Not unique: both rectangles share one name and so do the four squares, so a failure
        // message that prints it does not tell which row failed.
        const char *name;
        const char *desc;
    } cases[] = {
        {CardShape::rectangle, false, "矩形组件", "宽度为屏幕宽度，高度自适应"},
        {CardShape::rectangle2, false, "矩形组件", "宽度占屏幕宽度的1/2，高度自适应"},
        {CardShape::square, true, "正方形组件", "大小为屏幕宽度"},
        {CardShape::square2, true, "正方形组件", "大小为屏幕宽度的1/2"},
        {CardShape::square3, true, "正方形组件", "大小为屏幕宽度的1/3"},
        {CardShape::square4, true, "正方形组件", "大小为屏幕宽度的1/4"},
        {CardShape::list, false, "列表组件", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isSqure(c.shape), c.square) << c.name;
        EXPECT_EQ(shapeName(c.shape), QString::fromUtf8(c.name));
        EXPECT_EQ(shapeDesc(c.shape), QString::fromUtf8(c.desc));
    }
}

// A layout written by a newer version (an unknown card type) or holding one
// broken entry keeps every card this version can read.
TEST(HomeCardBeanTest, LayoutReadersSkipUnreadableCards)
{
    const struct
    {
        const char *stored;
        // Empty when the stored text is no layout at all. That differs from "[]", which is a valid
        // layout with no cards.
        std::optional<QString> read;
    } cases[] = {
        {R"([{"type":"CardType.bills","shape":"CardShape.list"},{"type":"CardType.rocket","shape":"CardShape.list"},)"
         R"({"type":"CardType.book","shape":"CardShape.rectangle","params":{"a":2}},)"
         R"({"type":"CardType.cash","shape":"CardShape.square4"}])",
         QStringLiteral(R"([{"type":"CardType.bills","shape":"CardShape.list"},)"
                        R"({"type":"CardType.cash","shape":"CardShape.square4"}])")},
        {R"([7,{"type":"CardType.cash","shape":"CardShape.square4"}])",
         QStringLiteral(R"([{"type":"CardType.cash","shape":"CardShape.square4"}])")},
        {"[]", QStringLiteral("[]")},
        {"", std::nullopt},
        {"{}", std::nullopt},
        {"not json", std::nullopt},
    };
    // Goes through a book, whose extend1 holds the layout text, and so tests the same reader that
    // the home page of a book depends on. A card with a numeric parameter is dropped whole, not
    // merely stripped of that parameter.
    for (const auto &c : cases) {
        BillBookBean book;
        book.extend1 = QString::fromUtf8(c.stored);
        const std::optional<QList<HomeCardBean>> cards = book.cards();
        // Must stop the test on a mismatch, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(cards.has_value(), c.read.has_value()) << c.stored;
        if (cards) {
            EXPECT_EQ(HomeCardBean::layoutText(*cards), *c.read) << c.stored;
        }
        // Reading never rewrites what is stored.
        EXPECT_EQ(book.extend1, QString::fromUtf8(c.stored));
    }
}

TEST(HomeCardBeanTest, ImportedLayoutsKeepOnlyWebBackgrounds)
{
    // Four cards cover a relative file path, a web address, an absolute path and a web address in
    // capitals. value() throws if the layout cannot be read, so the indexes below are not used on
    // a missing list.
    QList<HomeCardBean> cards = HomeCardBean::layoutFromText(QStringLiteral(
                                                                 R"([{"type":"CardType.background","shape":"CardShape.square","params":{)"
                                                                 R"("param_background_key":"file:../../.ssh/id_rsa","param_color_key":"1"}},)"
                                                                 R"({"type":"CardType.cash","shape":"CardShape.square4","params":{)"
                                                                 R"("param_background_key":"https://img.example/a.png"}},)"
                                                                 R"({"type":"CardType.cash","shape":"CardShape.square4","params":{)"
                                                                 R"("param_background_key":"/etc/passwd"}},)"
                                                                 R"({"type":"CardType.cash","shape":"CardShape.square4","params":{)"
                                                                 R"("param_background_key":"HTTP://img.example/b.png"}}])"))
                                    .value();
    // Works on the list in place. It clears the background value only; the card stays, and so do
    // its other parameters.
    HomeCardBean::keepWebBackgroundsOnly(cards);
    EXPECT_EQ(cards[0].param(QStringLiteral("param_background_key")), QString());
    EXPECT_EQ(cards[0].param(QStringLiteral("param_color_key")), QStringLiteral("1"));
    EXPECT_EQ(cards[1].param(QStringLiteral("param_background_key")), QStringLiteral("https://img.example/a.png"));
    EXPECT_EQ(cards[2].param(QStringLiteral("param_background_key")), QString());
    // The scheme is recognised regardless of case, and the address is kept exactly as written, not
    // converted to lower case.
    EXPECT_EQ(cards[3].param(QStringLiteral("param_background_key")), QStringLiteral("HTTP://img.example/b.png"));
}

// An oversized layout is cut, not refused: reading 100,000 valid entries still succeeds and
// returns the permitted number of cards.
TEST(HomeCardBeanTest, ALayoutBuildsAtMostTwoHundredCards)
{
    QStringList cards;
    for (int index = 0; index < 100'000; ++index)
        cards.append(QStringLiteral(R"({"type":"CardType.cash","shape":"CardShape.square4","params":{}})"));
    // Joined as plain text, so building the input does not depend on the card code under test.
    const QString stored = QLatin1Char('[') + cards.join(QLatin1Char(',')) + QLatin1Char(']');
    const std::optional<QList<HomeCardBean>> layout = HomeCardBean::layoutFromText(stored);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->size(), StoredListLimit::kDashboardCards);
}
