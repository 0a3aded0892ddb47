// Composing a theme: the settings it carries as lines, the type chooser, the
// resource edit page's choices, the theme frame's rules, and the create
// page's captures uploaded to the fake image store and published on the fake
// market, with the shared previews' amounts masked.
#include "common/errors.h"
#include "features/functions/theme_share/theme_share_create_page.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/functions/theme_share/theme_share_resource_edit_page.h"
#include "features/functions/theme_share/theme_share_settings.h"
#include "features/functions/theme_share/theme_share_type_choose_sheet.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/profile/bill_setting.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "features/home/cards/card_views.h"
#include "support/await_task.h"
#include "support/drawn_text_recorder.h"
#include "support/fake_image_store.h"
#include "support/fake_theme_market.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "widgets/capture_widget.h"
#include "widgets/carousel_view.h"
#include "widgets/masked_amount.h"
#include "widgets/text_controller.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Kind = ThemeShareSettingValue::Kind;

// The sign-in, the image store and the market all use this id, so uploads and published themes
// belong to one user.
constexpr qint64 kCreatingAuthor = 42;
// The expected sizes are worked out from this width: the covers column, for one, is 360 - 32 = 328
// wide.
constexpr int kWindowWidth = 360;

// Builds the create flow on the real managers and a test database, with only the server side
// faked. The data center, the managers and the profile are shared by the process, so SetUp puts
// each into a known state and TearDown detaches what points into the fixture.
class ThemeShareCreateTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base opens the database that every manager below reads, so it has to run first.
        ManagerDatabaseTest::SetUp();
        // The home preview draws real cards, so the card types and the views that draw them are
        // registered before a page is built.
        HomeRegistryInit::initialize();
        registerCardViews();
        DataCenter &center = DataCenter::instance();
        // Binds the book manager to the data center's current book and profile, the same objects
        // the tests change.
        books.setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        awaitTask(KVManager::instance().init());
        awaitTask(books.init());
        // The rows are replaced before BillTypeManager loads them, so the tests can count on
        // exactly four types: the expense type 1001 with its children 1002 and 1004, and the
        // income type 1003.
        sql().execute(QStringLiteral("DELETE FROM bill_type"));
        sql().execute(
            QStringLiteral("INSERT INTO bill_type (tid, name, income, fatherTid, icon, extend1) VALUES "
                           "(1001, '餐饮', 2, NULL, 'ic_food', NULL), (1002, '早餐', 2, 1001, NULL, '1'), "
                           "(1004, '午餐', 2, 1001, NULL, NULL), (1003, '工资', 1, NULL, 'ic_salary', NULL)"));
        awaitTask(BillTypeManager::instance().init());
        drainEvents();
        // Starts each test from a fresh profile, as the data center keeps the last one. With these
        // two switches on the theme carries no setting and has no calendar preview, which the
        // tests of an empty settings card and of a save with two pictures rely on.
        ProfileBean profile = ProfileBean::fresh();
        profile.bill_setting.recentUse = true;
        profile.bill_setting.lunar = true;
        center.profile().set(profile);
        // The store builds the addresses of its objects from this base, and publishedPictures
        // finds an uploaded picture again by that address.
        images.addressBase = QStringLiteral("https://img.example.com");
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(kCreatingAuthor);
        market.setUser(kCreatingAuthor);
        setToastPresenter(&toasts);
    }
    // Detaches the toasts and the bindings before the fixture's members go, releases the network
    // while the fake server still runs, and leaves the database to the base class at the very end.
    void TearDown() override
    {
        setToastPresenter(nullptr);
        signInForTest(0);
        books.setAppBindings({});
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // Changes a copy and sets it as a whole, so observers of the profile see one complete change
    // and settings the caller does not touch stay as they were.
    static void setProfile(const std::function<void(ProfileBean &)> &change)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        change(profile);
        DataCenter::instance().profile().set(profile);
    }

    // Book 1 with cards of the month's income and expense, its budget and
    // a bill list, and one bill of an amount no other text carries.
    void seedBook()
    {
        // The home page takes its cards from the book's extend1, a JSON list with the type, shape
        // and parameters of each card. The book replaces the whole list, so it is the only one
        // there.
        BillBookBean book = books.bookOf(1);
        book.extend1 = QStringLiteral(R"([{"type":"CardType.income_amount","shape":"CardShape.rectangle2",)"
                                      R"("params":{"param_date_key":"TimeEnum.month"}},)"
                                      R"({"type":"CardType.budget","shape":"CardShape.rectangle",)"
                                      R"("params":{"param_date_key":"TimeEnum.month"}},)"
                                      R"({"type":"CardType.bills","shape":"CardShape.list",)"
                                      R"("params":{"param_date_key":"TimeEnum.all"}}])");
        books.setBookListForTest({book});
        BillBean bill;
        bill.bid = 1;
        bill.tid = 1001;
        bill.income = BillKind::expense;
        bill.amount = 8765.43;
        // Lies in the month of the fixed clock below, so the cards of the month count the bill as
        // well.
        bill.billTime = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
        BillController::instance().createOrUpdateBill(bill, false);
        drainEvents();
    }

    // The page in a window of the previews' width, shown off screen.
    struct Shown
    {
        // Owns the page as its parent, so the plain page pointer is good only as long as this
        // window lives.
        std::unique_ptr<QWidget> window;
        ThemeShareCreatePage *page = nullptr;
    };
    // The page keeps working with the controller it is given, so callers declare the controller
    // before the Shown and it is destroyed after the page.
    static Shown showCreatePage(ThemeShareEditController *controller)
    {
        Shown shown;
        shown.window = std::make_unique<QWidget>();
        shown.window->resize(kWindowWidth, 700);
        shown.page = new ThemeShareCreatePage(controller, shown.window.get());
        shown.page->resize(shown.window->size());
        shown.window->show();
        drainEvents();
        return shown;
    }

    // Looks for a part of a text, because an amount may be drawn together with a sign or other
    // characters.
    static bool anyContains(const QStringList &texts, const QString &part)
    {
        return std::any_of(texts.cbegin(), texts.cend(), [&part](const QString &text) { return text.contains(part); });
    }

    // The pictures the market got, in the order of its "preview_images".
    QList<QImage> publishedPictures(QList<QByteArray> *raw = nullptr) const
    {
        QList<QImage> pictures;
        // Needs at least one created theme, so callers check the number of bodies or await a
        // successful share first.
        const Json body = market.createdBodies().last();
        // The addresses arrive as one comma separated string. A missing field gives an empty list,
        // and the caller's check of the size then fails.
        const QStringList addresses
            = QString::fromStdString(body.value("preview_images", std::string())).split(u',', Qt::SkipEmptyParts);
        for (const QString &address : addresses) {
            // The store is keyed by object name, so the address is rebuilt from each key and
            // compared. An address that matches no object adds no picture, which also shows up in
            // the size.
            for (auto it = images.objects().cbegin(); it != images.objects().cend(); ++it) {
                if (images.objectUrl(it.key()) != address)
                    continue;
                QBuffer buffer;
                buffer.setData(it.value().bytes);
                // The reader opens the buffer by itself, and with no format given it finds the
                // format from the bytes, not from the name of the object.
                QImageReader reader(&buffer);
                EXPECT_EQ(reader.format(), QByteArray("jpeg")) << address.toStdString();
                pictures.append(reader.read());
                if (raw)
                    raw->append(it.value().bytes);
            }
        }
        return pictures;
    }

    // Fixes today, so that the month's cards and the calendar give the same result on every run.
    const ScopedFixedClock clock {QDateTime(QDate(2026, 3, 15), QTime(12, 0))};
    BookManager &books = BookManager::instance();
    // Comes before the image store and the market because both are built on it; members are
    // destroyed in reverse order, so the server goes last of the three.
    FakeServer server;
    FakeImageStore images {server, kCreatingAuthor};
    FakeThemeMarket market {server};
    RecordingToasts toasts;
};

} // namespace

