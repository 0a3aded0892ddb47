// The recognition rule engine over the lines of one payment picture.
#include "core/accessibility/accessibility_rule.h"
#include "core/accessibility/accessibility_utils.h"
#include "core/accessibility/category_regular.h"

#include "common/errors.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using namespace AccessibilityUtils;

const QStringList kLines {
    QStringLiteral("支付成功"), QStringLiteral("¥25.80"),   QStringLiteral("收款方"),
    QStringLiteral("便利店"),   QStringLiteral("支付时间"), QStringLiteral("2024年05月06日 12:30:15"),
    QStringLiteral("支付方式"), QStringLiteral("零钱"),
};

TEST(AccessibilityRulesTest, ConditionTexts)
{
    const struct
    {
        const char *condition;
        bool holds;
    } cases[] = {
        {"1,eq,支付成功", true},
        {"-1,eq,零钱", true},
        {"-1 , eq , 零钱", true},
        {"0,c,收款方", true},
        {"0,c,收款", false},
        {"0,in,收款", true},
        {"0,nc,退款", true},
        {"0,nc,零钱", false},
        {"9,eq,零钱", false},
        {"-9,eq,支付成功", false},
        {"2,reg,^¥\\d+", true},
        {"3,reg,^¥\\d+", false},
        {"2,sw,¥", true},
        {"8,ew,钱", true},
        {"8,neq,零钱", false},
        {"0,a-regs,支付方式零钱$", true},
        {"1,c,支付成功", false}, // whole-list operators are no line operators
        {"x,eq,支付成功", false}, // the row is no integer
        {"1,eq", false}, // two parts only
        {"0,reg,(unclosed", false}, // an invalid pattern is a false condition
        {"0,what,支付成功", false},
    };
    for (const auto &[condition, holds] : cases)
        EXPECT_EQ(matchesSingleCondition(kLines, QString::fromUtf8(condition)), holds) << condition;
    // The third part keeps every comma after the second.
    EXPECT_EQ(splitWithLimit(QStringLiteral(" 0 , in , a,b,c ")), (QStringList {"0", "in", "a,b,c"}));
    EXPECT_EQ(splitWithLimit(QStringLiteral("1,eq")), (QStringList {"1", "eq"}));
    EXPECT_TRUE(matchesSingleCondition({QStringLiteral("a,b,c")}, QStringLiteral("1,eq,a,b,c")));
    // A negative row names no empty line.
    EXPECT_FALSE(matchesSingleCondition({QStringLiteral("x"), QString()}, QStringLiteral("-1,eq,")));
    EXPECT_TRUE(matchesSingleCondition({QStringLiteral("x"), QString()}, QStringLiteral("2,eq,")));
}

TEST(AccessibilityRulesTest, ConditionLists)
{
    const Json yes = "1,eq,支付成功";
    const Json no = "0,c,收款";
    const struct
    {
        Json conditions;
        bool holds;
    } cases[] = {
        {Json::array(), false},
        {Json::array({yes}), true},
        {Json::array({no}), false},
        {Json::array({"&", yes, "0,nc,退款"}), true},
        {Json::array({"&", yes, no}), false},
        {Json::array({"|", no, yes}), true},
        {Json::array({"|", no, no}), false},
        {Json::array({"&", yes, Json::array({"|", no, yes})}), true},
        {Json::array({"&", yes, Json::array({"&", no, yes})}), false},
        {Json::array({Json::array({yes})}), true},
    };
    for (const auto &[conditions, holds] : cases)
        EXPECT_EQ(matched(kLines, conditions), holds) << conditions.dump();
    for (const Json &wrong : {Json::array({1, yes}), Json::array({"&", yes, 3}), Json::array({42})})
        EXPECT_THROW(matched(kLines, wrong), TypeError) << wrong.dump();
}

