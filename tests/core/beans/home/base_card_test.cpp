// The card objects on a real database: their current parameters with
// defaults, applying and checking new ones, the budget three of them write,
// and the bill card's tag and bill source.
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"

#include "common/clock.h"
#include "common/digests.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Joins the parameters as key=value in list order, so one text comparison covers keys, values and
// order together. An empty value shows as a bare "key=".
QString describe(const ParamList &params)
{
    QStringList parts;
    for (const auto &[key, param] : params)
        parts.append(key + QLatin1Char('=') + param->toString());
    return parts.join(QLatin1Char(' '));
}

// Builds the stored form of parameters, which is text on both sides. Entries keep the order given
// here, and comparisons with a card's params() rely on it.
HomeCardBean::Params stored(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    HomeCardBean::Params params;
    for (const auto &[key, value] : entries)
        params.append({QString::fromUtf8(key), QString::fromUtf8(value)});
    return params;
}

// The date comes before the amount, and the stored texts are later expected in that same order.
ParamList withAmount(double amount, TimeEnum time = TimeEnum::month)
{
    return {{QStringLiteral("param_date_key"), std::make_shared<const TimeParam>(time)},
            {QStringLiteral("param_amount_key"), std::make_shared<const AmountParam>(amount)}};
}

// Gives each test a fresh database, two books and one category, with the clock held still. Book 2
// carries a share id and so stands for the shared case; book 1 is the ordinary one.
class BaseCardTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // instanceOf throws StateError for a card type that is not registered, so the registries
        // must be filled before a test makes a card.
        HomeRegistryInit::initialize();
        BudgetManager::clearCreatingStatesForTest();
        // Books and categories sit in singletons that outlive a test. Setting them here lets a
        // test swap the book list without affecting the next one.
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2, QStringLiteral("shared-2"))});
        BillTypeManager::instance().setTypesForTest({makeType(30, 2)});
    }

    // "type bid tid amount date" of every budget row.
    static QStringList budgets()
    {
        // Ordered by id, so last() is the row with the highest budgetId.
        QStringList rows;
        for (const qint64 id : integers(QStringLiteral("SELECT budgetId FROM budget ORDER BY budgetId"))) {
            const SqlArgs args {id};
            // In SQL, joining text with NULL gives NULL, which would blank the whole row; IFNULL
            // puts "-" in place of a missing category or date. The amount is a floating point
            // column, hence "3000.0" in the expected texts.
            rows.append(
                text(QStringLiteral("SELECT type || ' ' || bid || ' ' || IFNULL(tid, '-') || ' ' || amount || ' ' || "
                                    "IFNULL(date, '-') FROM budget WHERE budgetId = ?"),
                     args)
                    .value_or(QString()));
        }
        return rows;
    }

    // A Wednesday in the middle of a month, so the start of the month, of the year and of a period
    // beginning on the 15th all differ from today.
    const ScopedFixedClock clock {QDateTime(QDate(2024, 3, 20), QTime(10, 0))};
    // Local midnight on 1 March in milliseconds, the date a monthly budget row is expected to
    // carry under the fixed clock.
    const qint64 march = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).toMSecsSinceEpoch();
};

} // namespace

