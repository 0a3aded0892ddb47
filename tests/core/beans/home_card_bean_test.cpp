/*
 * Reads home cards from JSON and writes them back, checking that a card survives the round trip
 * character for character and that bad input is either replaced by a default or refused.
 */
#include "core/beans/home_card_bean.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(HomeCardBeanTest, CardObjectsRoundTripWithParameterOrder)
{
    // The keys z, a, m must come back in that order, not sorted, and an empty params object must
    // stay distinct from a missing one.
    const char *texts[] = {
        R"({"type":"CardType.bills","shape":"CardShape.list","params":{"param_date_key":"TimeEnum.nearly7"}})",
        R"({"type":"CardType.book3","shape":"CardShape.rectangle","params":{"z":"1","a":"2","m":"3"}})",
        R"({"type":"CardType.member","shape":"CardShape.square4"})",
        R"({"type":"CardType.budget","shape":"CardShape.rectangle2","params":{}})",
    };
    for (const char *text : texts)
        EXPECT_EQ(HomeCardBean::fromJson(Json::parse(text)).toJson().dump(), text);
}

TEST(HomeCardBeanTest, UnknownShapeIsRectangleButUnknownTypeFails)
{
    const HomeCardBean card = HomeCardBean::fromJson(Json::parse(R"({"type":"CardType.bills","shape":"list"})"));
    EXPECT_EQ(card.type, CardType::bills);
    EXPECT_EQ(card.shape, CardShape::rectangle);
    EXPECT_FALSE(card.params.has_value());

    // The shape has a fallback but the type has none: without its prefix, or missing altogether,
    // it is refused.
    EXPECT_THROW(HomeCardBean::fromJson(Json::parse(R"({"type":"bills","shape":"list"})")), FormatError);
    EXPECT_THROW(HomeCardBean::fromJson(Json::parse(R"({"shape":"CardShape.list"})")), FormatError);
    EXPECT_THROW(HomeCardBean::fromJson(Json::parse(R"({"type":"CardType.bills","params":{"a":1}})")), TypeError);
    EXPECT_THROW(HomeCardBean::fromJson(Json::array()), TypeError);
}