TEST_F(ThemeShareCreateTest, SettingLinesReadEachKeyByItsOwnRule)
{
    // The settings as a theme carries them, flat under dotted keys. Colours are written as 64-bit
    // numbers, since an opaque ARGB value does not fit a signed 32-bit int.
    const Json settings = {{"bill.billStyle", 3},
                           {"bill.calendarStartDay", 1},
                           {"bill.showHotmap", 2},
                           {"app.themeMode", "dark"},
                           {"iconStyle", "flat"},
                           {"app.appBarColor", true},
                           {"bill.dialpad", 0},
                           {"bill.typeChooseStyle", 5},
                           {"app.pages", Json::array({"home", "nowhere", "cash"})},
                           {"app.appBarBrightness", "Brightness.light"},
                           {"app.fontScale", 1.2},
                           {"app.tintColor", 4294198070LL},
                           {"cashCover", "https://img.example.com/c.png"},
                           {"cashColor", 4278190080LL},
                           {"bill.amountGroupStyle", 2}};
    const struct
    {
        // Each row pairs a key with the line expected for it. A bill.typeChooseStyle of 5 reads
        // entry 5 % 3 = 2 of the table, the third style. The unknown page "nowhere" is left out of
        // the names, and a key with an empty value, such as cashColor, gives a default line even
        // though the settings hold it.
        const char *key;
        ThemeShareSettingValue value;
    } cases[] = {
        {"bill.billStyle", {Kind::text, QStringLiteral("备注优先")}},
        {"bill.calendarStartDay", {Kind::text, QStringLiteral("一")}},
        {"bill.showHotmap", {Kind::text, QStringLiteral("支出")}},
        {"app.themeMode", {Kind::text, translate(themeModeName(ThemeMode::dark))}},
        {"iconStyle", {Kind::text, translate(iconStyleTitle(IconStyle::flat))}},
        {"bill.dialpad", {Kind::text, QStringLiteral("789456123")}},
        // Past the three styles the table is read round, not overrun.
        {"bill.typeChooseStyle", {Kind::text, QStringLiteral("瀑布流")}},
        {"app.pages",
         {Kind::text, translate(appPageName(AppPage::home)) + u',' + translate(appPageName(AppPage::cash))}},
        {"app.appBarBrightness", {Kind::text, QStringLiteral("白色")}},
        {"app.fontScale", {Kind::text, QStringLiteral("1.2倍")}},
        {"bill.amountGroupStyle", {Kind::text, translate(amountGroupStyleTitle(AmountGroupStyle::tenThousand))}},
        {"app.appBarColor", {Kind::toggle, {}, true}},
        // Absent: on for these, off for those written only when true.
        {"app.floatAdd", {Kind::toggle, {}, true}},
        {"bill.newline", {Kind::toggle, {}, false}},
        {"app.tintColor", {Kind::color, {}, false, QColor::fromRgba(4294198070u)}},
        {"app.payoutColor", {Kind::color, {}, false, QColor::fromRgba(0)}},
        {"cashCover", {Kind::check, {}, true}},
        {"cashColor", {}},
        {"bill.menuButtonHeight", {}},
    };
    for (const auto &c : cases) {
        const ThemeShareSettingValue value = ThemeShareSettings::valueOf(QString::fromLatin1(c.key), settings);
        // Compared as int so that a failure prints a number for the enum.
        EXPECT_EQ(int(value.kind), int(c.value.kind)) << c.key;
        EXPECT_EQ(value.text, c.value.text) << c.key;
        EXPECT_EQ(value.on, c.value.on) << c.key;
        if (c.value.kind == Kind::color)
            EXPECT_EQ(value.color.rgba(), c.value.color.rgba()) << c.key;
    }
}