TEST(AccessibilityRulesTest, FieldSpecsOfConditionRules)
{
    const struct
    {
        Json spec;
        std::optional<QString> text;
    } cases[] = {
        {Json::array({1}), QStringLiteral("¥25.80")},
        {Json::array({-1}), QStringLiteral("零钱")},
        {Json::array({8}), std::nullopt},
        {Json::array({"1,eq,收款方"}), QStringLiteral("便利店")},
        {Json::array({"1,eq,支付时间"}), QStringLiteral("2024年05月06日 12:30:15")},
        {Json::array({"1,eq,支付方式"}), QStringLiteral("零钱")},
        {Json::array({"0,regs,¥(\\d+\\.\\d+)"}), QStringLiteral("25.80")},
        {Json::array({"0,regs,¥\\d+"}), std::nullopt},
        {Json::array({"0,a-regs,支付方式(.+?)$"}), QStringLiteral("零钱")},
        {Json::array({"0,a-regs,退款(.+)"}), std::nullopt},
        {Json::array({"&", 2, 3}), QStringLiteral("收款方 便利店")},
        {Json::array({"|", 2, 3}), QStringLiteral("收款方")},
        {Json::array({"|", 9, 3}), QStringLiteral("便利店")},
        {Json::array({2, 3}), QStringLiteral("收款方 便利店")},
        // The last line matches but lies five lines before the end: skipped.
        {Json::array({"5,in,零钱"}), std::nullopt},
        // The first line with 支付 has no line before it: the scan goes on.
        {Json::array({"-1,in,支付"}), QStringLiteral("便利店")},
        {Json::array({"x,eq,收款方"}), QStringLiteral("收款方")},
        {Json::array({"1,eq"}), std::nullopt},
        {Json::array({true}), std::nullopt},
        {Json::array(), std::nullopt},
    };
    for (const auto &[spec, text] : cases)
        EXPECT_EQ(getMatchedNodes(kLines, spec), text) << spec.dump();
    // Link arrows at the end of a selected line are left off.
    const QStringList arrows {QStringLiteral("付款方式"), QStringLiteral(" 招商银行 >"), QStringLiteral("零钱＞〉 ")};
    EXPECT_EQ(getMatchedNodes(arrows, Json::array({1})), QStringLiteral("招商银行"));
    EXPECT_EQ(getMatchedNodes(arrows, Json::array({-1})), QStringLiteral("零钱"));
    EXPECT_EQ(getMatchedNodes({}, Json::array({0})), std::nullopt);
    EXPECT_THROW(getMatchedNodes(kLines, Json::array({"0,reg,(bad"})), FormatError);
}

TEST(AccessibilityRulesTest, RulesOfBothTypes)
{
    const AccessibilityRule condition = AccessibilityRule::fromJson(Json {
        {"name", "pay"},
        {"type", 2},
        {"conditions", Json::array({"&", "1,eq,支付成功", "0,c,支付方式"})},
        {"fields",
         {{"amount", Json::array({1})}, {"shop", Json::array({"1,eq,收款方"})}, {"remark", Json::array({9})}}},
        {"default_fields", {{"income", 2}}},
    });
    EXPECT_TRUE(condition.isMatched(kLines));
    EXPECT_EQ(condition.matchedFields(kLines),
              (QList<AccessibilityRule::Fields> {{{"amount", "¥25.80"}, {"shop", "便利店"}}}));
    EXPECT_EQ(condition.defaultFields["income"], 2);
    // Specs that select nothing still give one empty map.
    const QStringList other {QStringLiteral("nothing")};
    EXPECT_EQ(condition.matchedFields({}), QList<AccessibilityRule::Fields> {{}});
    EXPECT_FALSE(condition.isMatched(other));

    const QStringList receipt {QStringLiteral("咖啡 12.00"), QStringLiteral("面包 8.50"), QStringLiteral("牛奶 6"),
                               QStringLiteral("合计")};
    const AccessibilityRule pattern = AccessibilityRule::fromJson(Json {
        {"type", 1},
        {"conditions", Json::array({"([\\u4e00-\\u9fff]+) (\\d+(?:\\.\\d+)?)"})},
        {"fields",
         {{"remark", Json::array({1})},
          {"amount", Json::array({2})},
          {"other", Json::array({7})},
          {"skip", Json::array()}}},
    });
    EXPECT_TRUE(pattern.isMatched(receipt));
    EXPECT_EQ(pattern.matchedFields(receipt),
              (QList<AccessibilityRule::Fields> {
                  {{"remark", "咖啡"}, {"amount", "12.00"}},
                  {{"remark", "面包"}, {"amount", "8.50"}},
                  {{"remark", "牛奶"}, {"amount", "6"}},
              }));
    // A match whose groups are all empty gives no bill; a pattern of
    // alternatives matched across the tab between lines.
    const AccessibilityRule empties = AccessibilityRule::fromJson(Json {
        {"type", 1}, {"conditions", Json::array({"(x?)\\t|(合计)"})}, {"fields", {{"remark", Json::array({1})}}}});
    EXPECT_TRUE(empties.matchedFields(receipt).isEmpty());
    EXPECT_EQ(pattern.matchedFields(QStringList {QStringLiteral("无")}), QList<AccessibilityRule::Fields> {});

    const AccessibilityRule noPattern
        = AccessibilityRule::fromJson(Json {{"type", 1}, {"conditions", Json::array({Json::array({"x"})})}});
    EXPECT_FALSE(noPattern.isMatched(receipt));
    EXPECT_TRUE(noPattern.matchedFields(receipt).isEmpty());
    const AccessibilityRule otherType
        = AccessibilityRule::fromJson(Json {{"type", 3}, {"conditions", {"1,eq,支付成功"}}});
    EXPECT_FALSE(otherType.isMatched(kLines));
    EXPECT_TRUE(otherType.matchedFields(kLines).isEmpty());

    const AccessibilityRule badGroup = AccessibilityRule::fromJson(
        Json {{"type", 1}, {"conditions", Json::array({"\\d+"})}, {"fields", {{"amount", Json::array({"1"})}}}});
    EXPECT_THROW(badGroup.matchedFields(receipt), TypeError);
    const AccessibilityRule badPattern
        = AccessibilityRule::fromJson(Json {{"type", 1}, {"conditions", Json::array({"(\\d+"})}});
    EXPECT_THROW(badPattern.isMatched(receipt), FormatError);

    for (const Json &wrong :
         {Json {{"name", "no type"}}, Json {{"type", "2"}}, Json {{"type", 2}, {"fields", {{"a", 1}}}},
          Json {{"type", 2}, {"conditions", "1,eq,x"}}, Json::array()})
        EXPECT_THROW(AccessibilityRule::fromJson(wrong), TypeError) << wrong.dump();
}

