// The personalization page: its menus, the save against the fake server,
// the reset and the font rows.
#include "features/home/more/personalization_more_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "common/toast.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"
#include "core/managers/book_manager.h"
#include "core/managers/font_manager.h"
#include "features/settings/bill_setting_page.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "support/dictionary_builders.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "widgets/dialogs/important_reminder_dialog.h"
#include "widgets/text_controller.h"
#include "widgets/zy_text_button.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

using Json = nlohmann::ordered_json;

TEST(PersonalizationMenus, KeysMatchExactly)
{
    // Keys match by exact spelling: "color" finds its menu while "Color" finds none. A missing key
    // is a valid input too and gives no menu instead of an error.
    const struct
    {
        std::optional<QString> key;
        std::optional<PersonalizationMenu> menu;
    } cases[] = {
        {QStringLiteral("color"), PersonalizationMenu::color},
        {QStringLiteral("font"), PersonalizationMenu::font},
        {QStringLiteral("appearance"), PersonalizationMenu::appearance},
        {QStringLiteral("audio"), PersonalizationMenu::audio},
        {QStringLiteral("language"), PersonalizationMenu::language},
        {QStringLiteral("Color"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(personalizationMenuFromKey(c.key), c.menu) << c.key.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(FontTiles, RowsFollowTheFontsState)
{
    // The rows decide "installed" by looking for the font's file in this folder. One byte is
    // enough for that, although it is no usable font: the onDisk row then shows no install button,
    // while online, which has no file here, does.
    const QString fonts = FontManager::fontsFolder();
    ASSERT_TRUE(QDir().mkpath(fonts));
    QFile installed(fonts + QStringLiteral("/onDisk.ttf"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write("x");
    installed.close();

    FontBean downloading(QStringLiteral("下载中"), QStringLiteral("zcool"), QStringLiteral("https://a/b.ttf"));
    downloading.downloading = true;
    // 0.376 is chosen to tell cutting from rounding: the row must read 37%, where rounding would
    // give 38%.
    downloading.progress = 0.376;
    const FontBean onDisk(QStringLiteral("已装"), QStringLiteral("onDisk"), QStringLiteral("https://a/c.ttf"));
    const FontBean online(QStringLiteral("在线"), QStringLiteral("online"), QStringLiteral("https://a/d.ttf"));
    const FontBean custom = FontBean::custom(QStringLiteral("x1"));
    const FontBean placeholder = FontBean::custom(QString());
    using Kind = FontTileTrailing::Kind;
    // Each row gives a font and the selected name, then the expected mark, its text and whether
    // the row itself can be tapped. The two rows that expect text, progress and install, are the
    // ones that can't be tapped. The custom row is ticked for custom_zz although its own font was
    // made from x1, so it stands for custom fonts as a group and isn't compared by name.
    const struct
    {
        const char *name;
        FontBean font;
        QString selected;
        Kind kind;
        QString text;
        bool tappable;
    } cases[] = {
        {"default chosen", FontBean::def(), QString(), Kind::tick, {}, true},
        {"default", FontBean::def(), QStringLiteral("onDisk"), Kind::none, {}, true},
        {"custom chosen as any custom name", custom, QStringLiteral("custom_zz"), Kind::tick, {}, true},
        {"custom", custom, QString(), Kind::none, {}, true},
        {"downloading", downloading, QString(), Kind::progress, QStringLiteral("安装中 37%"), false},
        {"installed", onDisk, QString(), Kind::none, {}, true},
        {"installed and chosen", onDisk, QStringLiteral("onDisk"), Kind::tick, {}, true},
        {"downloadable", online, QString(), Kind::install, QStringLiteral("安装"), false},
    };
    for (const auto &c : cases) {
        const FontTileTrailing trailing = FontTiles::trailing(c.font, c.selected);
        EXPECT_EQ(trailing.kind, c.kind) << c.name;
        EXPECT_EQ(trailing.text, c.text) << c.name;
        EXPECT_EQ(FontTiles::isTappable(c.font, c.selected), c.tappable) << c.name;
    }
    EXPECT_TRUE(FontTiles::showsArrow(placeholder)) << "the placeholder asks for a file";
    EXPECT_TRUE(FontTiles::showsArrow(custom)) << "a picked custom font whose file is gone asks again";
    EXPECT_FALSE(FontTiles::showsArrow(online));
}

class PersonalizationPageTest : public ManagerDatabaseTest
{
protected:
    // The base class is set up first. Toasts go to the recorder and requests to the fake server
    // before the sign-in, and a good answer for the profile is in place before a test body runs,
    // so a test that wants a failure has to ask for it.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The sender joins ProfileSync to the real request code, so a save travels over HTTP to
        // the fake server. The body is taken by value because the coroutine can suspend at
        // co_await, and a reference to the caller's object might not outlive that. The lambda
        // captures nothing, so the coroutine doesn't depend on the closure staying alive.
        DataCenter::instance().profileSync().setProfileSender([](Json body) -> QCoro::Task<std::pair<bool, QString>> {
            const ResponseBean answer = co_await Apis::setProfile(std::move(body));
            co_return std::pair<bool, QString> {answer.isOk(), answer.msg};
        });
        signInForTest(7);
        answerProfile(true);
    }
    // The page goes first, while the services it uses are still set up. The sender, the tint
    // override and the toast presenter live in shared objects, and the presenter points at a
    // member of this fixture, so they are undone here. The network is released before the base
    // class tears down, and EXPECT lets the remaining steps run if that fails.
    void TearDown() override
    {
        page.reset();
        signInForTest(0);
        DataCenter::instance().profileSync().setProfileSender({});
        AppTheme::instance().clearTintColorOverride();
        setToastPresenter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // A later call takes the place of the earlier answer for the same path. That lets one test go
    // from a refused save to an accepted one on the same page.
    void answerProfile(bool ok)
    {
        if (ok)
            server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/profile"), QStringLiteral("ok"));
        else
            server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/profile"), QStringLiteral("error"),
                                 nullptr, QStringLiteral("服务器忙"));
    }

    // Opening again replaces the page, and the new one is built before the old one is destroyed. A
    // key that names a menu decides what is shown; with no key, or an unknown one, the host's menu
    // observable does.
    PersonalizationMorePage &open(std::optional<QString> key = std::nullopt)
    {
        page = std::make_unique<PersonalizationMorePage>(key, menu, [] {});
        return *page;
    }

    // Parses the bodies sent to the profile path so that tests can count the requests and look
    // into them. A body that isn't JSON makes the parser throw, which fails the test.
    QList<Json> profileRequests() const
    {
        QList<Json> bodies;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/users/profile")))
            bodies.append(Json::parse(request.body.toStdString()));
        return bodies;
    }

    // Reads the column itself instead of a bean, so a test sees what was written to the database.
    // A missing row and -1 both come back as no colour. Other values keep their low 32 bits:
    // 4278190250 is 0xFF0000AA, an opaque blue, and the cast gives the same colour if the column
    // holds it as a negative number.
    static std::optional<QColor> storedColorOf(qint64 bid)
    {
        const QList<qint64> stored = integers(QStringLiteral("SELECT foreColor FROM bill_book WHERE bid = ?"), {bid});
        if (stored.isEmpty() || stored.first() == -1)
            return std::nullopt;
        return QColor::fromRgba(QRgb(quint32(stored.first())));
    }

    DialogTestWindow window;
    FakeServer server;
    RecordingToasts toasts;
    Observable<PersonalizationMenu> menu {PersonalizationMenu::color};
    std::unique_ptr<PersonalizationMorePage> page;
};

TEST_F(PersonalizationPageTest, AnInitialKeyChoosesTheMenuOthersKeepTheHosts)
{
    open(QStringLiteral("audio"));
    EXPECT_EQ(page->shownMenu(), PersonalizationMenu::audio);
    // The host moves to font before the second page opens. If "Color" were matched without regard
    // to case, the page would show color, so font proves that the key was ignored.
    menu.set(PersonalizationMenu::font);
    open(QStringLiteral("Color"));
    EXPECT_EQ(page->shownMenu(), PersonalizationMenu::font);
    page.reset();
    EXPECT_FALSE(AppTheme::instance().previewNumFont.has_value()) << "the preview overrides go with the page";
    EXPECT_FALSE(AppTheme::instance().previewFontFamily.has_value());
}

TEST_F(PersonalizationPageTest, ASaveWithoutEditsSendsNothing)
{
    open();
    // True doesn't mean that a request went out. With nothing changed onSave has nothing to do and
    // still reports success.
    EXPECT_TRUE(awaitTask(page->onSave()));
    EXPECT_TRUE(profileRequests().isEmpty());
    EXPECT_TRUE(toasts.messages.isEmpty());
}

TEST_F(PersonalizationPageTest, SaveStoresSendsAndAppliesWithoutLockCodes)
{
    // A copy from elsewhere that carries lock codes: they are never kept or sent.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting = ExtSetting::fromJson(
        Json::parse(R"({"pcSetting":{"pinCode":"1234","gestureCode":"0-1-2","fontScale":1.2}})"));
    DataCenter::instance().profile().set(profile);

    open();
    // The draft starts from the stored profile: the 1.2 comes from the JSON above, not from a
    // default.
    EXPECT_DOUBLE_EQ(page->pcSettingDraft().fontScale, 1.2);
    page->setTintColor(QColor(0xFF112233));
    page->setFontScale(1.4);
    page->setThemeMode(ThemeMode::dark);
    EXPECT_EQ(DataCenter::instance().profile().get().app_setting.tintColor, QColor::fromRgba(AppSetting::kDefaultTint))
        << "nothing is stored before the save";
    EXPECT_TRUE(awaitTask(page->onSave()));

    const ProfileBean saved = DataCenter::instance().profile().get();
    EXPECT_EQ(saved.app_setting.tintColor, QColor(0xFF112233));
    EXPECT_EQ(saved.app_setting.themeMode, ThemeMode::dark);
    ASSERT_TRUE(saved.ext_setting.pcSetting.has_value());
    EXPECT_DOUBLE_EQ(saved.ext_setting.pcSetting->fontScale, 1.4);
    EXPECT_EQ(AppTheme::instance().tintColor(), QColor(0xFF112233)) << "the accent follows at once";
    // After a save the draft and the stored settings are equal again.
    EXPECT_EQ(page->appSettingDraft(), saved.app_setting);
    const QList<Json> sent = profileRequests();
    // The three edits touch both app_setting and pcSetting, yet they must travel in a single
    // request. ASSERT is used because first() below needs an element.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().contains("app_setting"));
    // The search runs over the whole text of the body, so a lock code is found at whatever depth
    // it stands. Looking for 1234 also catches the code if it were sent under another key.
    const std::string body = sent.first().dump();
    EXPECT_EQ(body.find("pinCode"), std::string::npos) << body;
    EXPECT_EQ(body.find("gestureCode"), std::string::npos) << body;
    EXPECT_EQ(body.find("1234"), std::string::npos) << body;
    EXPECT_TRUE(toasts.messages.isEmpty());
}

TEST_F(PersonalizationPageTest, AFailedSyncAppliesNothingKeepsTheEditsAndARetrySaves)
{
    answerProfile(false);
    open();
    // These are copies taken before the edits. The checks after the failed save compare against
    // them, so they don't depend on what the defaults are.
    const ProfileBean before = DataCenter::instance().profile().get();
    const QColor tintBefore = AppTheme::instance().tintColor();
    page->setFontChoice(QStringLiteral("custom_kept"));
    page->setIncomeColor(QColor(0xFF00AA00));
    page->setTintColor(QColor(0xFF123456));
    // Picks the mode that isn't in use, so this is a real change whatever theme the profile
    // started with.
    page->setThemeMode(before.app_setting.themeMode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark);
    page->setFontScale(1.3);
    page->setLanguage(QStringLiteral("en_US"));
    EXPECT_FALSE(awaitTask(page->onSave()));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("保存失败，请重试")});
    EXPECT_EQ(page->fontChoice(), QStringLiteral("custom_kept")) << "the choice stays for the retry";
    EXPECT_TRUE(FontManager::instance().font().isEmpty()) << "fonts are applied only after the server took it";
    EXPECT_EQ(page->appSettingDraft().incomeColor, QColor(0xFF00AA00));
    const ProfileBean after = DataCenter::instance().profile().get();
    // Comparing the JSON of the whole settings object also catches a change in a field that this
    // test never edits.
    EXPECT_EQ(after.app_setting.toJson().dump(), before.app_setting.toJson().dump())
        << "theme, text scale, locale and colours stay as they were";
    EXPECT_EQ(after.ext_setting.toJson().dump(), before.ext_setting.toJson().dump()) << "the text scale stays";
    EXPECT_EQ(AppTheme::instance().tintColor(), tintBefore);

    answerProfile(true);
    page->setIncomeColor(QColor(0xFF00BB00));
    EXPECT_TRUE(awaitTask(page->onSave()));
    EXPECT_EQ(DataCenter::instance().profile().get().app_setting.incomeColor, QColor(0xFF00BB00));
    // One request for the refused save and one for the retry: the failure doesn't make the page
    // send again by itself.
    EXPECT_EQ(profileRequests().size(), 2);
}

TEST_F(PersonalizationPageTest, ANewThemeColourClearsTheRightBooksColour)
{
    // Only the seeded book, all books shown: that book's colour is cleared.
    BillBookBean daily = BookManager::instance().bookOf(1);
    daily.bid = 1;
    daily.foreColor = QColor(0xFFAA0000);
    // The colour is written to the database before the save, so finding none afterwards shows that
    // the save cleared it.
    BookManager::instance().updateBillBook(daily);
    BookManager::instance().setBookListForTest({daily});
    DataCenter::instance().currentBookId().set(0);
    open();
    page->setTintColor(QColor(0xFF334455));
    EXPECT_TRUE(awaitTask(page->onSave()));
    EXPECT_EQ(storedColorOf(1), std::nullopt);
    // The local copy still holds the red that the save removed from the database. It is brought
    // into line before it goes back into the book list.
    daily.foreColor.reset();

    // Several books, one of them current: only that one is cleared.
    BillBookBean travel = makeBook(std::nullopt);
    travel.name = QStringLiteral("旅行");
    travel.foreColor = QColor(0xFF00AA00);
    // The bean was made without an id. The returned one carries the id that the database gave it,
    // which the later steps dereference.
    travel = BookManager::instance().updateBillBook(travel);
    BillBookBean house = makeBook(std::nullopt);
    house.name = QStringLiteral("装修");
    house.foreColor = QColor(0xFF0000AA);
    house = BookManager::instance().updateBillBook(house);
    BookManager::instance().setBookListForTest({daily, travel, house});
    DataCenter::instance().currentBookId().set(*travel.bid);
    page->setTintColor(QColor(0xFF445566));
    // The save isn't awaited yet, because the tip has to be found and answered while it runs.
    // Awaiting it here would leave nobody to click OK.
    QCoro::Task<bool> saving = page->onSave();
    // The third book keeps its own colour, and the tip says so.
    auto *tip = window.settledView<TipDialogView>();
    ASSERT_NE(tip, nullptr);
    clickCentre(tip->okButton());
    EXPECT_TRUE(awaitTask(std::move(saving)));
    EXPECT_EQ(storedColorOf(*travel.bid), std::nullopt);
    EXPECT_EQ(storedColorOf(*house.bid), std::optional<QColor>(QColor(0xFF0000AA)));

    // All books shown among several: no book colour is cleared.
    travel.foreColor.reset();
    BookManager::instance().setBookListForTest({daily, travel, house});
    DataCenter::instance().currentBookId().set(0);
    page->setTintColor(QColor(0xFF556677));
    QCoro::Task<bool> again = page->onSave();
    auto *secondTip = window.settledView<TipDialogView>();
    ASSERT_NE(secondTip, nullptr);
    clickCentre(secondTip->okButton());
    EXPECT_TRUE(awaitTask(std::move(again)));
    EXPECT_EQ(storedColorOf(*house.bid), std::optional<QColor>(QColor(0xFF0000AA)));
    EXPECT_EQ(AppTheme::instance().tintColor(), QColor(0xFF556677)) << "the new accent, whichever book is current";

    // A theme-mode change alone touches no book and shows no tip.
    page->setThemeMode(ThemeMode::dark);
    // Awaited at once, with no click in between, so the save has to finish without a dialog being
    // answered.
    EXPECT_TRUE(awaitTask(page->onSave()));
    EXPECT_EQ(storedColorOf(*house.bid), std::optional<QColor>(QColor(0xFF0000AA)));
}

TEST_F(PersonalizationPageTest, ResetAsksFirstThenSavesTheDefaults)
{
    open();
    page->setTintColor(QColor(0xFF123456));
    // A changed colour is saved first. Without this the stored tint could already be the default,
    // and the check after the reset would prove nothing. The font and scale set next stay unsaved,
    // so the reset is also tried on a draft with open edits.
    EXPECT_TRUE(awaitTask(page->onSave()));
    page->setFontChoice(QStringLiteral("custom_a"));
    page->setFontScale(0.6);

    QCoro::Task<> cancelled = page->onReset();
    auto *asked = window.settledView<ImportantReminderDialog>();
    ASSERT_NE(asked, nullptr);
    clickCentre(asked->cancelButton());
    awaitTask(std::move(cancelled));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_EQ(page->fontChoice(), QStringLiteral("custom_a"));
    EXPECT_EQ(DataCenter::instance().profile().get().app_setting.tintColor, QColor(0xFF123456));

    QCoro::Task<> confirmed = page->onReset();
    auto *reminder = window.settledView<ImportantReminderDialog>();
    ASSERT_NE(reminder, nullptr);
    reminder->controller()->setText(QStringLiteral("确认重置全部个性化设置"));
    clickCentre(reminder->confirmButton());
    awaitTask(std::move(confirmed));
    const ProfileBean saved = DataCenter::instance().profile().get();
    EXPECT_EQ(saved.app_setting.tintColor, QColor::fromRgba(AppSetting::kDefaultTint));
    // A profile without a pcSetting counts as one with default values, so the check accepts either
    // form of a reset profile.
    EXPECT_DOUBLE_EQ(saved.ext_setting.pcSetting.value_or(PcSetting {}).fontScale, 1.0);
    EXPECT_TRUE(page->fontChoice().isEmpty());
    EXPECT_TRUE(page->numFontChoice().isEmpty());
}

TEST_F(PersonalizationPageTest, AFailedDownloadSaysSoAndOffersInstallAgain)
{
    // Never added to the server: it answers 404.
    const FontBean font(QStringLiteral("站酷"), QStringLiteral("zcoolFailed"),
                        server.baseUrl() + QStringLiteral("/fonts/zcoolFailed.ttf"));
    FontManager &fonts = FontManager::instance();
    open();
    // The page fetches the lists when it opens; that fetch is over first.
    awaitTask(fonts.loadFonts());
    // Puts the font into the observable list, because the page's progress is read from the entry
    // there and not from the local bean.
    fonts.onlineFonts().set({font});
    bool wasInstalling = false;
    QObject watcher;
    // The downloading flag is true only while the install runs and is false again by the time the
    // await returns, so a look at the end would miss it. The listener remembers whether it was
    // ever seen. The list may be empty during an update, hence the test before first().
    fonts.onlineFonts().listen(&watcher, [&](const QList<FontBean> &list) {
        wasInstalling = wasInstalling || (!list.isEmpty() && list.first().downloading);
    });
    awaitTask(page->installFont(font));
    EXPECT_TRUE(wasInstalling);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("下载字体失败")});
    ASSERT_EQ(fonts.onlineFonts().get().size(), 1);
    const FontBean after = fonts.onlineFonts().get().first();
    EXPECT_FALSE(after.downloading);
    EXPECT_EQ(FontTiles::trailing(after, QString()).kind, FontTileTrailing::Kind::install);
    EXPECT_FALSE(QFileInfo::exists(after.localPath())) << "nothing left behind";
}