TEST_F(ThemeShareCreateTest, TheEditPageStartsFromTheBooksTypesWhenSavingAndFollowsTheBook)
{
    // A copy of book 1 under another id that lists only two of the four types, so a change of book
    // can be told from the selection alone.
    BillBookBean second = books.bookOf(1);
    second.bid = 2;
    second.name = QStringLiteral("旅行");
    second.types = QStringLiteral("1001,1003");
    books.setBookListForTest({books.bookOf(1), second});

    // The flag chooses between sharing (true) and saving (false). Sharing starts with no types
    // chosen, while saving starts with all of the book's types.
    ThemeShareResourceEditPage share(true);
    EXPECT_EQ(share.titleText(), QStringLiteral("分享主题"));
    EXPECT_EQ(share.typeSummary(), QStringLiteral("未设置"));

    ThemeShareResourceEditPage save(false);
    EXPECT_EQ(save.titleText(), QStringLiteral("保存主题"));
    const QSet<qint64> all {1001, 1002, 1004, 1003};
    EXPECT_EQ(save.controller()->selectedTypeIds.get(), all);
    EXPECT_EQ(save.typeSummary(), QStringLiteral("已选 (4)"));

    // The same book again keeps a narrowed choice; another book reselects all of its own.
    save.controller()->selectedTypeIds.set({1001});
    save.chooseBook(1);
    EXPECT_EQ(save.controller()->selectedTypeIds.get(), QSet<qint64>({1001}));
    save.chooseBook(2);
    EXPECT_EQ(save.controller()->bookId.get(), 2);
    EXPECT_EQ(save.controller()->selectedTypeIds.get(), QSet<qint64>({1001, 1003}));
    // When sharing, a change of book does not fill in the types: the choice stays empty until the
    // user makes one.
    share.chooseBook(2);
    EXPECT_TRUE(share.controller()->selectedTypeIds.get().isEmpty());

    // The sheet's answer replaces the choice; a dismissed sheet changes nothing.
    std::optional<QSet<qint64>> answer = QSet<qint64>({1002});
    // Stands in for the sheet. It captures the answer by reference, so resetting the optional
    // below changes what the next call returns, and an empty optional is a dismissed sheet. The
    // page keeps the closure, which has to outlive the coroutine started from it.
    save.typeChooser
        = [&answer](QWidget *, qint64, QSet<qint64>) -> QCoro::Task<std::optional<QSet<qint64>>> { co_return answer; };
    awaitTask(save.chooseTypes());
    EXPECT_EQ(save.controller()->selectedTypeIds.get(), QSet<qint64>({1002}));
    answer.reset();
    awaitTask(save.chooseTypes());
    EXPECT_EQ(save.controller()->selectedTypeIds.get(), QSet<qint64>({1002}));
}