TEST(AccessibilityRulesTest, PatternsAreBoundedAndEcmaLike)
{
    EXPECT_THROW(EcmaPattern(QString(EcmaPattern::kMaxLength + 1, QLatin1Char('a'))), FormatError);
    EXPECT_NO_THROW(EcmaPattern(QString(EcmaPattern::kMaxLength, QLatin1Char('a'))));
    // "$" only at the very end, "." not over a line break, "\u" escapes, ASCII "\d".
    EXPECT_FALSE(EcmaPattern(QStringLiteral("a$")).isFoundIn(QStringLiteral("a\n")));
    EXPECT_FALSE(EcmaPattern(QStringLiteral("a.b")).isFoundIn(QStringLiteral("a\nb")));
    EXPECT_TRUE(EcmaPattern(QStringLiteral("\\u652f")).isFoundIn(QStringLiteral("支付")));
    EXPECT_FALSE(EcmaPattern(QStringLiteral("\\d")).isFoundIn(QStringLiteral("１２")));
    EXPECT_TRUE(EcmaPattern(QStringLiteral("(?=付)付")).isFoundIn(QStringLiteral("支付")));
    // Catastrophic backtracking runs out of its budget instead of hanging.
    EXPECT_THROW(EcmaPattern(QStringLiteral("(a+)+$")).isFoundIn(QString(40, QLatin1Char('a')) + QLatin1Char('!')),
                 FormatError);
    EXPECT_FALSE(
        matchesSingleCondition({QString(40, QLatin1Char('a')) + QLatin1Char('!')}, QStringLiteral("1,reg,(a+)+$")));
    // Empty matches move on without splitting a surrogate pair.
    EXPECT_EQ(EcmaPattern(QStringLiteral("x*")).allMatches(QStringLiteral("😀x")).size(), 3);

    QStringList many(600, QString(1200, QLatin1Char('a')));
    const QStringList bounded = boundedLines(many);
    EXPECT_EQ(bounded.size(), kMaxLines);
    EXPECT_EQ(bounded.first().size(), kMaxLineLength);
}

