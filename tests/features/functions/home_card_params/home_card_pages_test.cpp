// The card parameter pages, the card preview and the card type sheet: each
// page works on a copy that only its confirmation hands back, a parameter
// set that fails its check is never applied, and a budget is written only
// when a card is added or replaced with a passing amount.
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "features/functions/home_card_params/home_card_params_page.h"
#include "features/functions/home_edit/home_card_preview.h"
#include "features/functions/home_edit/home_card_type_sheet.h"

#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/home/cards/card_views.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Drives the configuration pages of the home cards by calling their apply, choose and confirm
// methods and reading params(), result(), isFinished() and the toasts. Small helpers wrap plain
// values into shared constant parameters and unwrap them again. The fixture provides a local book
// 1, a shared book 2 and a fixed day. Steps that would open another window pass through two
// replaceable hooks, HomeCardConfig::override() and HomeCardTypeSheet::previewOpener(), which
// TearDown puts back. Effects on budgets are read from the table as short strings and compared
// before and after.
ParamPtr pagesTime(TimeEnum value)
{
    return std::make_shared<const TimeParam>(value);
}
ParamPtr pagesAmount(double value)
{
    return std::make_shared<const AmountParam>(value);
}
// Gives nullopt both when the key is absent and when it holds another kind of parameter, since the
// cast of either ends in null.
std::optional<double> pagesAmountOf(const ParamList &params)
{
    auto amount = std::dynamic_pointer_cast<const AmountParam>(paramOf(params, ParamKeys::amount));
    return amount ? std::optional<double>(amount->value()) : std::nullopt;
}
// Each key must be known to the registry, because its meta entry is dereferenced unchecked; the
// unknown key used in the grouping test is therefore compared without its label.
QStringList pagesLabelsOf(const QStringList &keys)
{
    QStringList labels;
    for (const QString &key : keys)
        labels.append(paramRegistry().meta(key)->label);
    return labels;
}

class HomeCardPagesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        registerCardViews();
        // These states are static and would otherwise carry over from one test to the next.
        BudgetManager::clearCreatingStatesForTest();
        // The second argument gives book 2 a shared id; book 1 has none and counts as local.
        // Several tests below depend on that difference.
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2, QStringLiteral("shared-2"))});
        BillTypeManager::instance().setTypesForTest({makeType(30, 2)});
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        HomeCardConfig::override() = {};
        // The opener is called directly by the sheet, so it gets the real preview back and not an
        // empty function.
        HomeCardTypeSheet::previewOpener() = [](QWidget *context, CardType type, qint64 bid) {
            return HomeCardPreview::show(context, type, bid);
        };
        TargetDayManager::instance().targetDays().set({});
        setToastPresenter(nullptr);
        HomeRegistryInit::initialize();
        ManagerDatabaseTest::TearDown();
    }

    // "bid tid amount" of every budget row.
    static QStringList budgets()
    {
        QStringList rows;
        // Ordered by id, so an untouched table gives the same list twice. A plain budget of 500 in
        // book 1 reads "1 - 500", the dash standing for a NULL tid; the cast drops decimals.
        for (const qint64 id : integers(QStringLiteral("SELECT budgetId FROM budget ORDER BY budgetId")))
            rows.append(text(QStringLiteral("SELECT bid || ' ' || IFNULL(tid, '-') || ' ' || CAST(amount AS INTEGER) "
                                            "FROM budget WHERE budgetId = ?"),
                             {id})
                            .value_or(QString()));
        return rows;
    }
    // Writes a budget the way a budget card does.
    static void writeBudget(CardType type, qint64 bid, TimeEnum time, double amount)
    {
        ParamList params {{ParamKeys::date, pagesTime(time)}, {ParamKeys::amount, pagesAmount(amount)}};
        // A bill type budget also needs its type, here the 30 that SetUp registers; the plain
        // budget card has none.
        if (type == CardType::type_budget)
            params.append({ParamKeys::billTypeOnlyPayout, std::make_shared<const BillTypeParam>(QStringLiteral("30"))});
        awaitTask(instanceOf(type, bid, std::nullopt)->setParams(params));
    }
    // Configuring answers the amount `amount` from now on.
    void configureWithAmount(double amount)
    {
        // The amount is captured by value because the hook outlives this call. It changes that one
        // parameter in its own copy of the list and hands the rest back as received.
        HomeCardConfig::override() = [amount](QWidget *, const BaseCard &, CardShape,
                                              ParamList params) -> QCoro::Task<std::optional<ParamList>> {
            HomeCardConfig::putParam(params, ParamKeys::amount, pagesAmount(amount));
            co_return params;
        };
    }

    // As a member it is in force before SetUp runs and until the fixture is destroyed, so "today"
    // is 20 March 2024 throughout.
    const ScopedFixedClock clock {QDateTime(QDate(2024, 3, 20), QTime(10, 0))};
    RecordingToasts toasts;
};

} // namespace