TEST_F(ThemeShareCreateTest, TheSettingsCardCountsEveryKeyAndHidesWithNothingCarried)
{
    {
        // Scoped, so this page is gone before the profile changes; the page built afterwards reads
        // the new settings from the start.
        ThemeShareResourceEditPage page(true);
        EXPECT_TRUE(page.settingsSummary().isEmpty());
        EXPECT_TRUE(page.settingsCard()->isHidden());
    }
    // Gives the theme two settings, one from each part of the profile, where there were none
    // before.
    setProfile([](ProfileBean &profile) {
        profile.ext_setting.setCashColor(QColor(Qt::red));
        profile.bill_setting.billStyle = 3;
    });
    ThemeShareResourceEditPage page(true);
    EXPECT_EQ(page.settingsSummary(), QStringLiteral("(包含2项配置)"));
    EXPECT_FALSE(page.settingsCard()->isHidden());
    // "cashColor" counts but has no line.
    ASSERT_EQ(page.settingsView()->lines().size(), 1);
    EXPECT_EQ(page.settingsView()->lines().first().value.text, QStringLiteral("备注优先"));
}

TEST_F(ThemeShareCreateTest, TheTypeSheetWorksOnItsOwnCopy)
{
    const QSet<qint64> caller;
    // An empty choice opens with all of the book's types ticked, four here, on the expense kind.
    ThemeShareTypeChooseSheet sheet(1, caller);
    EXPECT_EQ(sheet.kind(), 2);
    EXPECT_EQ(sheet.selected().size(), 4);
    EXPECT_EQ(sheet.countText(), QStringLiteral("已选 (4)"));

    // Both children are chosen but not their parent, the case in which a family looks complete
    // without being so.
    ThemeShareTypeChooseSheet narrowed(1, {1002, 1004});
    const BillTypeBean food = narrowed.parents().first();
    ASSERT_EQ(food.tid, 1001);
    EXPECT_EQ(narrowed.childrenOf(food).size(), 2);
    // Every child but not the parent: the circle is empty, and its tap adds the parent.
    EXPECT_FALSE(narrowed.isWhollySelected(food));
    // From {1002, 1004} the first tap adds 1001 and makes the family whole; the second tap finds
    // it whole and removes all three.
    narrowed.toggleFamily(food);
    EXPECT_EQ(narrowed.selected(), QSet<qint64>({1001, 1002, 1004}));
    narrowed.toggleFamily(food);
    EXPECT_TRUE(narrowed.selected().isEmpty());
    // A tap on a single type leaves its parent alone: 1002 is chosen without 1001.
    narrowed.toggle(1002);
    EXPECT_EQ(narrowed.selected(), QSet<qint64>({1002}));

    // A book without expense types opens on income.
    BillBookBean incomeOnly = books.bookOf(1);
    incomeOnly.types = QStringLiteral("1003");
    books.setBookListForTest({incomeOnly});
    ThemeShareTypeChooseSheet incomes(1, {});
    EXPECT_EQ(incomes.kind(), 1);
    EXPECT_TRUE(incomes.emptyTitle().isEmpty());
    // Switching to a kind with nothing in it shows the empty title; the choice of kind is not
    // turned back to income.
    incomes.setKind(2);
    EXPECT_EQ(incomes.emptyTitle(), QStringLiteral("没有可选的支出分类"));
}

