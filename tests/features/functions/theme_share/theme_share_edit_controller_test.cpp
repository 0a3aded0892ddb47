// Composing a theme from what is in use, publishing it to the fake market
// with its preview pictures on the fake image store, and the local list.
#include "features/functions/theme_share/theme_share_edit_controller.h"

#include "app/data_center.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/fake_image_store.h"
#include "support/fake_theme_market.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Runs ThemeShareEditController against one FakeServer that stands behind both the image store and
// the market, with the real key-value, book and bill type managers underneath. The fixture fills
// the database, signs the author in and turns toasts and tip dialogs into recorded lists before a
// test makes its controller. A test then sets selectedTypeIds, the profile or a book, awaits
// shareAll or shareTypes, and reads the outcome from the request bodies, the messages and the
// stored list. Deletions of uploaded pictures are waited for separately, since they may still be
// under way when the awaited call returns.
constexpr qint64 kAuthor = 42;

QByteArray pngBytes(Qt::GlobalColor color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    // The buffer writes into this array itself, so it holds the whole encoded picture once save
    // returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The hooks set here live in process-wide singletons that outlast the fixture, so whatever SetUp
// installs, TearDown has to take off.
class ThemeShareEditControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        DataCenter &center = DataCenter::instance();
        // The bindings are pointers into the DataCenter singleton; the last two are left empty.
        // TearDown replaces them with empty ones.
        books.setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        awaitTask(KVManager::instance().init());
        awaitTask(books.init());
        // The raw SQL goes past BillTypeManager, so it has to run before that manager's init for
        // these rows to be the ones it starts with.
        sql().execute(QStringLiteral("DELETE FROM bill_type"));
        // Two top-level types and one child: 1002 hangs under 1001. Its extend1 of '1' comes back
        // as useWord, which the NULL of 1001 does not.
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, fatherTid, icon, extend1) VALUES "
                                     "(1001, '餐饮', 2, NULL, 'ic_food', NULL), (1002, '早餐', 2, 1001, NULL, '1'), "
                                     "(1003, '工资', 1, NULL, 'ic_salary', NULL)"));
        awaitTask(BillTypeManager::instance().init());
        drainEvents();
        center.profile().set(tableDefaults());
        // The batch delete takes only addresses in the user's own folder.
        images.addressBase = QStringLiteral("https://img.example.com");
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The client and the fake market must agree on the user, so both get the same id.
        signInForTest(kAuthor);
        market.setUser(kAuthor);
        setToastPresenter(&toasts);
        // The presenter finishes at once, so a share that awaits the dialog goes on without a tap.
        // It captures the fixture and must be cleared before `tips` is gone.
        setTipDialogPresenter([this](const QString &title, const QString &message) -> QCoro::Task<> {
            tips.append(title + QLatin1Char('|') + message);
            co_return;
        });
    }
    // The presenters go first because they point at members of this fixture; the network is
    // released before the base class takes the database down.
    void TearDown() override
    {
        setTipDialogPresenter({});
        setToastPresenter(nullptr);
        signInForTest(0);
        books.setAppBindings({});
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // A profile whose theme settings are all at the bundle's defaults.
    static ProfileBean tableDefaults()
    {
        ProfileBean profile = ProfileBean::fresh();
        // Both switches count as default when they are on: with this profile the settings map is
        // expected to be empty.
        profile.bill_setting.recentUse = true;
        profile.bill_setting.lunar = true;
        return profile;
    }

    // One entry for each delete request, holding all its parameters, so the size counts requests
    // and not pictures.
    QList<Json> deletedAddresses() const
    {
        QList<Json> bodies;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/users/qcloud_batch_delete")))
            bodies.append(requestParams(request));
        return bodies;
    }

    // Reads back what was stored under kMyThemesKey instead of asking the controller, so a save
    // that never reached the store would show.
    QList<ThemeShareBean> localThemes() const
    {
        return ThemeShareBean::themesFromZipString(
            KVManager::instance().read<QString>(QString::fromLatin1(kMyThemesKey)).value_or(QString()));
    }

    BookManager &books = BookManager::instance();
    // Declared before the image store and the market, which take it by reference, and so destroyed
    // after them.
    FakeServer server;
    FakeImageStore images {server, kAuthor};
    FakeThemeMarket market {server};
    RecordingToasts toasts;
    QStringList tips;
};