TEST(AccessibilityRulesTest, DatesAndAmounts)
{
    const ScopedTimeZone zone("Asia/Shanghai");
    const QDateTime now(QDate(2026, 12, 18), QTime(14, 0, 33));
    const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return std::optional<QDateTime>(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    };
    const struct
    {
        std::optional<QString> text;
        std::optional<QDateTime> date;
    } dates[] = {
        {QStringLiteral("2024年05月06日 12:30:15"), at(2024, 5, 6, 12, 30, 15)},
        {QStringLiteral("2024年5月6日12:30:15"), at(2024, 5, 6, 12, 30, 15)},
        {QStringLiteral("2024-05-06 12:30"), at(2024, 5, 6, 12, 30)},
        {QStringLiteral("2024-05-06 12:30:09 支付"), at(2024, 5, 6, 12, 30, 9)},
        {QStringLiteral("05/06/2024"), at(2024, 5, 6)},
        {QStringLiteral("05/06/2024 10:00"), at(2024, 6, 5, 10, 0)},
        {QStringLiteral("05/06/2024 10:00:07"), at(2024, 6, 5, 10, 0, 7)},
        {QStringLiteral("2024/05/06"), at(2024, 5, 6)},
        {QStringLiteral("2024-02-30"), at(2024, 3, 1)},
        {QStringLiteral("2024-13-01"), at(2025, 1, 1)},
        {QStringLiteral("昨天 08:05"), at(2026, 12, 17, 8, 5)},
        {QStringLiteral("今天 23:59"), at(2026, 12, 18, 23, 59)},
        {QStringLiteral("12:30"), at(2026, 12, 18, 12, 30)},
        {QStringLiteral("5月6日"), at(2026, 5, 6)},
        {QStringLiteral("05-06 10:11:12"), at(2026, 5, 6, 10, 11)},
        {QStringLiteral("12/01"), at(2026, 12, 1)},
        // No time at its end: step 2 gives nothing, the year-less forms read nothing either.
        {QStringLiteral("今天"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("无日期"), std::nullopt},
    };
    for (const auto &[text, date] : dates)
        EXPECT_EQ(parseDate(text, now), date) << text.value_or(QStringLiteral("<none>")).toStdString();

    const struct
    {
        std::optional<QString> text;
        std::optional<double> amount;
    } amounts[] = {
        {QStringLiteral("¥1,234.56"), 1234.56},
        {QStringLiteral("-25"), 25.0},
        {QStringLiteral("25.8元"), 25.8},
        {QStringLiteral("无"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("3."), 3.0},
    };
    for (const auto &[text, amount] : amounts)
        EXPECT_EQ(parseAmount(text), amount) << text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(AccessibilityRulesTest, Categories)
{
    const QList<CategoryRegular> rules {
        CategoryRegular::fromJson(Json {{"income", 2}, {"reg", "咖啡"}, {"name", "饮品"}}),
        CategoryRegular::fromJson(Json {{"reg", "餐厅|BISTRO"}, {"name", "三餐"}}),
        CategoryRegular::fromJson(Json {{"income", 1}, {"reg", "工资"}, {"name", "薪水"}}),
        CategoryRegular::fromJson(Json {{"reg", "(bad"}, {"name", "坏"}}),
    };
    const auto on = [](int h, int m) { return QDateTime(QDate(2026, 1, 5), QTime(h, m)); };
    const struct
    {
        const char *text;
        qint64 income;
        QDateTime time;
        std::optional<QString> name;
    } cases[] = {
        {"某某餐厅", 2, on(12, 10), QStringLiteral("午餐")},
        {"某某餐厅", 2, on(21, 29), QStringLiteral("晚餐")},
        {"某某餐厅", 2, on(21, 30), QStringLiteral("夜宵")},
        {"某某餐厅", 2, on(5, 59), QStringLiteral("夜宵")},
        {"某某餐厅", 2, on(6, 0), QStringLiteral("早餐")},
        {"某某餐厅", 2, on(9, 40), QStringLiteral("午餐")},
        {"某某餐厅", 2, on(15, 45), QStringLiteral("晚餐")},
        {"some bistro", 2, on(8, 0), QStringLiteral("早餐")},
        {"某某餐厅", 1, on(12, 10), std::nullopt},
        {"公司工资", 1, on(12, 10), QStringLiteral("薪水")},
        {"星巴克咖啡", 2, on(12, 10), QStringLiteral("饮品")},
        {"(bad", 2, on(12, 10), std::nullopt},
    };
    for (const auto &[text, income, time, name] : cases)
        EXPECT_EQ(parseCategory(rules, QString::fromUtf8(text), income, time), name) << text;
    EXPECT_EQ(parseCategory({}, QStringLiteral("餐厅"), 2, on(12, 0)), std::nullopt);
    EXPECT_FALSE(CategoryRegular {}.isMatched(QStringLiteral("anything")));
    EXPECT_THROW(CategoryRegular::fromJson(Json {{"income", "2"}}), TypeError);
}

} // namespace