TEST_F(ThemeShareCreateTest, TheFrameShowsTheAddButtonByTheNavigation)
{
    const QList<AppPage> three {AppPage::home, AppPage::cash, AppPage::mine};
    const QList<AppPage> four = AppSetting::defaultPages();
    const QList<AppPage> six {AppPage::home,     AppPage::cash,   AppPage::mine,
                              AppPage::calendar, AppPage::saving, AppPage::budget};
    // Without floatAdd the default pages show no add button, but three pages do. With floatAdd it
    // is shown for both lists of pages, and is docked with the default pages but not with six.
    const struct
    {
        bool floatAdd;
        QList<AppPage> pages;
        bool shown;
        bool docked;
    } cases[] = {
        {false, four, false, false},
        {false, three, true, false},
        {true, four, true, true},
        {true, six, true, false},
    };
    for (const auto &c : cases) {
        AppSetting app;
        app.floatAdd = c.floatAdd;
        app.pages = c.pages;
        const ThemeShareFrameStyle style = ThemeShareFrameStyle::of(app, Json::object(), Qt::white);
        EXPECT_EQ(style.showsAddButton, c.shown) << c.floatAdd << ' ' << c.pages.size();
        EXPECT_EQ(style.docksAddButton, c.docked) << c.floatAdd << ' ' << c.pages.size();
        // Whether the button is a picture follows floatAdd alone, whatever the number of pages.
        EXPECT_EQ(style.addButtonPicture, c.floatAdd);
    }
    // The theme's tint over the profile's; without one the profile's stays.
    AppSetting app;
    // QColor made from a plain QRgb is opaque whatever the alpha given, so the full ARGB value can
    // be compared below.
    app.tintColor = QColor(0xFF112233);
    EXPECT_EQ(ThemeShareFrameStyle::of(app, Json::object(), Qt::white).tint.rgba(), 0xFF112233u);
    EXPECT_EQ(ThemeShareFrameStyle::of(app, Json {{"app.tintColor", 4294198070LL}}, Qt::white).tint.rgba(),
              4294198070u);
    // The icon contrasts with the primary colour in use, or follows the title bar's brightness.
    EXPECT_EQ(ThemeShareFrameStyle::of(app, {}, Qt::white).addIconColor, QColor(Qt::black));
    // From here on the settings pile up on one AppSetting: the bottom bar colour alone gives a
    // black icon with alpha 221, and the light title bar set after it turns the icon white.
    app.bottomBarColor = true;
    EXPECT_EQ(ThemeShareFrameStyle::of(app, {}, Qt::white).addIconColor, QColor(0, 0, 0, 221));
    app.appBarBrightness = Brightness::light;
    app.appBarColor = true;
    const ThemeShareFrameStyle light = ThemeShareFrameStyle::of(app, {}, Qt::white);
    EXPECT_EQ(light.addIconColor, QColor(Qt::white));
    EXPECT_EQ(light.titleBarColor, app.tintColor);
    EXPECT_EQ(light.titleBarForeground, QColor(Qt::white));
}