TEST_F(ThemeShareEditControllerTest, TheSettingsMapHoldsOnlyWhatDiffersFromTheDefaults)
{
    ThemeShareEditController controller;
    EXPECT_EQ(controller.settings(), Json::object());
    EXPECT_FALSE(controller.hasCalendarSetting());

    // `one` is a local value: the edits count only after updateBillBook.
    BillBookBean one = books.bookOf(1);
    one.foreColor = QColor::fromRgba(0xFF0000FF);
    one.customIcon = QStringLiteral("https://a.example/cover.png");
    books.updateBillBook(one);
    books.reload();
    ProfileBean profile = tableDefaults();
    profile.bill_setting.showHotmap = 2;
    profile.icon_style = IconStyle::threeD;
    DataCenter::instance().profile().set(profile);
    const Json settings = controller.settings();
    // The colour travels as an unsigned ARGB number: 0xFF0000FF is 255 * 16777216 + 255 =
    // 4278190335, too large for a signed 32-bit integer.
    EXPECT_EQ(settings.value("app.tintColor", Json()), Json(4278190335ll)) << "the book's tint, app tint at default";
    EXPECT_EQ(settings.value("bookCover", Json()), "https://a.example/cover.png");
    EXPECT_EQ(settings.value("iconStyle", Json()), "3d");
    EXPECT_TRUE(controller.hasCalendarSetting());
}

TEST_F(ThemeShareEditControllerTest, ChosenTypesTravelWithFreshIdsAndAnOrphanChildAtTheTop)
{
    ThemeShareEditController controller;
    EXPECT_TRUE(controller.toShareTypes().isEmpty());
    controller.selectedTypeIds.set({1001, 1002, 1003});
    const QList<ThemeShareBillType> all = controller.toShareTypes();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].name, QStringLiteral("餐饮"));
    // Top-level types come before children: 1003 overtakes 1002, although its id is higher.
    EXPECT_EQ(all[1].name, QStringLiteral("工资"));
    EXPECT_EQ(all[1].income, 1);
    EXPECT_EQ(all[2].name, QStringLiteral("早餐"));
    // The parent link is rewritten to the fresh id given to 1001 in this same list; the database's
    // own number would mean nothing to a receiver.
    EXPECT_EQ(all[2].pid, all[0].id);
    EXPECT_TRUE(all[2].useWord);
    EXPECT_FALSE(all[0].useWord);
    for (const ThemeShareBillType &type : all)
        EXPECT_EQ(type.id.size(), 8);
    EXPECT_NE(all[0].id, all[1].id);

    // 1002 goes without its parent 1001, so its pid is left empty instead of naming a type that is
    // not in the list.
    controller.selectedTypeIds.set({1002});
    const QList<ThemeShareBillType> orphan = controller.toShareTypes();
    ASSERT_EQ(orphan.size(), 1);
    EXPECT_TRUE(orphan[0].pid.isEmpty());
}

