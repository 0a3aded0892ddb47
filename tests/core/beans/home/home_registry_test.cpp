/*
 * Checks the two registries behind the home cards. One maps a parameter key to a reader for its
 * stored text, the other maps a card type to its factory, name, shapes and offered parameters.
 * Both are shared by the whole process and filled by HomeRegistryInit::initialize(), which must
 * run before any card or parameter is built. The checks cover which texts are readable, the order
 * of registration, the types offered for a shape, and what happens while a type is not registered.
 */
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/home/registry/param_registry.h"

#include "common/errors.h"

#include <gtest/gtest.h>

namespace {

class HomeRegistryTest : public ::testing::Test
{
protected:
    // Runs before each test, so a registry cleared by an earlier one is filled again. Repeating it
    // is harmless, since registering an existing entry replaces it in place.
    void SetUp() override { HomeRegistryInit::initialize(); }

    // Builds a parameter and writes it out again, so a table row can show both refusal (no value)
    // and normalising, as when "1500.50" comes back as "1500.5".
    static std::optional<QString> readBack(const QString &key, const std::optional<QString> &stored)
    {
        // A null result means the text is unreadable for a known key. An unknown key throws
        // StateError instead and does not return here.
        const ParamPtr param = paramRegistry().buildAny(key, stored);
        if (!param)
            return std::nullopt;
        return param->toString();
    }
};

} // namespace