TEST_F(ThemeShareCreateTest, SharingPublishesHomeCoversAndCalendarAt916)
{
    seedBook();
    // This one setting adds the calendar: with it the page has three slides, without it two.
    setProfile([](ProfileBean &profile) { profile.bill_setting.showHotmap = 1; });
    ThemeShareEditController controller(true);
    ASSERT_TRUE(controller.hasCalendarSetting());
    Shown shown = showCreatePage(&controller);
    ASSERT_EQ(shown.page->slides().size(), 3);
    // The calendar is a navigation page here: it wears the theme frame.
    EXPECT_TRUE(shown.page->calendarFramed());
    ASSERT_NE(shown.page->descriptionField(), nullptr);

    // Each slide draws its page shrunk, not an empty card.
    for (ThemeSharePreviewSlide *slide : shown.page->slides()) {
        const QImage drawn = slide->grab().toImage();
        // Collects the colours of every third pixel in both directions. A blank card would give
        // only a handful, so more than 8 shows that the shrunk page was really drawn.
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); y += 3) {
            for (int x = 0; x < drawn.width(); x += 3)
                colours.insert(drawn.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 8) << shown.page->slides().indexOf(slide);
    }

    awaitTask(shown.page->onShareTap());
    ASSERT_EQ(market.createdBodies().size(), 1);
    const Json body = market.createdBodies().first();
    // An empty description is no title at all.
    EXPECT_FALSE(body.contains("title"));
    // Keeps the stored bytes next to the decoded pictures, so the file format and the difference
    // between two slides can be checked on exactly what was uploaded.
    QList<QByteArray> raw;
    const QList<QImage> pictures = publishedPictures(&raw);
    ASSERT_EQ(pictures.size(), 3);
    // At 9:16 a width of 360 asks for a height of 640. The tolerance below leaves room for
    // rounding to whole pixels.
    const QSize full = ThemeSharePreviewSlide::contentSize(kWindowWidth);
    EXPECT_EQ(pictures[0].size(), full);
    EXPECT_EQ(pictures[2].size(), full);
    EXPECT_NEAR(double(full.width()) / full.height(), 9.0 / 16.0, 0.002);
    // The covers come second: their capture is the inset column, not the whole slide.
    EXPECT_EQ(pictures[1].width(), kWindowWidth - 32);
    // A JPEG starts with the marker bytes FF D8, whatever the object is called.
    for (const QByteArray &bytes : raw)
        EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xD8")) << "not a JPEG";
    // The calendar differs from the home page: the first and last are not the same picture.
    EXPECT_NE(raw[0], raw[2]);
}

TEST_F(ThemeShareCreateTest, ASaveWithoutCalendarSettingsKeepsTwoPicturesAndNoDescription)
{
    seedBook();
    ThemeShareEditController controller(false);
    ASSERT_FALSE(controller.hasCalendarSetting());
    Shown shown = showCreatePage(&controller);
    EXPECT_EQ(shown.page->slides().size(), 2);
    EXPECT_EQ(shown.page->descriptionField(), nullptr);
    awaitTask(shown.page->onShareTap());
    // A save goes to the key-value store as one zipped string of themes. If nothing was written,
    // the fallback leads to an empty list, and the check of the size fails instead of the read.
    const QList<ThemeShareBean> saved = ThemeShareBean::themesFromZipString(
        KVManager::instance().read<QString>(QString::fromLatin1(kMyThemesKey)).value_or(QString()));
    ASSERT_EQ(saved.size(), 1);
    // Two pictures, home and covers, since the profile holds no calendar setting.
    EXPECT_EQ(saved.first().previewImages.value_or(QStringList()).size(), 2);
    EXPECT_FALSE(saved.first().title.has_value());
}