TEST_F(ThemeShareEditControllerTest, PublishingUploadsInOrderAndCarriesNoEmptyTypeList)
{
    ThemeShareEditController controller;
    ASSERT_TRUE(awaitTask(controller.shareAll({pngBytes(Qt::red), pngBytes(Qt::blue)}, QStringLiteral("海边"))));
    ASSERT_EQ(market.createdBodies().size(), 1);
    const Json body = market.createdBodies().first();
    EXPECT_FALSE(body.contains("bill_types"));
    EXPECT_EQ(body.value("title", Json()), "海边");
    // The addresses travel as one comma-joined string, not as an array.
    const QStringList previews = QString::fromStdString(body.value("preview_images", std::string())).split(u',');
    ASSERT_EQ(previews.size(), 2);
    EXPECT_TRUE(previews[0].contains(QStringLiteral("/theme/"))) << previews[0].toStdString();
    EXPECT_TRUE(previews[0].endsWith(QStringLiteral(".png")));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("感谢您的分享，我们会尽快审核~"));

    // The bill types alone, and a refusal to share nothing.
    controller.selectedTypeIds.set({});
    EXPECT_FALSE(awaitTask(controller.shareTypes()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择分享的分类"));
    controller.selectedTypeIds.set({1003});
    ASSERT_TRUE(awaitTask(controller.shareTypes()));
    const Json typesOnly = market.createdBodies().last();
    // A missing key would give a null value of size 0, so this also proves that the list is there.
    EXPECT_EQ(typesOnly.value("bill_types", Json()).size(), 1u);
    // The unused keys are left out altogether, not sent as null or empty.
    for (const char *absent : {"title", "preview_images", "layout", "settings"})
        EXPECT_FALSE(typesOnly.contains(absent)) << absent;
}

TEST_F(ThemeShareEditControllerTest, AFailedUploadDeletesTheEarlierOnesAndPublishesNothing)
{
    // The index counts from zero: red is stored, green gets the 500, and blue must not be tried.
    images.putStatus = [](int index) { return index == 1 ? 500 : 200; };
    ThemeShareEditController controller;
    EXPECT_FALSE(
        awaitTask(controller.shareAll({pngBytes(Qt::red), pngBytes(Qt::green), pngBytes(Qt::blue)}, std::nullopt)));
    EXPECT_TRUE(market.createdBodies().isEmpty());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("上传预览图失败")));
    ASSERT_TRUE(processEventsUntil([&] { return !deletedAddresses().isEmpty(); }));
    EXPECT_EQ(images.puts(), 2) << "the third picture is never sent";
    EXPECT_EQ(deletedAddresses().first().dump().find("/theme/") != std::string::npos, true);

    // A refused publication deletes its pictures too.
    images.putStatus = {};
    // With putStatus cleared the upload succeeds, so the failure now comes from the publication
    // that follows it.
    market.refuse(QStringLiteral("theme_share/create_theme/"), QStringLiteral("标题违规"));
    EXPECT_FALSE(awaitTask(controller.shareAll({pngBytes(Qt::red)}, QStringLiteral("x"))));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("标题违规")));
    // The count runs on from the first half: one delete request for each failed share.
    ASSERT_TRUE(processEventsUntil([&] { return deletedAddresses().size() == 2; }));
}

TEST_F(ThemeShareEditControllerTest, TheLocalListKeepsTenAndTheNewestFirst)
{
    // With false the controller saves to the local list.
    ThemeShareEditController controller(false);
    ASSERT_TRUE(awaitTask(controller.shareAll({}, QStringLiteral("not kept"))));
    QList<ThemeShareBean> themes = localThemes();
    ASSERT_EQ(themes.size(), 1);
    EXPECT_EQ(themes.first().id, 0);
    EXPECT_FALSE(themes.first().title);
    ASSERT_TRUE(themes.first().billTypes);
    EXPECT_TRUE(themes.first().billTypes->isEmpty()) << "a local theme keeps its empty type list";

    QList<ThemeShareBean> full;
    // Ids run from 9 down to 0, so the list is full and already has its newest entry first.
    for (int i = 0; i < 10; ++i) {
        ThemeShareBean theme;
        theme.id = 9 - i;
        theme.createdAt = QDateTime::currentDateTime();
        full.append(theme);
    }
    ASSERT_TRUE(awaitTask(
        KVManager::instance().write(QString::fromLatin1(kMyThemesKey), ThemeShareBean::themesToZipString(full))));
    // The picture is uploaded before the full list turns the share down, so it has to be deleted
    // again.
    EXPECT_FALSE(awaitTask(controller.shareAll({pngBytes(Qt::red)}, std::nullopt)));
    EXPECT_EQ(tips, QStringList {QStringLiteral("提示|我的主题最多只能保存10个，请删减后再保存吧")});
    EXPECT_EQ(localThemes().size(), 10);
    ASSERT_TRUE(processEventsUntil([&] { return deletedAddresses().size() == 1; }));

    // Dropping id 9 leaves nine themes, 8 down to 0. The next save makes ten, takes id 9 again and
    // goes to the front.
    full.removeFirst();
    ASSERT_TRUE(awaitTask(
        KVManager::instance().write(QString::fromLatin1(kMyThemesKey), ThemeShareBean::themesToZipString(full))));
    controller.selectedTypeIds.set({1001});
    ASSERT_TRUE(awaitTask(controller.shareAll({}, std::nullopt)));
    themes = localThemes();
    ASSERT_EQ(themes.size(), 10);
    EXPECT_EQ(themes.first().id, 9);
    EXPECT_TRUE(themes.first().onlyBillTypes);
}

} // namespace