// Compares the full parameter list of a card with what was stored for it. A missing or unreadable
// text gives way to the card's default where it has one; otherwise the parameter is left out of
// the list.
TEST_F(BaseCardTest, CurrentParametersWithDefaults)
{
    // With a budget card the date "bad" becomes TimeEnum.all, and the colour "x" vanishes because
    // that card has no default colour. A book3 card does have one, so there "x" turns into
    // 3707764736, which is 0xDD000000. Its datasource1 "x" is dropped while datasource2 "3" stays.
    // For income_amount the fallback 4294967295 is 0xFFFFFFFF, opaque white.
    const struct
    {
        CardType type;
        std::optional<HomeCardBean::Params> params;
        const char *expected;
    } cases[] = {
        {CardType::budget, std::nullopt, "param_date_key=TimeEnum.all param_amount_key=0 param_background_key="},
        {CardType::budget, stored({{"param_color_key", "12"}, {"param_date_key", "bad"}}),
         "param_date_key=TimeEnum.all param_amount_key=0 param_background_key= param_color_key=12"},
        {CardType::budget, stored({{"param_color_key", "x"}}),
         "param_date_key=TimeEnum.all param_amount_key=0 param_background_key="},
        {CardType::book3, std::nullopt,
         "param_date_key=TimeEnum.month param_background_key= font_size=36 alignment=CardAlign.centerLeft"},
        {CardType::book3, stored({{"datasource2", "3"}, {"datasource1", "x"}, {"param_color_key", "x"}}),
         "param_date_key=TimeEnum.month param_background_key= param_color_key=3707764736 datasource2=3 font_size=36 "
         "alignment=CardAlign.centerLeft"},
        {CardType::bills, std::nullopt, "param_date_key=TimeEnum.nearly3"},
        {CardType::book, stored({{"param_book_data_key", "4"}}),
         "param_date_key=TimeEnum.month param_book_data_key=4 param_amount_key=0"},
        {CardType::income_amount, stored({{"param_color_key", "x"}}),
         "param_date_key=TimeEnum.today param_color_key=4294967295 param_background_key="},
        {CardType::type_amount, std::nullopt, "param_bill_type_key= param_date_key=TimeEnum.all param_background_key="},
        {CardType::type_budget, std::nullopt,
         "param_date_key=TimeEnum.all param_bill_type_only_payout= param_background_key= param_amount_key=0"},
        {CardType::member_budget, std::nullopt,
         "param_date_key=TimeEnum.all member= param_amount_key=0 param_background_key="},
        {CardType::member, std::nullopt,
         "member= param_date_key=TimeEnum.all datasource1=1 param_background_key="},
        {CardType::cash, stored({{"param_background_key", "https://a/b.png"}}),
         "param_cash_key= param_background_key=https://a/b.png"},
        {CardType::saving_bank, std::nullopt, "param_saving_bank_key=0 param_background_key="},
        {CardType::target_day, stored({{"param_color_key", "5"}}),
         "param_target_day_key=0 param_color_key=5"},
        {CardType::background, std::nullopt, "param_background_key="},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<BaseCard> card = instanceOf(c.type, 1, c.params);
        EXPECT_EQ(describe(card->configedParams()), QString::fromUtf8(c.expected)) << cardTypeText(c.type).toStdString();
    }
    // A book with a text colour of its own gives its cover that colour.
    BillBookBean coloured = makeBook(1);
    // The stored colour below is unreadable on purpose, so that the fallback is used and can be
    // seen to come from the book.
    coloured.foreColor = QColor(0x11, 0x22, 0x33);
    BookManager::instance().setBookListForTest({coloured});
    const std::unique_ptr<BaseCard> book3 = instanceOf(CardType::book3, 1, stored({{"param_color_key", "x"}}));
    // Section 2 counts from zero and is the third entry, after the date and the background. The
    // colour is written as alpha, red, green, blue, so an opaque 11 22 33 becomes 0xFF112233 in
    // decimal.
    EXPECT_EQ(describe(book3->configedParams()).section(QLatin1Char(' '), 2, 2),
              QStringLiteral("param_color_key=%1").arg(0xFF112233LL));
}

TEST_F(BaseCardTest, ApplyingCheckingAndDroppingParameters)
{
    const std::unique_ptr<BaseCard> card
        = instanceOf(CardType::target_day, 1, stored({{"param_target_day_key", "3"}, {"param_date_key", "x"}}));
    // The date entry goes and the target day entry stays; the stored list itself is changed, not
    // just what configedParams() reports.
    card->removeUnavailableParams();
    EXPECT_EQ(card->params(), stored({{"param_target_day_key", "3"}}));

    // Applying parameters replaces the stored list as a whole: the target day kept above is gone
    // afterwards because it is not passed again.
    awaitTask(card->setParams({{QStringLiteral("param_color_key"), std::make_shared<const ColorParam>(7)}}));
    EXPECT_EQ(card->params(), stored({{"param_color_key", "7"}}));

    // An amount of 0 is the lowest accepted for a budget card, and having no amount at all is
    // refused as well. The book card takes -1 without complaint, so checkParams does not guard it.
    const struct
    {
        CardType type;
        ParamList params;
        bool accepted;
    } checks[] = {
        {CardType::budget, withAmount(0), true},
        {CardType::budget, withAmount(-1), false},
        {CardType::member_budget, {}, false},
        {CardType::type_budget, withAmount(12.5), true},
        {CardType::book, withAmount(-1), true},
    };
    for (const auto &c : checks) {
        const std::optional<QString> message = instanceOf(c.type, 1, std::nullopt)->checkParams(c.params);
        // checkParams returns a message when it refuses and nothing when it accepts, hence the
        // negation.
        EXPECT_EQ(!message.has_value(), c.accepted) << cardTypeText(c.type).toStdString();
        if (message) {
            EXPECT_EQ(*message, QStringLiteral("预算金额不正确"));
        }
    }
}