TEST_F(ThemeShareCreateTest, TheSharedHomePreviewDrawsNoAmountOfTheBook)
{
    seedBook();
    // Both kinds of page are open at the same time, which shows that masking belongs to the page
    // and is not a switch for the whole process.
    ThemeShareEditController shared(true);
    ThemeShareEditController local(false);
    Shown sharedPage = showCreatePage(&shared);
    Shown localPage = showCreatePage(&local);
    const QString amount = QStringLiteral("8,765.43");
    QStringList localTexts;
    // The list draws the bill some time after the page is shown. Waiting for the amount in the
    // local page first proves that this book and this recorder can produce it, so its absence in
    // the shared page means something.
    ASSERT_TRUE(processEventsUntil([&] {
        localTexts = DrawnTextRecorder::textsOf(localPage.page->homePage());
        return anyContains(localTexts, amount);
    })) << localTexts.join(u'|').toStdString();
    const QStringList sharedTexts = DrawnTextRecorder::textsOf(sharedPage.page->homePage());
    EXPECT_FALSE(anyContains(sharedTexts, amount)) << sharedTexts.join(u'|').toStdString();
    // Catches the amount drawn without a thousands separator, which the check above would miss.
    EXPECT_FALSE(anyContains(sharedTexts, QStringLiteral("8765"))) << sharedTexts.join(u'|').toStdString();
    // Shows that the shared page did draw its amounts as masks; a page that drew nothing would
    // pass the two checks before this one.
    EXPECT_TRUE(anyContains(sharedTexts, QString::fromUtf16(kMaskedAmountText)));
    EXPECT_TRUE(ZyContextExtensions::amountsMaskedAt(sharedPage.page->homePage()));
    EXPECT_FALSE(ZyContextExtensions::amountsMaskedAt(localPage.page->homePage()));
}

TEST_F(ThemeShareCreateTest, ACaptureThatYieldsNothingStopsWithTheFailureToast)
{
    ThemeShareEditController controller(true);
    Shown shown = showCreatePage(&controller);
    // A boundary that has gone leaves its controller with nothing to capture.
    delete shown.page->homeCapture()->boundary();
    // A pasted text longer than the server keeps is cut at 500 characters.
    shown.page->descriptionController()->setText(QString(600, u'长'));
    EXPECT_EQ(shown.page->descriptionController()->text().size(), ThemeShareCreatePage::kDescriptionMaxLength);
    // Replaces the long text with a short one whose survival after the failure can be checked.
    shown.page->descriptionController()->setText(QStringLiteral("夏天"));
    awaitTask(shown.page->onShareTap());
    EXPECT_TRUE(market.createdBodies().isEmpty());
    // The failed capture stops the share before the first upload, so no picture is left in the
    // store without a theme.
    EXPECT_EQ(images.puts(), 0);
    ASSERT_FALSE(toasts.messages.isEmpty());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("分享主题失败"));
    // The loading indicator has to be closed on the failure path too, or it would stay over the
    // page.
    EXPECT_FALSE(isLoadingShown());
    // The page stays with the description kept, so the user can try again.
    EXPECT_EQ(shown.page->descriptionController()->text(), QStringLiteral("夏天"));
    // The capture itself throws; onShareTap catches that and turns it into the toast, which is why
    // awaiting it above does not throw.
    EXPECT_THROW(awaitTask(shown.page->capture(shown.page->homeCapture())), AppException);
}

TEST_F(ThemeShareCreateTest, TheCoversPreviewBuildsItsDemosAtTheirScalesWithTheThemesCovers)
{
    setProfile(
        [](ProfileBean &profile) { profile.ext_setting.userBg = QStringLiteral("https://img.example.com/u.png"); });
    QHash<QString, double> scales;
    QString userCover;
    // The table of demo builders is one object shared by all create pages, so it is filled in
    // before the page is built and emptied again afterwards for the tests that follow.
    ThemeShareCreatePage::DemoViews &demos = ThemeShareCreatePage::demoViews();
    // Makes a builder that notes the scale under its own name. The name is copied because the
    // builder outlives this call, while scales is a local that outlives the page.
    const auto recording = [&scales](const QString &name) {
        return [&scales, name](const Json &, double scale) -> QWidget * {
            scales.insert(name, scale);
            return nullptr;
        };
    };
    // Reads the cover out of the settings handed to the demo, which shows that the theme's value
    // reaches it. Returning null leaves the place without a view, and the page has to cope with
    // that.
    demos.userCenter = [&](const Json &settings, double scale) -> QWidget * {
        scales.insert(QStringLiteral("user"), scale);
        userCover = QString::fromStdString(settings.value("userCover", std::string()));
        return nullptr;
    };
    demos.cash = recording(QStringLiteral("cash"));
    demos.saving = recording(QStringLiteral("saving"));
    ThemeShareEditController controller(true);
    {
        Shown shown = showCreatePage(&controller);
        EXPECT_EQ(shown.page->slides().size(), 2);
    }
    demos = {};
    // A double, so the divisions below are not whole number ones. With 328 the user demo is scaled
    // by 328 / 360, the cash demo by 328 / 344, and the saving demo by 320 * 15 / 19 / 344, about
    // 0.73.
    const double tile = kWindowWidth - 32;
    EXPECT_DOUBLE_EQ(scales.value(QStringLiteral("user")), tile / kWindowWidth);
    EXPECT_DOUBLE_EQ(scales.value(QStringLiteral("cash")), tile / (kWindowWidth - 16));
    EXPECT_DOUBLE_EQ(scales.value(QStringLiteral("saving")), (tile - 8) * 15 / 19 / (kWindowWidth - 16));
    EXPECT_EQ(userCover, QStringLiteral("https://img.example.com/u.png"));
}