TEST_F(HomeCardPagesTest, ParametersAreGroupedByPurpose)
{
    // groupsOf() returns the groups as an ordered list of pairs, so their positions can be checked
    // as well as their contents.
    const auto book3 = HomeCardParamsPage::groupsOf(instanceOf(CardType::book3, 1, std::nullopt)->configableParams());
    ASSERT_EQ(book3.size(), 2);
    EXPECT_EQ(book3.at(0).first, ParamGroup::data);
    EXPECT_EQ(pagesLabelsOf(book3.at(0).second),
              (QStringList {QStringLiteral("时间"), QStringLiteral("数据源1"), QStringLiteral("数据源2"),
                            QStringLiteral("数据源3")}));
    EXPECT_EQ(pagesLabelsOf(book3.at(1).second),
              (QStringList {QStringLiteral("背景图"), QStringLiteral("文字颜色"), QStringLiteral("字体大小"),
                            QStringLiteral("对齐方式")}));
    const auto saving
        = HomeCardParamsPage::groupsOf(instanceOf(CardType::saving_bank, 1, std::nullopt)->configableParams());
    const QStringList style = pagesLabelsOf(saving.last().second);
    // Here the text colour comes before the background, the reverse of book3 above, so the order
    // inside a group differs by card.
    EXPECT_LT(style.indexOf(QStringLiteral("文字颜色")), style.indexOf(QStringLiteral("背景图")));
    // Data rows lead whatever the order, and an unknown key ends up last.
    const ParamChoices mixed {{ParamKeys::color, {}}, {QStringLiteral("no_such_key"), {}}, {ParamKeys::date, {}}};
    const auto groups = HomeCardParamsPage::groupsOf(mixed);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).second, QStringList {ParamKeys::date});
    EXPECT_EQ(groups.at(2).first, ParamGroup::def);
}

TEST_F(HomeCardPagesTest, TheParametersPageEditsACopyUntilConfirmed)
{
    // Kept as a pointer so that the caller's list can later be checked for the very same object,
    // not just an equal value.
    const ParamPtr font = std::make_shared<const FontSizeParam>(14);
    const ParamList caller {{ParamKeys::fontSize, font}};
    const ParamChoices offered {{ParamKeys::fontSize, {}}, {ParamKeys::color, {}}};
    struct Case
    {
        double typed;
        bool accepted;
        qint64 stored;
    };
    // The limits are 8 and 80, both included, and are checked on the typed number before decimals
    // are cut: 80.5 is refused although it would cut to 80. An accepted 12.7 becomes 12, not 13. A
    // refusal keeps the old 14.
    for (const Case &c : {Case {7.5, false, 14}, Case {8, true, 8}, Case {12.7, true, 12}, Case {80, true, 80},
                          Case {80.5, false, 14}}) {
        HomeCardParamsPage page(offered, QStringLiteral("t"), caller, CardType::book3, CardShape::rectangle, 1);
        toasts.messages.clear();
        EXPECT_EQ(page.applyFontSize(ParamKeys::fontSize, c.typed), c.accepted) << c.typed;
        auto size = std::dynamic_pointer_cast<const FontSizeParam>(paramOf(page.params(), ParamKeys::fontSize));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->value(), c.stored) << c.typed;
        // A toast appears exactly when the size is refused.
        EXPECT_EQ(toasts.messages.isEmpty(), c.accepted) << c.typed;
    }

    HomeCardParamsPage back(offered, QStringLiteral("t"), caller, CardType::book3, CardShape::rectangle, 1);
    back.applyColor(ParamKeys::color, QColor(0x11, 0x22, 0x33));
    back.back();
    EXPECT_TRUE(back.isFinished());
    EXPECT_FALSE(back.result());
    // The colour was applied to the page's list; had the page shared the caller's, there would be
    // two entries here.
    EXPECT_EQ(caller.size(), 1);
    EXPECT_EQ(paramOf(caller, ParamKeys::fontSize), font) << "Back leaves the caller's map as it was";

    HomeCardParamsPage confirm(offered, QStringLiteral("t"), caller, CardType::book3, CardShape::rectangle, 1);
    confirm.applyColor(ParamKeys::color, QColor(0x11, 0x22, 0x33));
    const ParamPtr colour = paramOf(confirm.params(), ParamKeys::color);
    confirm.applyColor(ParamKeys::color, QColor(0x11, 0x22, 0x33));
    // Shared pointers compare by identity, so an equal but newly made parameter would fail here.
    EXPECT_EQ(paramOf(confirm.params(), ParamKeys::color), colour) << "the same colour keeps its parameter";
    confirm.confirm();
    ASSERT_TRUE(confirm.result());
    // A QColor made from three components is opaque, so 0x112233 is stored with FF in front. That
    // exceeds a signed 32-bit number, hence qint64.
    EXPECT_EQ(std::dynamic_pointer_cast<const ColorParam>(paramOf(*confirm.result(), ParamKeys::color))->value(),
              qint64(0xFF112233));
}