// Follows setParams on the cards that own a budget: the texts are kept on the card, and the amount
// goes to a row of the budget table chosen by period, book and category. The steps build on each
// other's rows, so their order matters.
TEST_F(BaseCardTest, BudgetCardsWriteTheirBudget)
{
    const std::unique_ptr<BaseCard> budget = instanceOf(CardType::budget, 1, std::nullopt);
    awaitTask(budget->setParams(withAmount(3000)));
    EXPECT_EQ(budget->params(), stored({{"param_date_key", "TimeEnum.month"}, {"param_amount_key", "3000"}}));
    // Reads as type 2 for a month, book 1, no category, the amount, and the first of the month as
    // date.
    EXPECT_EQ(budgets(), QStringList {QStringLiteral("2 1 - 3000.0 %1").arg(march)});
    // Kept to show later whether the row was touched, since an identical amount alone would not
    // reveal a rewrite.
    const std::optional<QString> written = text(QStringLiteral("SELECT updateTime FROM budget"));

    // The same amount again writes nothing.
    Clock::setFixed(QDateTime(QDate(2024, 3, 21), QTime(10, 0)));
    // The clock now stands a day later, so a rewrite would show in updateTime. It is still March,
    // so the period and its start date are the same as before.
    awaitTask(budget->setParams(withAmount(3000)));
    EXPECT_EQ(text(QStringLiteral("SELECT updateTime FROM budget")), written);
    // A different amount changes the existing row: the list still holds one entry, with the old
    // start date.
    awaitTask(budget->setParams(withAmount(3500)));
    EXPECT_EQ(budgets(), QStringList {QStringLiteral("2 1 - 3500.0 %1").arg(march)});

    // A shared book keeps only the texts, except for the book cover.
    const std::unique_ptr<BaseCard> shared = instanceOf(CardType::budget, 2, std::nullopt);
    awaitTask(shared->setParams(withAmount(100, TimeEnum::all)));
    // Still the single row of book 1, so nothing was added for the shared book.
    EXPECT_EQ(budgets().size(), 1);
    const std::unique_ptr<BaseCard> cover = instanceOf(CardType::book, 2, std::nullopt);
    awaitTask(cover->setParams(withAmount(100, TimeEnum::all)));
    // TimeEnum.all is stored as type 0 and has no start date, which shows as the closing "-".
    EXPECT_EQ(budgets().last(), QStringLiteral("0 2 - 100.0 -"));

    // A category budget without a category is that of type id 0.
    const std::unique_ptr<BaseCard> category = instanceOf(CardType::type_budget, 1, std::nullopt);
    awaitTask(category->setParams(withAmount(50, TimeEnum::year)));
    const qint64 january = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    // The third field is 0 here, not "-": the row belongs to category 0, whereas a budget for the
    // whole book has no category. The yearly period is type 1 and starts on 1 January.
    EXPECT_TRUE(budgets().contains(QStringLiteral("1 1 0 50.0 %1").arg(january))) << budgets().join(u'|').toStdString();

    // A negative amount is never written.
    const QStringList before = budgets();
    // No weekly budget exists yet, so a write would show up as an additional row.
    awaitTask(instanceOf(CardType::budget, 1, std::nullopt)->setParams(withAmount(-5, TimeEnum::weekly)));
    EXPECT_EQ(budgets(), before);
}

// The tag is a digest of the card's JSON followed by the book id, and the bill source exists only
// between initConfig and dispose.
TEST_F(BaseCardTest, BillCardTagAndSource)
{
    HomeCardBean card;
    card.type = CardType::bills;
    card.shape = CardShape::list;
    card.params = stored({{"param_date_key", "TimeEnum.nearly7"}});
    // The final 1 after the closing brace is the book id, appended without a separator. Key order
    // and spacing count, since a digest changes with a single byte.
    const QByteArray text
        = R"({"type":"CardType.bills","shape":"CardShape.list","params":{"param_date_key":"TimeEnum.nearly7"}}1)";
    EXPECT_EQ(BillListCard::getCardTag(card, 1),
              QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex()));
    EXPECT_NE(BillListCard::getCardTag(card, 1), BillListCard::getCardTag(card, 2));
    // A deep copy gets a key of its own, yet its tag is the same, so the key has no part in the
    // tag.
    EXPECT_EQ(BillListCard::getCardTag(card, 1), BillListCard::getCardTag(card.deepCopy(), 1));

    // With periods starting on the 15th, 20 March falls into the one from 15 March to 15 April,
    // not into the calendar month.
    BillBookBean fifteenth = makeBook(1);
    fifteenth.setStartDay(15);
    BookManager::instance().setBookListForTest({fifteenth});
    // The list is given "month" while the card passed to initConfig says "nearly7". The range
    // checked below is the month, so it follows the list's own parameters, and the tag follows the
    // card.
    BillListCard list(1, stored({{"param_date_key", "TimeEnum.month"}}));
    EXPECT_EQ(list.repository(), nullptr);
    list.initConfig(card, 1);
    EXPECT_EQ(list.tag(), BillListCard::getCardTag(card, 1));
    // Everything below dereferences the repository, so the test has to stop here if there is none.
    ASSERT_NE(list.repository(), nullptr);
    const BillQueryFilter &filter = list.repository()->filter();
    EXPECT_EQ(filter.bids, QList<qint64> {1});
    EXPECT_TRUE(filter.includeSubType);
    EXPECT_FALSE(filter.chartIncomeList);
    EXPECT_EQ(filter.range.start, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(filter.range.end, QDateTime(QDate(2024, 4, 15), QTime(0, 0)));
    EXPECT_EQ(list.repository()->options().excludeRefund, true);
    EXPECT_EQ(list.repository()->options().excludeShouxufei, true);
    // The filter and options have to be read before this call, because afterwards there is no
    // repository to ask.
    list.dispose();
    EXPECT_EQ(list.repository(), nullptr);
}