TEST_F(PersonalizationPageTest, TheSizeSliderReachesBothEndsByKeys)
{
    menu.set(PersonalizationMenu::font);
    open();
    page->resize(600, 800);
    page->show();
    // The slider is looked up anew for each use. A changed scale may rebuild the controls, and a
    // pointer kept from before the key press could then refer to a deleted widget.
    auto slider = [this] { return page->findChild<QSlider *>(QStringLiteral("fontScaleSlider")); };
    ASSERT_NE(slider(), nullptr);
    EXPECT_EQ(slider()->value(), 100);
    // The slider counts in hundredths and an arrow key moves it by 5. From 100, End gives 140 and
    // Left 135; Home gives 60 and Right 65. Each press starts from the result of the one before,
    // so the order of the rows matters.
    const struct
    {
        Qt::Key key;
        double scale;
    } presses[] = {{Qt::Key_End, 1.4}, {Qt::Key_Left, 1.35}, {Qt::Key_Home, 0.6}, {Qt::Key_Right, 0.65}};
    for (const auto &press : presses) {
        slider()->setFocus();
        QTest::keyClick(slider(), press.key);
        // The scale is a double, so it is compared within a small tolerance, and the change is
        // waited for in case it arrives through the event loop. lround below avoids the loss of
        // one step that plain truncation would cause if the product fell just under a whole
        // number.
        ASSERT_TRUE(processEventsUntil([&] { return std::abs(page->pcSettingDraft().fontScale - press.scale) < 1e-9; }))
            << press.scale;
        ASSERT_NE(slider(), nullptr);
        EXPECT_EQ(slider()->value(), int(std::lround(press.scale * 100)));
    }
    const QLabel *label = page->findChild<QLabel *>(QStringLiteral("fontScaleValue"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("0.65倍"));
    EXPECT_EQ(DataCenter::instance().profile().get().ext_setting.pcSetting.value_or(PcSetting {}).fontScale, 1.0)
        << "stored only by a save";
}

TEST_F(PersonalizationPageTest, TheSettingsEntryOpensThePageOnAMenu)
{
    // There is no editor until the first openMenu and none after closeEditor. The second openMenu
    // comes without a close in between, so it exercises the change of menu on an open editor.
    BillSettingPage settings;
    EXPECT_EQ(settings.editor(), nullptr);
    settings.openMenu(PersonalizationMenu::language);
    ASSERT_NE(settings.editor(), nullptr);
    EXPECT_EQ(settings.editor()->shownMenu(), PersonalizationMenu::language);
    settings.openMenu(PersonalizationMenu::audio);
    EXPECT_EQ(settings.editor()->shownMenu(), PersonalizationMenu::audio) << "the host's list moves the same page";
    settings.closeEditor();
    EXPECT_EQ(settings.editor(), nullptr);
}

} // namespace