TEST_F(HomeCardPagesTest, ANewPeriodBringsTheBudgetOfALocalBook)
{
    writeBudget(CardType::type_budget, 1, TimeEnum::year, 1200);
    // The shared book gets the same budget, so its differing result below comes from the kind of
    // book and not from missing data.
    writeBudget(CardType::type_budget, 2, TimeEnum::year, 1200);
    const QStringList before = budgets();
    // The 5 matches no stored budget. If it is still there after a change, nothing was looked up
    // or nothing was found.
    const ParamList start {{ParamKeys::date, pagesTime(TimeEnum::month)},
                           {ParamKeys::billTypeOnlyPayout, std::make_shared<const BillTypeParam>(QStringLiteral("30"))},
                           {ParamKeys::amount, pagesAmount(5)}};
    const ParamChoices offered {{ParamKeys::date, {}}, {ParamKeys::billTypeOnlyPayout, {}}, {ParamKeys::amount, {}}};
    struct Case
    {
        const char *name;
        qint64 bid;
        QString key;
        ParamPtr chosen;
        double amount;
    };
    // Choosing the year in book 1 finds 1200 and replaces the 5. The week has no budget, so 5
    // stays. Book 2 has one for the year, yet its 5 stays as well. Choosing an amount simply sets
    // it.
    const QList<Case> cases {
        {"local book, this year", 1, ParamKeys::date, pagesTime(TimeEnum::year), 1200},
        {"local book, a period without budget", 1, ParamKeys::date, pagesTime(TimeEnum::weekly), 5},
        {"shared book", 2, ParamKeys::date, pagesTime(TimeEnum::year), 5},
        {"a new amount", 1, ParamKeys::amount, pagesAmount(77), 77},
    };
    for (const Case &c : cases) {
        HomeCardParamsPage page(offered, QStringLiteral("t"), start, CardType::type_budget, CardShape::rectangle,
                                c.bid);
        page.applyChosen(c.key, c.chosen);
        EXPECT_EQ(pagesAmountOf(page.params()), c.amount) << c.name;
    }
    EXPECT_EQ(budgets(), before) << "the page writes no budget";
}

