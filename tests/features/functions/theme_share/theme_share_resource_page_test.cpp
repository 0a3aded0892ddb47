// The resource page of a theme on a real database: its tabs, the layout grid
// with replacement and configuration of cards (budget amounts read from the
// seeded budgets), the values of the settings lines, the covers and the two
// bottom bars with their confirmations.
#include "features/functions/theme_share/theme_share_resource_page.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/beans/profile/bill_setting.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/home/cards/card_frame.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/one_picture_library.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/color_palette.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/picker_image.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_sliding_control.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

using Json = nlohmann::ordered_json;
using LineValue = ThemeShareResourcePage::LineValue;

// Parameters are set only when there are some, so a card without them has none at all instead of
// an empty map.
HomeCardBean resourceCard(CardType type, CardShape shape, HomeCardBean::Params params = {})
{
    HomeCardBean card;
    card.type = type;
    card.shape = shape;
    if (!params.isEmpty())
        card.params = params;
    return card;
}

// Builds the expected value field by field: kind, switch state, text, colour. The unused ones keep
// their defaults, because the comparison covers the whole value.
LineValue textValue(const QString &text)
{
    return LineValue {LineValue::Kind::text, false, text, {}};
}

// The same for a line with a switch, which has no text of its own.
LineValue toggleValue(bool on)
{
    return LineValue {LineValue::Kind::toggle, on, {}, {}};
}

// The real managers run on the test database, with book 1 as the current book. A case gets its
// page from pageOf(), replaces the page's openers (confirm, bookChooser, actionSheet,
// cardTypeSheet) with lambdas that answer at once, and then reads the page's controller or the
// managers to see what changed.
class ThemeShareResourcePageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base makes the database that the managers below load from, so it comes first.
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        BudgetManager::clearCreatingStatesForTest();
        DataCenter &center = DataCenter::instance();
        // The book manager gets the app's current book and profile through these pointers, and has
        // them before init() runs.
        books.setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        // Deleting remote pictures does nothing here, so no case reaches for a server.
        books.setRemoteImageDeleter([](const QStringList &) {});
        awaitTask(KVManager::instance().init());
        awaitTask(books.init());
        awaitTask(BillTypeManager::instance().init());
        drainEvents();
        setToastPresenter(&toasts);
        // Set after the managers have loaded and their events are drained. Pages made later take
        // this book as their target.
        center.currentBookId().set(1);
    }
    void TearDown() override
    {
        // The override captures locals of the test by reference, so it must not stay behind.
        HomeCardConfig::override() = {};
        // The presenter is a member of this object, so the pointer is taken back before the object
        // goes.
        setToastPresenter(nullptr);
        books.setAppBindings({});
        HomeRegistryInit::initialize();
        ManagerDatabaseTest::TearDown();
    }

    // A book named `name`; its bid.
    qint64 addBook(const QString &name, std::optional<QString> sBid = std::nullopt)
    {
        // Made without a bid, so the database assigns one. Passing an sBid makes the book a shared
        // one.
        BillBookBean book = makeBook(std::nullopt, std::move(sBid));
        book.name = name;
        const qint64 bid = *books.updateBillBook(book).bid;
        // Brings the new row into the manager, so that bookOf() finds it.
        books.reload();
        return bid;
    }

    // The page with its questions answered by `answer`, recorded.
    std::unique_ptr<ThemeShareResourcePage> pageOf(ThemeShareBean theme, bool answer = true)
    {
        // Without a parent: the unique_ptr owns the page.
        auto page = std::make_unique<ThemeShareResourcePage>(std::move(theme));
        // Each question is kept as "title|message", so one comparison checks both parts and also
        // how many questions were asked. The answer is copied into the lambda, because the
        // parameter is gone by the time it is called.
        page->confirm = [this, answer](QString title, QString message) -> QCoro::Task<std::optional<bool>> {
            questions.append(title + QLatin1Char('|') + message);
            co_return answer;
        };
        // The width of 560 is what the grid case works out its cell widths from.
        page->resize(560, 900);
        return page;
    }

    static QString mainText(ZyBottomActions *actions)
    {
        // Reads the first label inside the button, so the button must have one.
        return actions->confirmButton()->findChild<QLabel *>()->text();
    }

    // The one manager of the process, not a copy; what a case changes here is seen by the page as
    // well.
    BookManager &books = BookManager::instance();
    RecordingToasts toasts;
    QStringList questions;
};

} // namespace

