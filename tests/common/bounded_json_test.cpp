/*
 * Checks that JSON text is refused once it nests deeper than BoundedJson::kMaxDepth, and that
 * values already parsed can be measured against the same bound. The throwing functions report a
 * FormatError, and their OrDiscarded counterparts return a discarded value for the same input.
 */
#include "common/bounded_json.h"

#include "common/errors.h"
#include "support/deep_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

TEST(BoundedJsonTest, NestingIsRefusedPastTheBoundAndBracketsInTextsDoNotCount)
{
    const std::string manyBrackets(5000, '[');
    // Four levels surround the inner arrays in the mixed cases, so kMaxDepth - 4 reaches the bound
    // exactly and - 3 passes it by one. In the last case the escaped backslash leaves the next
    // quote free to close the text; the brackets after it count, and with the outer array they
    // make kMaxDepth + 1. The run of opening braces stays within the bound and is refused as bad
    // syntax instead.
    const struct
    {
        std::string text;
        bool accepted;
    } cases[] = {
        {"1", true},
        {"\"text\"", true},
        {deepArrayText(BoundedJson::kMaxDepth), true},
        {deepArrayText(BoundedJson::kMaxDepth + 1), false},
        {deepArrayText(), false},
        {std::string(BoundedJson::kMaxDepth, '{') + "}", false},
        {objectWithDeepMember("data"), false},
        // Mixed object and array levels count alike.
        {"{\"a\":[{\"b\":[" + deepArrayText(BoundedJson::kMaxDepth - 4) + "]}]}", true},
        {"{\"a\":[{\"b\":[" + deepArrayText(BoundedJson::kMaxDepth - 3) + "]}]}", false},
        {"[\"" + manyBrackets + "\"]", true},
        // An escaped quote does not end the text, so the brackets after it stay text.
        {"[\"\\\"" + manyBrackets + "\"]", true},
        {"[\"\\\\\"," + deepArrayText(BoundedJson::kMaxDepth) + "]", false},
    };
    for (const auto &testCase : cases) {
        const std::string shown = testCase.text.substr(0, 40);
        // The two branches share out the four parse functions, so each one is tried with either
        // good or bad input.
        if (testCase.accepted) {
            EXPECT_NO_THROW(BoundedJson::parseOrdered(testCase.text)) << shown;
            EXPECT_FALSE(BoundedJson::parseOrDiscarded(testCase.text).is_discarded()) << shown;
        } else {
            EXPECT_THROW(BoundedJson::parse(testCase.text), FormatError) << shown;
            EXPECT_TRUE(BoundedJson::parseOrderedOrDiscarded(testCase.text).is_discarded()) << shown;
        }
    }
}

TEST(BoundedJsonTest, UnreadableTextIsAFormatErrorNamingTheReason)
{
    // None of these texts is deep, so the message must speak of unreadable JSON and not of
    // nesting.
    for (const char *text : {"", "{\"a\":", "[1,]", "nul", "{} x"}) {
        EXPECT_TRUE(BoundedJson::parseOrderedOrDiscarded(text).is_discarded()) << text;
        try {
            BoundedJson::parseOrdered(text);
            ADD_FAILURE() << text;
        } catch (const FormatError &error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Invalid JSON text"))) << text;
        }
    }
    try {
        BoundedJson::parse(deepArrayText());
        ADD_FAILURE();
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("JSON nested deeper than 256 levels is refused"));
    }
}

TEST(BoundedJsonTest, ParsedValuesAreMeasuredWithoutRecursion)
{
    // nlohmann's parser and destructor need no call stack per level, so a
    // value this deep can exist; only copying or walking it recursively breaks.
    const nlohmann::ordered_json deep = nlohmann::ordered_json::parse(objectWithDeepMember("data"));
    EXPECT_FALSE(BoundedJson::isWithinDepth(deep));
    EXPECT_THROW(BoundedJson::checkDepth(deep), FormatError);

    const nlohmann::json edge = nlohmann::json::parse(deepArrayText(BoundedJson::kMaxDepth));
    EXPECT_TRUE(BoundedJson::isWithinDepth(edge));
    EXPECT_FALSE(BoundedJson::isWithinDepth(edge, BoundedJson::kMaxDepth - 1));
    // A plain number has depth 0, while an array counts as one level even when empty.
    EXPECT_TRUE(BoundedJson::isWithinDepth(nlohmann::json(12), 0));
    EXPECT_FALSE(BoundedJson::isWithinDepth(nlohmann::json::array(), 0));
}