TEST_F(HomeCardPagesTest, TheAmountInputReadsWhatWasTyped)
{
    struct Case
    {
        QString typed;
        std::optional<double> amount;
    };
    // An empty input and a lone point both count as 0, not as the 900 the page was opened with. A
    // negative number is refused and leaves the page open.
    for (const Case &c : {Case {QString(), 0.0}, Case {QStringLiteral("."), 0.0}, Case {QStringLiteral("1500"), 1500.0},
                          Case {QStringLiteral("12.5"), 12.5}, Case {QStringLiteral("-3"), std::nullopt}}) {
        HomeCardOneParamPage page(ParamKeys::amount, pagesAmount(900), 1, {pagesAmount(1000), pagesAmount(1500)});
        ASSERT_EQ(page.kind(), HomeCardOneParamPage::Kind::amount);
        EXPECT_TRUE(page.amountText().get().isEmpty()) << "the input starts empty";
        toasts.messages.clear();
        page.amountText().set(c.typed);
        page.confirmAmount();
        EXPECT_EQ(page.isFinished(), c.amount.has_value()) << c.typed.toStdString();
        if (!c.amount) {
            EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("请输入正确的金额"))});
            // A refused input leaves no result to examine.
            continue;
        }
        // The result is an optional pointer; value_or folds a missing one into null, so one
        // assertion covers both a missing and a wrong parameter.
        auto amount = std::dynamic_pointer_cast<const AmountParam>(page.result().value_or(nullptr));
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->value(), *c.amount);
    }
}

TEST_F(HomeCardPagesTest, ChoicesBillTypesAndTargetDaysComeBackAsParameters)
{
    HomeCardOneParamPage choices(ParamKeys::date, pagesTime(TimeEnum::month), 1,
                                 {pagesTime(TimeEnum::month), pagesTime(TimeEnum::year)});
    // The index refers to the offered list, so 1 is the year. Choosing is enough to set the
    // result, without a separate confirmation.
    choices.chooseOption(1);
    ASSERT_TRUE(choices.result());
    EXPECT_TRUE((*choices.result())->equals(*pagesTime(TimeEnum::year)));

    // A type with a shared id is handed back by that id; without one its local number, 31, is
    // written as text.
    for (const auto &[sTid, expected] : QList<std::pair<std::optional<QString>, QString>> {
             {QStringLiteral("s-9"), QStringLiteral("s-9")}, {std::nullopt, QStringLiteral("31")}}) {
        HomeCardOneParamPage types(ParamKeys::billType, nullptr, 1, {});
        EXPECT_EQ(types.income(), 2) << "opens on expense types";
        BillTypeBean type = makeType(31, 1);
        type.sTid = sTid;
        types.chooseBillType(type);
        ASSERT_TRUE(types.result());
        EXPECT_EQ((*types.result())->toString(), expected);
    }

    const auto day = [](qint64 id, QDate date) {
        TargetDayBean bean;
        bean.targetId = id;
        bean.name = QStringLiteral("day %1").arg(id);
        bean.date = QDateTime(date, QTime(0, 0));
        return bean;
    };
    EXPECT_TRUE(HomeCardOneParamPage::targetDayEntries({}).isEmpty());
    // A passed one-off day follows every upcoming one, even when nearer.
    const QList<TargetDayBean> entries = HomeCardOneParamPage::targetDayEntries(
        {day(1, QDate(2024, 3, 18)), day(2, QDate(2024, 4, 30)), day(3, QDate(2024, 3, 25))});
    QList<qint64> ids;
    for (const TargetDayBean &entry : entries)
        ids.append(entry.targetId.value_or(-1));
    EXPECT_EQ(ids, (QList<qint64> {0, 3, 2, 1}));
    // The leading entry has id 0 and carries the name of the nearest upcoming day, here day 3.
    EXPECT_EQ(entries.first().name, QStringLiteral("day 3"));
    HomeCardOneParamPage days(ParamKeys::targetDay, std::make_shared<const TargetDayParam>(0), 1, {});
    days.chooseTargetDay(0);
    // Choosing that entry keeps the 0 and does not fix the choice to day 3.
    EXPECT_EQ((*days.result())->toString(), QStringLiteral("0"));
}