TEST_F(ThemeShareResourcePageTest, TabsFollowTheThemeAndTheSegments)
{
    // An untouched theme has no bill types, and that leaves out the middle tab.
    ThemeShareBean plain;
    auto two = pageOf(plain);
    EXPECT_EQ(two->tabLabels(), (QStringList {QStringLiteral("首页布局"), QStringLiteral("APP设置")}));
    // The settings tab is the last one, so its index moves from 1 to 2 when the bill types come
    // in.
    EXPECT_EQ(two->settingsTabIndex(), 1);
    EXPECT_EQ(two->segments()->value(), QVariant(0));

    ThemeShareBean typed;
    typed.hasBillTypes = true;
    typed.billTypes
        = QList<ThemeShareBillType> {{QStringLiteral("餐饮"), true, std::nullopt, QStringLiteral("a"), QString(), 2}};
    auto three = pageOf(typed);
    EXPECT_EQ(three->tabLabels(),
              (QStringList {QStringLiteral("首页布局"), QStringLiteral("分类"), QStringLiteral("APP设置")}));
    EXPECT_EQ(three->settingsTabIndex(), 2);
    // The drag below needs real geometry. The cast makes sure that it is QWidget's show() that is
    // called.
    static_cast<QWidget *>(three.get())->show();
    three->setCurrentTab(2);
    EXPECT_EQ(three->currentTab(), 2);
    EXPECT_EQ(three->segments()->value(), QVariant(2));

    // A sideways drag over the settings tab turns back to the bill types,
    // and the segments follow.
    QWidget *settings = three->tabPage(2);
    // The change of tab slides; the drag may start only when the settings page has come to rest at
    // the left edge.
    ASSERT_TRUE(processEventsUntil([&] { return settings->x() == 0; }));
    const QPoint start(400, 300);
    QTest::mousePress(settings, Qt::LeftButton, {}, start);
    // Six moves of 40 pixels make a drag of 240 to the right, in small steps as a hand would do
    // it.
    for (int step = 1; step <= 6; ++step) {
        // Built by hand, so that the event says the left button is held during the move, while no
        // button changes with it.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(step * 40, 0)),
                         settings->mapToGlobal(QPointF(start + QPoint(step * 40, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(settings, &move);
    }
    // Let go at the point of the last move, 6 * 40 = 240, so the release adds no jump.
    QTest::mouseRelease(settings, Qt::LeftButton, {}, start + QPoint(240, 0));
    EXPECT_EQ(three->currentTab(), 1);
    EXPECT_EQ(three->segments()->value(), QVariant(1));
}

TEST_F(ThemeShareResourcePageTest, SettingLinesShowTheirValuesByOneTable)
{
    const QList<ColorPalette> &palettes = ColorPalette::gPalettes();
    // One setting on its own and the line it should give. A default LineValue as the result means
    // that the key has no row.
    struct Case
    {
        const char *key;
        Json value;
        LineValue shown;
    };
    // Indexed values wrap by the number of their titles. With three, 4 gives index 1, 5 gives
    // index 2, and -1 gives index 2 as well, which a plain C++ remainder would not do. A palette
    // number one past the size plus one comes out at index 1. Colours are ARGB numbers: 4278190335
    // is 0xFF0000FF, an opaque blue, too large for an int. A null takes the default of its key, on
    // for app.floatAdd and off for bill.recentUse. Unknown names fall back, like "sepia", or are
    // left out, like "nowhere" among the pages.
    const QList<Case> cases = {
        {"bill.billStyle", 7, textValue(QStringLiteral("简约"))},
        {"bill.calendarStartDay", 0, textValue(QString())},
        {"bill.calendarStartDay", 7, textValue(QStringLiteral("日"))},
        // Wrapped by its three titles like the other indexed values.
        {"bill.typeChooseStyle", 4, textValue(QStringLiteral("内嵌"))},
        {"bill.typeChooseStyle", 5, textValue(QStringLiteral("瀑布流"))},
        {"bill.typeChooseStyle", -1, textValue(QStringLiteral("瀑布流"))},
        {"app.palette", int(palettes.size()) + 1, textValue(palettes.at(1).name)},
        {"bill.showHotmap", 5, textValue(QStringLiteral("收入"))},
        {"app.floatAdd", Json(), toggleValue(true)},
        {"app.floatAdd", false, toggleValue(false)},
        {"bill.recentUse", Json(), toggleValue(false)},
        {"app.incomeColorInDark", true, toggleValue(true)},
        {"app.appBarBrightness", "Brightness.light", textValue(QStringLiteral("白色"))},
        {"app.appBarBrightness", "Brightness.dark", textValue(QStringLiteral("黑色"))},
        {"app.tintColor", 4278190335ll, LineValue {LineValue::Kind::swatch, false, {}, QColor::fromRgba(0xFF0000FF)}},
        {"app.payoutColor", Json(), LineValue {LineValue::Kind::swatch, false, {}, QColor::fromRgba(0)}},
        {"app.fontScale", 1.2, textValue(QStringLiteral("1.2倍"))},
        {"app.themeMode", "dark", textValue(QStringLiteral("深色模式"))},
        {"app.themeMode", "sepia", textValue(QStringLiteral("跟随系统"))},
        {"app.pages", Json::array({"home", "none", "nowhere", "cash"}), textValue(QStringLiteral("首页,资产"))},
        {"bill.dialpad", 1, textValue(QStringLiteral("123456789"))},
        {"bill.dialpad", 0, textValue(QStringLiteral("789456123"))},
        {"bill.iconSize", 28, textValue(QStringLiteral("28"))},
        {"bill.calendarFormat", "CalendarFormat.week", textValue(QStringLiteral("一周"))},
        {"bill.calendarFormat", "CalendarFormat.year", textValue(QStringLiteral("整月"))},
        {"iconStyle", "3d", textValue(QStringLiteral("3D"))},
        {"iconStyle", "paper", textValue(QStringLiteral("手绘"))},
        {"cashColor", 4278190335ll, LineValue {}},
        {"bill.hotmap", 3, LineValue {}},
    };
    for (const Case &c : cases) {
        // Names the key and value in each failure, since every row goes through the same line of
        // code.
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        // A list of pairs that begin with a string becomes a JSON object, here with a single key.
        const Json settings = {{c.key, c.value}};
        EXPECT_EQ(ThemeShareResourcePage::lineValueOf(QString::fromLatin1(c.key), settings), c.shown)
            << ThemeShareResourcePage::lineValueOf(QString::fromLatin1(c.key), settings).text.toStdString();
    }

    // The grouping style falls back on the older thousands flag of the theme.
    EXPECT_EQ(ThemeShareResourcePage::lineValueOf(QStringLiteral("bill.amountGroupStyle"),
                                                  Json {{"bill.amountGroupStyle", Json()}, {"bill.thousandth", false}}),
              textValue(amountGroupStyleTitle(AmountGroupStyle::none)));
    // With neither a style nor the older flag, grouping by thousands is the default.
    EXPECT_EQ(ThemeShareResourcePage::lineValueOf(QStringLiteral("bill.amountGroupStyle"),
                                                  Json {{"bill.amountGroupStyle", Json()}}),
              textValue(amountGroupStyleTitle(AmountGroupStyle::thousand)));

    // Rows only for the keys that show a value; the strip takes the covers.
    ThemeShareBean theme;
    // The keys are mixed on purpose: two that make rows, two that show no value and two covers.
    // Json is the ordered kind here, so they stay in this order.
    theme.settings = Json {{"cashColor", 1},
                           {"bill.billStyle", 7},
                           {"userCover", "https://a.example/u.png"},
                           {"bill.hotmap", 3},
                           {"bookCover", "https://a.example/b.png"},
                           {"app.floatAdd", false}};
    auto page = pageOf(theme);
    // Six keys less cashColor, bill.hotmap and the two covers leave two rows.
    ASSERT_EQ(page->lineRows().size(), 2);
    // The rows follow the order of the theme's settings, so the billing style comes before the add
    // button.
    EXPECT_EQ(page->lineRows().at(0)->property("settingKey"), QVariant(QStringLiteral("bill.billStyle")));
    EXPECT_EQ(page->lineRows().at(1)->property("settingKey"), QVariant(QStringLiteral("app.floatAdd")));
    // The covers do not follow it: userCover was given first, yet bookCover leads, as the strip
    // has an order of its own.
    EXPECT_EQ(ThemeShareResourcePage::coverKeysOf(*theme.settings),
              (QStringList {QStringLiteral("bookCover"), QStringLiteral("userCover")}));
}

TEST_F(ThemeShareResourcePageTest, CoversOnlyShowTheStripTheEmptyViewAndOtherSettings)
{
    ThemeShareBean theme;
    // Given in another order than the strip's, so the labels below show that the page sorts them.
    theme.settings = Json {{"savingCover", "https://a.example/s.png"},
                           {"cashCover", "https://a.example/c.png"},
                           {"bookCover", "https://a.example/b.png"},
                           {"userCover", "https://a.example/u.png"}};
    auto page = pageOf(theme);
    ASSERT_EQ(page->coverTiles().size(), 4);
    QStringList labels;
    for (QWidget *tile : page->coverTiles())
        labels.append(tile->accessibleName());
    // Book, user centre, accounts, saving plan; the indexes used for the previews further down
    // rely on this order.
    EXPECT_EQ(labels,
              (QStringList {QStringLiteral("账本"), QStringLiteral("用户中心"), QStringLiteral("资产账户"),
                            QStringLiteral("存钱计划")}));
    for (QWidget *preview : page->coverPreviews())
        EXPECT_EQ(preview->height(), ThemeShareResourcePage::kCoverStripHeight);
    // The demos at the scale of the strip: the user centre 180 high at full
    // width, the accounts head and the saving card three times as wide.
    auto *user = qobject_cast<UserCenterDemo *>(page->coverPreviews().at(1));
    ASSERT_NE(user, nullptr);
    // The demo is drawn for a height of 180, so the strip's height divided by 180 is the scale
    // that makes it fit.
    EXPECT_DOUBLE_EQ(user->scale(), ThemeShareResourcePage::kCoverStripHeight / 180.0);
    auto *saving = qobject_cast<SavingDemo *>(page->coverPreviews().at(3));
    ASSERT_NE(saving, nullptr);
    EXPECT_EQ(saving->width(), 3 * ThemeShareResourcePage::kCoverStripHeight);
    EXPECT_EQ(saving->cover(), QStringLiteral("https://a.example/s.png"));
    // Covers alone count as no settings lines: the empty view stands in for the rows, and the row
    // for the other settings is still there.
    EXPECT_NE(page->settingsEmptyView(), nullptr);
    EXPECT_TRUE(page->lineRows().isEmpty());
    ASSERT_NE(page->otherSettingsRow(), nullptr);

    // "其他设置": value 2 keeps, value 1 resets, no choice leaves it.
    QList<std::optional<QVariant>> answers = {QVariant(2), std::nullopt, QVariant(1)};
    QStringList offered;
    page->actionSheet = [&](QWidget *, QString title, QVariantList items) -> QCoro::Task<std::optional<QVariant>> {
        // Started anew at each call, so it holds the title and the items of the latest sheet and
        // nothing older.
        offered = {title};
        for (const QVariant &item : items)
            offered.append(item.toMap().value(QStringLiteral("title")).toString() + QLatin1Char('=')
                           + item.toMap().value(QStringLiteral("value")).toString());
        co_return answers.takeFirst();
    };
    // Resetting is where a fresh page starts, before anything is chosen.
    EXPECT_EQ(page->otherSettingsText(), QStringLiteral("重置为默认"));
    awaitTask(page->chooseOtherSettings());
    EXPECT_EQ(offered,
              (QStringList {QStringLiteral("其他设置"), QStringLiteral("保持当前设置=2"),
                            QStringLiteral("重置为默认设置=1")}));
    EXPECT_TRUE(page->controller().keepOtherSettings.get());
    EXPECT_EQ(page->otherSettingsText(), QStringLiteral("保持当前"));
    awaitTask(page->chooseOtherSettings());
    // Closing the sheet without a choice must not count as a reset: the 2 chosen before still
    // holds.
    EXPECT_TRUE(page->controller().keepOtherSettings.get());
    awaitTask(page->chooseOtherSettings());
    EXPECT_FALSE(page->controller().keepOtherSettings.get());
}

TEST_F(ThemeShareResourcePageTest, TheCashCoverCarriesItsColourAndTheBookCoverItsTargetBook)
{
    // A second book, so that the target can move away from book 1.
    const qint64 other = addBook(QStringLiteral("旅行"));
    ThemeShareBean theme;
    // cashColor is 4294967295, that is 0xFFFFFFFF, an opaque white. It has no row and no tile of
    // its own and can be reached only through the cash cover.
    theme.settings = Json {{"cashCover", "https://a.example/c.png"},
                           {"cashColor", 4294967295ll},
                           {"bookCover", "https://a.example/b.png"},
                           {"bill.calc", true}};
    auto page = pageOf(theme);
    ThemeShareApplyController &controller = page->controller();
    // Read again at each call, as every toggle changes the set.
    const auto chosen = [&] { return controller.selectedSettingKeys.get(); };
    // The accounts demo wears the theme's text colour.
    auto *cashDemo = qobject_cast<CashDemo *>(page->coverPreviews().at(1));
    ASSERT_NE(cashDemo, nullptr);
    EXPECT_EQ(cashDemo->textColor(), QColor::fromRgba(0xFFFFFFFF));
    EXPECT_EQ(cashDemo->cover(), QStringLiteral("https://a.example/c.png"));
    // Everything is chosen at the start, so the first toggle takes the cover out, and its colour
    // must go with it. A colour left behind would be applied without the picture it belongs to.
    page->toggleSettingKey(QStringLiteral("cashCover"));
    EXPECT_FALSE(chosen().contains(QStringLiteral("cashCover")));
    EXPECT_FALSE(chosen().contains(QStringLiteral("cashColor")));
    page->toggleSettingKey(QStringLiteral("cashCover"));
    EXPECT_TRUE(chosen().contains(QStringLiteral("cashCover")));
    EXPECT_TRUE(chosen().contains(QStringLiteral("cashColor")));

    // The target book row stands while the book cover is taken; another
    // book keeps what was applied.
    EXPECT_NE(page->targetBookRow(), nullptr);
    // Set by hand, as if the settings had been applied, to see whether the change of book clears
    // it. For settings it stays; the layout case further down shows the opposite for layoutDone.
    controller.settingsDone.set(true);
    // Answers with the second book at once, without opening a chooser.
    page->bookChooser
        = [&](QWidget *, BillBookBean) -> QCoro::Task<std::optional<BillBookBean>> { co_return books.bookOf(other); };
    awaitTask(page->chooseSettingsBook());
    EXPECT_EQ(controller.bookId.get(), other);
    EXPECT_TRUE(controller.settingsDone.get());
    page->toggleSettingKey(QStringLiteral("bookCover"));
    // With the book cover out there is nothing that needs a target book, so the row is removed and
    // not merely hidden.
    EXPECT_EQ(page->targetBookRow(), nullptr);

    // Space on a cover tile toggles it.
    QWidget *cash = page->coverTiles().at(1);
    ASSERT_EQ(cash->accessibleName(), QStringLiteral("资产账户"));
    // The second toggle above put the cover back, so this key press takes it out again, together
    // with its colour.
    QTest::keyClick(cash, Qt::Key_Space);
    EXPECT_FALSE(chosen().contains(QStringLiteral("cashColor")));
}

TEST_F(ThemeShareResourcePageTest, TheSettingsBarHidesOnlyWhenApplyingWouldChangeNothing)
{
    ThemeShareBean theme;
    theme.settings = Json {{"bill.calc", false}, {"bill.billStyle", 2}};
    // Questions are answered with no here; the second half of the test swaps the answer.
    auto page = pageOf(theme, false);
    ThemeShareApplyController &controller = page->controller();
    ASSERT_NE(page->settingsActions(), nullptr);
    // The number in the button counts the chosen settings, both of them at the start.
    EXPECT_EQ(mainText(page->settingsActions()), QStringLiteral("应用设置（2）"));

    // From here the other settings are kept, so once no key is chosen there is nothing left to do.
    controller.keepOtherSettings.set(true);
    page->toggleSettingKey(QStringLiteral("bill.calc"));
    EXPECT_EQ(mainText(page->settingsActions()), QStringLiteral("应用设置（1）"));
    page->toggleSettingKey(QStringLiteral("bill.billStyle"));
    // 2 - 1 - 1 = 0 chosen and the rest kept: the whole bar is gone.
    EXPECT_EQ(page->settingsActions(), nullptr);
    // The same empty choice, but now the rest would be reset. That is a change, so the bar returns
    // with a text that says so.
    controller.keepOtherSettings.set(false);
    ASSERT_NE(page->settingsActions(), nullptr);
    EXPECT_EQ(mainText(page->settingsActions()), QStringLiteral("重置为默认设置"));

    // Refused: nothing applied; agreed: the settings go in and the way home
    // shows.
    page->toggleSettingKey(QStringLiteral("bill.calc"));
    awaitTask(page->applySettingsTap());
    // The list is compared as a whole, so exactly one question has been asked up to here.
    EXPECT_EQ(questions, QStringList {QStringLiteral("提示|确定应用选中的App设置吗？")});
    EXPECT_FALSE(controller.settingsDone.get());
    // Still true in the profile, while the theme says false; the difference is what makes the
    // later check mean something.
    EXPECT_TRUE(DataCenter::instance().profile().get().bill_setting.calc);
    EXPECT_EQ(page->settingsHomeButton(), nullptr);

    // This answer is not recorded in `questions`; it just agrees.
    page->confirm = [](QString, QString) -> QCoro::Task<std::optional<bool>> { co_return true; };
    awaitTask(page->applySettingsTap());
    EXPECT_TRUE(controller.settingsDone.get());
    // The theme's false has reached the profile itself, not just the page's controller.
    EXPECT_FALSE(DataCenter::instance().profile().get().bill_setting.calc);
    EXPECT_NE(page->settingsHomeButton(), nullptr);
    // The way home is the left part of the same bar, beside the button that applies.
    EXPECT_EQ(page->settingsActions()->leftPart(), page->settingsHomeButton());
}

TEST_F(ThemeShareResourcePageTest, ALayoutWithoutCardsStillAsksAndApplies)
{
    const qint64 other = addBook(QStringLiteral("旅行"));
    // A theme with neither layout nor settings.
    auto page = pageOf(ThemeShareBean {});
    ThemeShareApplyController &controller = page->controller();
    EXPECT_NE(page->layoutEmptyView(), nullptr);
    EXPECT_TRUE(page->layoutCells().isEmpty());
    // No number in the text, unlike the settings bar.
    EXPECT_EQ(mainText(page->layoutActions()), QStringLiteral("应用布局"));
    EXPECT_EQ(page->layoutHomeButton(), nullptr);

    awaitTask(page->applyLayoutTap());
    // The question names the target book, so its name is read from the manager and not written out
    // here.
    EXPECT_EQ(questions,
              QStringList {QStringLiteral("提示|确定应用该首页布局到账本「%1」吗？").arg(books.bookOf(1).name)});
    EXPECT_TRUE(controller.layoutDone.get());
    EXPECT_NE(page->layoutHomeButton(), nullptr);
    // Loads the books again, so the next line sees the stored state.
    books.reload();
    // Applying no cards does not leave the home page bare: the book ends up with as many cards as
    // the default set.
    EXPECT_EQ(books.bookOf(1).cards().value_or(QList<HomeCardBean>()).size(), HomeCardBean::defCards().size());

    // Another book: the result is cleared; the same book changes nothing.
    page->bookChooser
        = [&](QWidget *, BillBookBean) -> QCoro::Task<std::optional<BillBookBean>> { co_return books.bookOf(other); };
    awaitTask(page->chooseLayoutBook());
    EXPECT_EQ(controller.bookId.get(), other);
    // The layout was applied to the old book, so the mark must not carry over to the new one.
    EXPECT_FALSE(controller.layoutDone.get());
    EXPECT_EQ(page->layoutHomeButton(), nullptr);
    // Set by hand, so that the next choice has something it could wrongly clear.
    controller.layoutDone.set(true);
    awaitTask(page->chooseLayoutBook());
    EXPECT_TRUE(controller.layoutDone.get());
}

TEST_F(ThemeShareResourcePageTest, TheGridSpansColumnsByShapeAndReplacementKeepsTheShape)
{
    ThemeShareBean theme;
    // One card for each width, with the type of no importance for the first four.
    theme.layout = QList<HomeCardBean> {
        resourceCard(CardType::income_amount, CardShape::rectangle2),
        resourceCard(CardType::income_amount, CardShape::square3),
        resourceCard(CardType::income_amount, CardShape::square4),
        resourceCard(CardType::income_amount, CardShape::rectangle),
        resourceCard(CardType::type_amount, CardShape::square2),
    };
    auto page = pageOf(theme);
    static_cast<QWidget *>(page.get())->show();
    ASSERT_NE(page->layoutGrid(), nullptr);
    ASSERT_EQ(page->layoutCells().size(), 5);
    QList<int> spans;
    for (int index = 0; index < page->layoutGrid()->count(); ++index)
        spans.append(page->layoutGrid()->span(index));
    // Columns out of twelve: a half is 6, a third 4, a quarter 3, and the full rectangle takes all
    // 12.
    EXPECT_EQ(spans, (QList<int> {6, 4, 3, 12, 6}));
    // Each cell is as wide as its shape makes it in the row (the page less
    // the grid's margins and the scroll bar's room), cut to whole pixels.
    const double rowWidth = page->width() - 16 - ThemeShareResourcePage::kScrollBarRoom;
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(page->layoutCells().at(index)->width(),
                  int(std::floor(cardWidthOf(theme.layout->at(index).shape, rowWidth))));
    const QRect first = page->layoutCells().at(0)->geometry();
    const QRect second = page->layoutCells().at(1)->geometry();
    // 6 + 4 = 10 columns fit into the twelve, so the second card stays beside the first.
    EXPECT_EQ(first.top(), second.top()) << "a half and a third share a row";
    EXPECT_LT(first.right(), second.left());

    // Replacing: the sheet is asked for the card's shape, the card takes the
    // new type and parameters and keeps its shape; nothing is stored.
    const QString before
        = text(QStringLiteral("SELECT IFNULL(extend1, '-') FROM bill_book WHERE bid = 1")).value_or(QString());
    // Holds what the page asked the sheet for; empty if the sheet was not opened.
    std::optional<CardShape> asked;
    // Answers with a full rectangle on purpose, although a third was asked for, so that keeping
    // the old shape can be seen.
    page->cardTypeSheet = [&](QWidget *, qint64, bool, CardShape shape,
                              HomeCardBean::Params) -> QCoro::Task<std::optional<HomeCardBean>> {
        asked = shape;
        co_return resourceCard(CardType::cash, CardShape::rectangle, {{ParamKeys::cash, QStringLiteral("1")}});
    };
    awaitTask(page->onCardExchange(1));
    EXPECT_EQ(asked, CardShape::square3);
    // The new card stands at the same position 1, in the controller's working list.
    const HomeCardBean replaced = page->controller().layoutCards.get().at(1);
    EXPECT_EQ(replaced.type, CardType::cash);
    EXPECT_EQ(replaced.shape, CardShape::square3);
    EXPECT_EQ(replaced.param(ParamKeys::cash), QStringLiteral("1"));
    EXPECT_EQ(page->layoutCells().size(), 5) << "the grid was built again";
    // The book's row is the same as before: an exchange changes the list on the page, and the book
    // is written when the layout is applied. IFNULL keeps a NULL column apart from an empty text.
    EXPECT_EQ(text(QStringLiteral("SELECT IFNULL(extend1, '-') FROM bill_book WHERE bid = 1")).value_or(QString()),
              before);
}

TEST_F(ThemeShareResourcePageTest, ConfiguringStartsBudgetCardsAtTheTargetBooksBudget)
{
    // The sBid marks this book as shared; it is used in the last part.
    const qint64 shared = addBook(QStringLiteral("合租"), QStringLiteral("s-1"));
    // A theme holds its parameters as text, while the cards' own code works with typed ones such
    // as TimeParam.
    const HomeCardBean::Params month {{ParamKeys::date, QStringLiteral("TimeEnum.month")}};
    // Seeds the month's budget of book 1 through the card itself, so that it is stored the way the
    // app would store it.
    awaitTask(instanceOf(CardType::budget, 1, std::nullopt)
                  ->setParams({{ParamKeys::date, std::make_shared<const TimeParam>(TimeEnum::month)},
                               {ParamKeys::amount, std::make_shared<const AmountParam>(3000)}}));
    const BillTypeBean payout = BillTypeManager::instance().usefulTypesOfIncome(2).first();
    const QString tid = QString::number(*payout.tid);
    // A second budget with another amount, 450, so that the two cannot be taken for each other.
    awaitTask(instanceOf(CardType::type_budget, 1, std::nullopt)
                  ->setParams({{ParamKeys::date, std::make_shared<const TimeParam>(TimeEnum::month)},
                               {ParamKeys::billTypeOnlyPayout, std::make_shared<const BillTypeParam>(tid)},
                               {ParamKeys::amount, std::make_shared<const AmountParam>(450)}}));

    // No card of the theme has an amount, so a number offered below must have come from somewhere
    // else. The last card is there for its toast.
    ThemeShareBean theme;
    theme.layout = QList<HomeCardBean> {
        resourceCard(CardType::budget, CardShape::rectangle, month),
        resourceCard(CardType::type_budget, CardShape::square3,
                     {{ParamKeys::date, QStringLiteral("TimeEnum.month")}, {ParamKeys::billTypeOnlyPayout, tid}}),
        resourceCard(CardType::book, CardShape::rectangle),
    };
    auto page = pageOf(theme);
    // -1 stands for "no amount among the parameters", which no seeded budget can be.
    double offered = -1;
    double answer = 800;
    int opened = 0;
    // Takes the place of the configuration window: it notes the amount it was given and confirms
    // with `answer` instead. The variables are captured by reference, so the test changes the
    // answer between calls.
    HomeCardConfig::override()
        = [&](QWidget *, const BaseCard &, CardShape, ParamList params) -> QCoro::Task<std::optional<ParamList>> {
        ++opened;
        auto amount = std::dynamic_pointer_cast<const AmountParam>(paramOf(params, ParamKeys::amount));
        offered = amount ? amount->value() : -1;
        // Changes the lambda's own copy of the list; the page learns of the new amount from the
        // returned one.
        HomeCardConfig::putParam(params, ParamKeys::amount, std::make_shared<const AmountParam>(answer));
        co_return params;
    };

    awaitTask(page->onCardConfig(0));
    EXPECT_EQ(offered, 3000) << "the book budget of the month";
    // The confirmed 800 is back in the card as text, as a theme keeps it.
    EXPECT_EQ(page->controller().layoutCards.get().at(0).param(ParamKeys::amount), QStringLiteral("800"));
    awaitTask(page->onCardConfig(1));
    // The category is part of the key: with the same book and month, this card gets 450 and not
    // 3000.
    EXPECT_EQ(offered, 450) << "the category budget of the card's category";

    // A refused check changes nothing and says why.
    answer = -5;
    // A copy, so it can be compared with the card as a whole after the refusal.
    const HomeCardBean kept = page->controller().layoutCards.get().at(1);
    awaitTask(page->onCardConfig(1));
    EXPECT_EQ(page->controller().layoutCards.get().at(1), kept);
    EXPECT_TRUE(toasts.messages.contains(translate(QStringLiteral("预算金额不正确"))));

    // The retired book card only says so.
    opened = 0;
    awaitTask(page->onCardConfig(2));
    // The configuration is not opened for this card at all.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(toasts.messages.last(), translate(QStringLiteral("该组件已弃用，可重新添加新的账本封面组件")));

    // On a shared book the book budget is not read (its budget lives on the
    // server); the category budget still is.
    sql().execute(QStringLiteral("UPDATE budget SET bid = ? WHERE bid = 1"), {shared});
    ThemeShareBean fresh;
    fresh.layout = QList<HomeCardBean> {
        resourceCard(CardType::budget, CardShape::rectangle, month),
        resourceCard(CardType::type_budget, CardShape::square3,
                     {{ParamKeys::date, QStringLiteral("TimeEnum.month")}, {ParamKeys::billTypeOnlyPayout, tid}}),
    };
    // A new page with new cards that have no amounts, so the 800 confirmed earlier cannot come
    // from the theme.
    auto onShared = pageOf(fresh);
    // Set in the controller directly; the page itself would start with the current book, 1.
    onShared->controller().bookId.set(shared);
    // Another number than 800, so that the answer for the first card cannot be mistaken for the
    // budget looked for in the second.
    answer = 100;
    awaitTask(onShared->onCardConfig(1));
    // Both cards were last confirmed with 800, so that is the number to look for: the category
    // card must offer it and the book's card must not.
    EXPECT_EQ(offered, 800);
    awaitTask(onShared->onCardConfig(0));
    EXPECT_NE(offered, 800) << "the moved book budget was offered";
}

TEST_F(ThemeShareResourcePageTest, TheOpenerShowsThePageInADialog)
{
    // Fills the opener that the test then calls as the market would.
    installThemeShareResourcePages();
    ASSERT_TRUE(themeSharePages().resource);
    QWidget window;
    window.resize(700, 800);
    window.show();
    ThemeShareBean theme;
    theme.settings = Json {{"bill.calc", false}};
    // The task runs until the dialog is closed. It refers to the window, so it has to be finished
    // before the window goes out of scope.
    QCoro::Task<> opening = themeSharePages().resource(&window, theme);
    ThemeShareResourcePage *page = nullptr;
    // Looks the page up and keeps it in one step, as it may appear only after some events.
    ASSERT_TRUE(processEventsUntil([&] { return (page = window.findChild<ThemeShareResourcePage *>()) != nullptr; }));
    // The target is the current book, set in SetUp.
    EXPECT_EQ(page->controller().bookId.get(), 1);
    QTest::keyClick(page, Qt::Key_Escape);
    awaitTask(std::move(opening));
    // The page may outlive the task by a few events, so its end is waited for; otherwise the next
    // search could find the old one.
    EXPECT_TRUE(processEventsUntil([&] { return window.findChild<ThemeShareResourcePage *>() == nullptr; }));

    // "回首页" leaves every dialog of the window, the one below included.
    QCoro::Task<std::optional<QVariant>> below = showZyDialog(&window, new QWidget);
    QCoro::Task<> again = themeSharePages().resource(&window, theme);
    ASSERT_TRUE(processEventsUntil([&] { return (page = window.findChild<ThemeShareResourcePage *>()) != nullptr; }));
    // Both routes are open before the way home is taken.
    ASSERT_EQ(ZyDialogHost::of(&window, false)->routes().size(), 2);
    page->backHome();
    awaitTask(std::move(again));
    // Awaiting the lower dialog too shows that it was really closed; Escape on the page would have
    // left it open.
    awaitTask(std::move(below));
    EXPECT_TRUE(ZyDialogHost::of(&window, false)->routes().isEmpty());
}

TEST_F(ThemeShareResourcePageTest, ABackgroundTakesOnlyThePicturePickedNow)
{
    // Declared first and so destroyed last: the files stay there for as long as the page and the
    // window.
    const QTemporaryDir folder;
    // The theme names a file of this device: it is neither read nor moved.
    const QString named = folder.filePath(QStringLiteral("named.png"));
    // Both files hold the same picture and differ by name, so it is the path that tells them
    // apart.
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x80, 0xC0));
    ASSERT_TRUE(image.save(named));
    const QString picked = folder.filePath(QStringLiteral("pick.png"));
    ASSERT_TRUE(image.save(picked));

    ThemeShareBean theme;
    // The card begins with a path that came with the theme and not from the user.
    theme.layout = QList<HomeCardBean> {
        resourceCard(CardType::background, CardShape::rectangle2, {{ParamKeys::background, named}})};
    // Declared before the page, so the page goes first. With a parent and a unique_ptr it has two
    // owners, and deleting it first takes it off the window's list.
    DialogTestWindow window(QSize(900, 900));
    auto page = pageOf(theme);
    page->setParent(window.get());
    static_cast<QWidget *>(page.get())->show();
    drainEvents();
    // Reads the controller's list at each call, since every choice puts a changed card there.
    const auto background
        = [&] { return page->controller().layoutCards.get().first().param(ParamKeys::background).value_or(QString()); };

    // An online picture stays its address.
    pickerImageHooks().favorites = [](QWidget *, int) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("https://img.example.com/bg.png");
    };
    // Not awaited yet: it waits for a choice in the sheet, which the next lines make.
    QCoro::Task<> online = page->onCardConfig(0);
    ASSERT_TRUE(window.settledView<PickActions>());
    window.settledView<PickActions>()->choose(ImagePickerType::Favorite);
    awaitTask(std::move(online));
    pickerImageHooks().favorites = {};
    // The address goes into the card unchanged, without a crop and without a copy in the picture
    // store.
    EXPECT_EQ(background(), QStringLiteral("https://img.example.com/bg.png"));
    // The first sheet must be gone before the second opens, or it could be taken for the new one.
    window.waitUntilClear();

    // A picture of the album goes into the picture store, cropped to the
    // square-free shape of the card; the theme's own file stays where it is.
    PlatformRegistry::instance().registerPlugin(std::make_shared<OnePictureLibrary>(picked));
    // The same card again, this time with the library giving the file `picked`.
    QCoro::Task<> album = page->onCardConfig(0);
    ASSERT_TRUE(window.settledView<PickActions>());
    window.settledView<PickActions>()->choose(ImagePickerType::Album);
    DesktopImageCropDialog *crop = nullptr;
    // Loading the picture takes events, so the crop dialog is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return (crop = window.settledView<DesktopImageCropDialog>()) != nullptr; }));
    // Confirms the frame as the dialog proposes it.
    crop->confirmCrop();
    awaitTask(std::move(album));
    const QString stored = background();
    // The card holds a reference of the picture store, marked by "file:", and not the path that
    // was picked.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("file:"))) << stored.toStdString();
    // Replacing a background does not remove the file that the theme named before.
    EXPECT_TRUE(QFile::exists(named));
    window.waitUntilClear();
    // Lets the page go while the window and the folder are still there.
    page.reset();
}