TEST_F(ThemeShareCreateTest, TheChoosersTakeTheKeyboard)
{
    // The empty choice ticks all the types, so the first key press takes 1004 out and the second
    // puts it back.
    ThemeShareTypeChooseSheet sheet(1, {});
    sheet.resize(420, 500);
    // Qualified so that QWidget's plain show runs, whatever show the sheet declares itself.
    sheet.QWidget::show();
    drainEvents();
    QWidget *chip = nullptr;
    // The chip is found by its accessible name, which a screen reader would read out as well, so
    // the name is part of what is tested.
    for (QWidget *target : sheet.tapTargets()) {
        if (target->accessibleName() == QStringLiteral("午餐"))
            chip = target;
    }
    ASSERT_NE(chip, nullptr);
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Space);
    drainEvents();
    EXPECT_FALSE(sheet.selected().contains(1004));
    QTest::keyClick(chip, Qt::Key_Space);
    drainEvents();
    EXPECT_TRUE(sheet.selected().contains(1004));
}

TEST_F(ThemeShareCreateTest, ACalendarOutsideTheNavigationIsPreviewedWithoutTheFrame)
{
    // A calendar setting without a calendar among the pages: the preview still has its third
    // slide, but the page is not framed as one of the navigation.
    setProfile([](ProfileBean &profile) {
        profile.bill_setting.showHotmap = 3;
        profile.app_setting.pages = {AppPage::home, AppPage::cash, AppPage::mine};
    });
    ThemeShareEditController controller(false);
    Shown shown = showCreatePage(&controller);
    ASSERT_EQ(shown.page->slides().size(), 3);
    EXPECT_FALSE(shown.page->calendarFramed());
    ASSERT_NE(shown.page->calendarPage(), nullptr);
    // The calendar page sits straight in its capture boundary.
    EXPECT_EQ(shown.page->calendarPage()->parentWidget(), shown.page->calendarCapture()->boundary());
}

TEST_F(ThemeShareCreateTest, ASaveWithoutAServerEndsWithItsMessageAndLeavesThePageUsable)
{
    seedBook();
    ThemeShareEditController controller(false);
    Shown shown = showCreatePage(&controller);
    // Changed only after the page is built, so the failure comes in the upload and not while the
    // page is set up.
    HttpController::instance().setBaseUrl(QString());
    awaitTask(shown.page->onShareTap());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("上传预览图失败"))) << toasts.messages.join(u'|').toStdString();
    EXPECT_FALSE(isLoadingShown());
    // Together with the check before it: the indicator was shown during the save and is closed at
    // the end.
    EXPECT_GT(toasts.loadingShows, 0);
    // A save whose pictures were not uploaded writes no theme to the store.
    EXPECT_TRUE(KVManager::instance().read<QString>(QString::fromLatin1(kMyThemesKey)).value_or(QString()).isEmpty());
    // A second press runs again: the page is not left busy.
    const int shows = toasts.loadingShows;
    awaitTask(shown.page->onShareTap());
    EXPECT_GT(toasts.loadingShows, shows);
    EXPECT_FALSE(isLoadingShown());
}