TEST_F(HomeRegistryTest, ReadersOfStoredTexts)
{
    const std::optional<QString> none;
    // No stored text and an empty one are separate inputs, and keys treat them differently. An
    // account key refuses the first and keeps the second, while a background turns the first into
    // an empty value. Enum texts need their prefix and exact case, and a font size must be a whole
    // number, so even "3.0" is refused.
    const struct
    {
        const char *key;
        std::optional<QString> stored;
        std::optional<QString> read;
    } cases[] = {
        {"param_date_key", QStringLiteral("TimeEnum.lastMonth"), QStringLiteral("TimeEnum.lastMonth")},
        {"param_date_key", QStringLiteral("lastMonth"), none},
        {"param_date_key", QStringLiteral("TimeEnum.LastMonth"), none},
        {"param_date_key", none, none},
        // No card offers the quarter, but it reads.
        {"param_date_key", QStringLiteral("TimeEnum.quarter"), QStringLiteral("TimeEnum.quarter")},
        {"font_size", QStringLiteral("12px"), none},
        {"font_size", QStringLiteral("3.0"), none},
        {"font_size", QString(), none},
        {"font_size", QStringLiteral("-4"), QStringLiteral("-4")},
        {"param_color_key", QStringLiteral("4294967295"), QStringLiteral("4294967295")},
        {"param_amount_key", QStringLiteral("3"), QStringLiteral("3")},
        {"param_amount_key", QStringLiteral("abc"), none},
        {"param_amount_key", QStringLiteral("nan"), none},
        {"param_amount_key", QStringLiteral("1500.50"), QStringLiteral("1500.5")},
        {"param_cash_key", QString(), QString()},
        {"param_cash_key", none, none},
        {"member", QStringLiteral("s-9"), QStringLiteral("s-9")},
        {"param_background_key", none, QString()},
        {"alignment", QStringLiteral("CardAlign.centerRight"), QStringLiteral("CardAlign.centerRight")},
        {"alignment", QStringLiteral("centerRight"), none},
        {"share_target_day", QString(), none},
        {"share_target_day", QStringLiteral("[]"), none},
        {"share_target_day", QStringLiteral("{\"name\": 3}"), none},
        {"share_target_day", QStringLiteral("{\"targetId\":1,\"name\":\"Trip\",\"date\":1700000000000}"),
         QStringLiteral("{\"targetId\":1,\"name\":\"Trip\",\"date\":1700000000000,\"isNongli\":null,"
                        "\"repeat\":null}")},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(readBack(key, c.stored), c.read)
            << c.key << " " << c.stored.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_TRUE(paramRegistry().build<TimeParam>(QStringLiteral("param_date_key"), QStringLiteral("TimeEnum.all")));
    // The key decides which class is built, and the template argument is checked against it: a
    // date key asked for as a colour throws rather than returning null.
    EXPECT_THROW(paramRegistry().build<ColorParam>(QStringLiteral("param_date_key"), QStringLiteral("TimeEnum.all")),
                 TypeError);
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well. FAIL()
    // ends the test if nothing is thrown.
    try {
        paramRegistry().buildAny(QStringLiteral("font"), QStringLiteral("1"));
        FAIL() << "an unregistered key built";
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Parameter key font not registered");
    }
}

// The order of registration is what callers see when they list keys or types, so it is part of the
// expected result.
TEST_F(HomeRegistryTest, RegistrationsKeepTheirOrder)
{
    EXPECT_EQ(paramRegistry().keys(),
              (QList<QString> {"alignment", "param_date_key", "param_amount_key", "param_background_key",
                               "param_color_key", "param_target_day_key", "share_target_day",
                               "param_bill_type_only_payout", "param_bill_type_key", "param_book_data_key",
                               "param_cash_key", "font_size", "datasource1", "datasource2", "datasource3", "member",
                               "param_saving_bank_key"}));
    EXPECT_EQ(paramRegistry().meta(QStringLiteral("font_size"))->group, ParamGroup::style);
    EXPECT_EQ(paramRegistry().meta(QStringLiteral("member"))->label, QStringLiteral("成员"));
    QList<CardType> all;
    // Walks the enum from 0 up to member, which relies on values without gaps and on member being
    // the last. A type added after it has to be included here.
    for (int index = 0; index <= int(CardType::member); ++index)
        all.append(CardType(index));
    EXPECT_EQ(cardRegistry().types(), all);
    // Registering again replaces without moving.
    HomeRegistryInit::initialize();
    EXPECT_EQ(cardRegistry().types(), all);
    // The count is unchanged after the second run, so the keys were replaced and not added twice.
    EXPECT_EQ(paramRegistry().keys().size(), 17);

    const std::unique_ptr<BaseCard> book3 = instanceOf(CardType::book3, 0, std::nullopt);
    EXPECT_EQ(book3->name(), QStringLiteral("账本封面"));
    QList<QString> offered;
    // Only the keys are compared; the second part of each pair holds the preset values a user can
    // choose from, looked at below for the alignment.
    for (const auto &[key, presets] : book3->configableParams())
        offered.append(key);
    EXPECT_EQ(offered, (QList<QString> {"param_date_key", "datasource1", "datasource2", "datasource3",
                                        "param_background_key", "param_color_key", "font_size", "alignment"}));
    // Takes the last offered entry, which the comparison above has shown to be the alignment.
    // Reordering that list would make this read another parameter.
    const QList<ParamPtr> alignments = book3->configableParams().last().second;
    // Guards first() below, which must not be called on an empty list.
    ASSERT_EQ(alignments.size(), 3);
    EXPECT_EQ(alignments.first()->toString(), QStringLiteral("CardAlign.centerLeft"));
    EXPECT_EQ(instanceOf(CardType::type_budget, 0, std::nullopt)->name(), QStringLiteral("分类预算卡片"));
}

TEST_F(HomeRegistryTest, ShapesToTypes)
{
    using T = CardType;
    // The two smallest squares offer the same types, so they share this list. Comparisons include
    // the order of types, not just their presence.
    const QList<T> small {T::background, T::income_amount, T::type_amount, T::type_budget, T::target_day,
                          T::share_target_day, T::saving_bank, T::cash, T::member_budget, T::member};
    const struct
    {
        CardShape shape;
        QList<T> types;
    } cases[] = {
        {CardShape::rectangle,
         {T::background, T::book, T::income_amount, T::budget, T::type_budget, T::target_day, T::share_target_day,
          T::book3, T::member_budget}},
        {CardShape::rectangle2,
         {T::background, T::income_amount, T::type_amount, T::share_target_day, T::cash, T::member}},
        {CardShape::square, {T::background}},
        {CardShape::square2, {T::background, T::target_day, T::share_target_day}},
        {CardShape::square3, small},
        {CardShape::square4, small},
        {CardShape::list, {T::bills}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(supportTypes(c.shape), c.types) << int(c.shape);
}

// Without its registration a type cannot make a new card, while a card made earlier stays usable
// but answers with empty facts.
TEST_F(HomeRegistryTest, UnregisteredTypeFailsAndHasNoFacts)
{
    // Empties the registry shared by the process, so it has to be filled again before the card
    // below can be made.
    cardRegistry().clear();
    try {
        instanceOf(CardType::bills, 0, std::nullopt);
        FAIL() << "an unregistered type made a card";
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Card type CardType.bills not registered");
    }
    HomeRegistryInit::initialize();
    // Made while the type is registered and kept across the next clear(). The card asks the
    // registry for its facts when they are needed and holds no copy, which is why they turn empty.
    const std::unique_ptr<BaseCard> card = instanceOf(CardType::bills, 3, std::nullopt);
    cardRegistry().clear();
    EXPECT_EQ(card->name(), QString());
    EXPECT_TRUE(card->configableParams().isEmpty());
    EXPECT_TRUE(card->availableShapesOf().isEmpty());
    // Leaves the registry filled for tests in the same process that do not initialise it
    // themselves.
    HomeRegistryInit::initialize();
}