TEST_F(HomeCardPagesTest, TheSharedTargetDayFormEditsItsOwnRecord)
{
    // Without a given record the form starts blank and dated today, and it cannot be confirmed
    // until it has a name.
    HomeCardOneParamPage fresh(ParamKeys::shareTargetDay, nullptr, 2, {});
    EXPECT_TRUE(fresh.targetDay().name.isEmpty());
    EXPECT_EQ(fresh.targetDay().date->date(), QDate(2024, 3, 20));
    fresh.confirmShareTargetDay();
    EXPECT_FALSE(fresh.isFinished());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请输入纪念日名字")});

    TargetDayBean record;
    record.name = QStringLiteral("Wedding");
    record.date = QDateTime(QDate(2020, 5, 1), QTime(0, 0));
    const auto given = std::make_shared<const ShareTargetDayParam>(record);
    HomeCardOneParamPage back(ParamKeys::shareTargetDay, given, 2, {});
    // targetDay() gives access to the page's own record, so edits take effect there directly and
    // must not reach the parameter passed in.
    back.targetDay().name = QStringLiteral("Changed");
    back.targetDay().isNongli = true;
    back.back();
    EXPECT_EQ(given->value().name, QStringLiteral("Wedding"));
    EXPECT_FALSE(given->value().isNongli.value_or(false));

    HomeCardOneParamPage confirm(ParamKeys::shareTargetDay, given, 2, {});
    confirm.targetDay().name = QStringLiteral("Anniversary");
    confirm.confirmShareTargetDay();
    auto result = std::dynamic_pointer_cast<const ShareTargetDayParam>(confirm.result().value_or(nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value().name, QStringLiteral("Anniversary"));
    // The date was not touched and comes through from the given record.
    EXPECT_EQ(result->value().date, record.date);
}

TEST_F(HomeCardPagesTest, ThePreviewOffersEveryShapeOfTheType)
{
    HomeCardPreview income(CardType::income_amount, 1);
    EXPECT_EQ(income.shapes(),
              (QList<CardShape> {CardShape::rectangle, CardShape::rectangle2, CardShape::square3, CardShape::square4}));
    // Index 2 refers to the list of shapes above, so the card is added as square3.
    income.setCurrentIndex(2);
    awaitTask(income.onAddCard());
    ASSERT_TRUE(income.result());
    EXPECT_EQ(income.result()->shape, CardShape::square3);
    EXPECT_EQ(income.result()->type, CardType::income_amount);
    EXPECT_FALSE(income.result()->params) << "never configured: the type's defaults";

    HomeCardPreview budget(CardType::budget, 1);
    EXPECT_EQ(budget.shapes(), QList<CardShape> {CardShape::rectangle});
    // One slot in each arrangement is flagged and has a larger number than its neighbours: 3 among
    // 2s for square4, 4 among 3s for square3.
    EXPECT_EQ(HomeCardPreview::slotsOf(CardShape::square4),
              (QList<std::pair<int, bool>> {{2, false}, {3, true}, {2, false}, {2, false}}));
    EXPECT_EQ(HomeCardPreview::slotsOf(CardShape::square3),
              (QList<std::pair<int, bool>> {{3, false}, {4, true}, {3, false}}));
}

TEST_F(HomeCardPagesTest, ThePreviewWritesABudgetOnlyWhenTheCardIsAdded)
{
    // A budget card without parameters stands for the undated budget.
    writeBudget(CardType::budget, 1, TimeEnum::all, 3000);
    const QStringList before = budgets();
    {
        HomeCardPreview preview(CardType::budget, 1);
        EXPECT_EQ(pagesAmountOf(preview.params()), 3000.0) << "the amount starts at the book's budget";
        configureWithAmount(-1);
        awaitTask(preview.onConfigTap());
        // The refusal is remembered by the preview, so the later attempt to add does not finish
        // it. A new configuration that passes, 500 below, clears it.
        EXPECT_TRUE(preview.refusal());
        awaitTask(preview.onAddCard());
        EXPECT_FALSE(preview.isFinished()) << "a refused amount cannot be added";
        configureWithAmount(500);
        awaitTask(preview.onConfigTap());
        EXPECT_FALSE(preview.refusal());
        preview.back();
        EXPECT_EQ(budgets(), before) << "Back writes no budget";
    }
    // A second preview is needed because the first was closed by Back. The hook still answers 500.
    HomeCardPreview preview(CardType::budget, 1);
    awaitTask(preview.onConfigTap());
    awaitTask(preview.onAddCard());
    ASSERT_TRUE(preview.result());
    EXPECT_EQ(preview.result()->param(ParamKeys::amount), QStringLiteral("500"));
    // The single row shows that the budget of 3000 was replaced and no second one was put beside
    // it.
    EXPECT_EQ(budgets(), QStringList {QStringLiteral("1 - 500")});
}

TEST_F(HomeCardPagesTest, TheTypeSheetOffersTheTypesOfTheBookAndShape)
{
    // Flattens the sections into one list of titles and one of types, so that both can be counted
    // and searched.
    const auto typesOf = [](bool share, std::optional<CardShape> shape) {
        QList<CardType> types;
        QStringList titles;
        for (const auto &[title, entries] : HomeCardTypeSheet::sectionsFor(share, shape)) {
            titles.append(title);
            for (const auto &entry : entries)
                types.append(entry.type);
        }
        return std::pair {titles, types};
    };
    const auto [localTitles, local] = typesOf(false, std::nullopt);
    EXPECT_EQ(localTitles, (QStringList {QStringLiteral("卡片"), QStringLiteral("预算"), QStringLiteral("统计")}));
    // Of the 13 menu entries a local book lacks the shared target day, which leaves 12. A shared
    // book lacks the plain target day and the saving bank, which leaves 11.
    EXPECT_EQ(local.size(), 12);
    EXPECT_TRUE(local.contains(CardType::saving_bank));
    EXPECT_FALSE(local.contains(CardType::share_target_day));
    EXPECT_FALSE(local.contains(CardType::book));
    const auto [sharedTitles, shared] = typesOf(true, std::nullopt);
    EXPECT_EQ(shared.size(), 11);
    EXPECT_TRUE(shared.contains(CardType::share_target_day));
    EXPECT_FALSE(shared.contains(CardType::target_day));
    EXPECT_FALSE(shared.contains(CardType::saving_bank));
    // With a shape given, each offered type must support it. The check runs one way: a supported
    // type may be missing from the sheet.
    for (const CardShape shape : {CardShape::square4, CardShape::list, CardShape::rectangle2}) {
        const QList<CardType> supported = supportTypes(shape);
        for (const CardType type : typesOf(false, shape).second)
            EXPECT_TRUE(supported.contains(type)) << cardTypeText(type).toStdString();
    }
    EXPECT_EQ(HomeCardTypeSheet::menus().size(), 13);
}

TEST_F(HomeCardPagesTest, TheTypeSheetAddsThroughThePreviewAndReplacesOnlyCheckedCards)
{
    std::optional<HomeCardBean> previewed;
    // The variable is captured by reference, so the same opener first answers with nothing and,
    // once the variable is filled, with a card.
    HomeCardTypeSheet::previewOpener() = [&previewed](QWidget *, CardType, qint64)
        -> QCoro::Task<std::optional<HomeCardBean>> { co_return previewed; };
    HomeCardTypeSheet adding(1, false, std::nullopt, std::nullopt);
    awaitTask(adding.onCardTypeTap(CardType::cash));
    EXPECT_FALSE(adding.isFinished()) << "a preview closed without a card leaves the sheet open";
    HomeCardBean cash;
    cash.type = CardType::cash;
    cash.shape = CardShape::square4;
    previewed = cash;
    awaitTask(adding.onCardTypeTap(CardType::cash));
    ASSERT_TRUE(adding.result());
    EXPECT_EQ(adding.result()->shape, CardShape::square4);

    const QStringList before = budgets();
    // A given shape and parameters make the sheet replace a card. The configuration hook is then
    // asked directly; the opener would still answer with a cash card of shape square4, which the
    // result below is not.
    HomeCardTypeSheet replacing(1, false, CardShape::rectangle, HomeCardBean::Params {});
    configureWithAmount(-2);
    awaitTask(replacing.onCardTypeTap(CardType::type_budget));
    EXPECT_FALSE(replacing.isFinished());
    EXPECT_EQ(budgets(), before) << "a refused check writes no budget";
    EXPECT_TRUE(toasts.messages.contains(translate(QStringLiteral("预算金额不正确"))));
    configureWithAmount(250);
    awaitTask(replacing.onCardTypeTap(CardType::type_budget));
    ASSERT_TRUE(replacing.result());
    EXPECT_EQ(replacing.result()->type, CardType::type_budget);
    // The replacement keeps the shape passed to the sheet.
    EXPECT_EQ(replacing.result()->shape, CardShape::rectangle);
    EXPECT_EQ(replacing.result()->param(ParamKeys::amount), QStringLiteral("250"));
    // No bill type was set by the test, and the row holds tid 0, not the NULL that a plain budget
    // shows as a dash.
    EXPECT_TRUE(budgets().contains(QStringLiteral("1 0 250"))) << budgets().join(u'|').toStdString();
}
