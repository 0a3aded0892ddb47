// The contact page: which rows the configuration and the settings allow, the
// QQ link and its fallback, the external-scheme rule, the WeChat group
// dialog that fetches the configuration itself, and saving its picture.
#include "features/settings/contact_us_page.h"

#include "app/data_center.h"
#include "app/version_check.h"
#include "core/http/http_controller.h"
#include "platform/scheme_handlers.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"
#include "widgets/contact_us_hook.h"
#include "widgets/empty_view.h"
#include "widgets/gallery_save_util.h"
#include "widgets/my_list_tile.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Fills only the four contact fields. std::nullopt leaves a field out of the configuration, which
// the tests tell apart from a field that is present but empty.
AppConfig contactConfig(std::optional<QString> qq, std::optional<QString> service, std::optional<QString> wechatId,
                        std::optional<QString> group)
{
    AppConfig config;
    config.qqGroupNo = std::move(qq);
    config.wechatService = std::move(service);
    config.wechatId = std::move(wechatId);
    config.wechatGroup = std::move(group);
    return config;
}

// A real, decodable PNG made in memory, so the picture dialog can load it and the saved file can
// be compared with it byte for byte.
QByteArray pngBytes()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ContactUsPageTest : public SettingsDatabaseTest
{
protected:
    void SetUp() override
    {
        SettingsDatabaseTest::SetUp();
        ASSERT_TRUE(xdg.isValid());
        // Points the lookup of scheme handlers at the temporary folder. The two "none" folders are
        // not created, so applications installed on the machine cannot add a handler and change
        // the result.
        qputenv("XDG_CONFIG_HOME", xdg.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", xdg.filePath(QStringLiteral("none")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", xdg.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", xdg.filePath(QStringLiteral("none")).toLocal8Bit());
        // Links are recorded, not opened. The lambda holds `this`, so TearDown has to take it out
        // before the fixture goes.
        SchemeHandlers::setDesktopOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    // Undoes what outlives a test: the opener, the configuration in the shared DataCenter and the
    // environment variables, which later tests in the same process would otherwise see.
    void TearDown() override
    {
        SchemeHandlers::setDesktopOpener({});
        DataCenter::instance().versionCheck().appConfig().set(std::nullopt);
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            qunsetenv(name);
        SettingsDatabaseTest::TearDown();
    }
    // Registers a handler the way a desktop does, with a default application in mimeapps.list. The
    // file is opened for appending, so a second call keeps the schemes of the first.
    void addHandler(const QString &scheme)
    {
        QDir().mkpath(xdg.filePath(QStringLiteral("config")));
        QFile list(xdg.filePath(QStringLiteral("config/mimeapps.list")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Append));
        list.write("[Default Applications]\nx-scheme-handler/" + scheme.toLatin1() + "=chat.desktop\n");
    }

    QTemporaryDir xdg;
    QList<QUrl> opened;
};

TEST_F(ContactUsPageTest, TheRowsFollowTheConfigurationAndTheSettings)
{
    // The QQ row needs a number and a service that both consist of digits: "4a2", an empty service
    // and "12ab" each hide it. An empty WeChat id counts as none, and the group picture needs an
    // https address.
    const struct
    {
        std::optional<AppConfig> config;
        bool qq, wechatId, wechatGroup;
    } cases[] = {
        {std::nullopt, false, false, false},
        {contactConfig(QStringLiteral("123456"), QStringLiteral("42"), QStringLiteral("pimo_wx"),
                       QStringLiteral("https://pics.example/group.png")),
         true, true, true},
        // A letter in "wechat_service" hides the QQ row even with a number.
        {contactConfig(QStringLiteral("123456"), QStringLiteral("4a2"), std::nullopt, std::nullopt), false, false, false},
        {contactConfig(QStringLiteral("123456"), QString(), QString(), QString()), false, false, false},
        {contactConfig(QStringLiteral("12ab"), QStringLiteral("1"), std::nullopt,
                       QStringLiteral("http://pics.example/group.png")),
         false, false, false},
    };
    {
        // No settings: not even the e-mail and Xiaohongshu rows.
        ContactUsPage bare(true);
        // Checked before the ScopedAppSettings below exists, and with no configuration set, so
        // neither source has a row to offer.
        EXPECT_EQ(bare.mailTile(), nullptr);
        EXPECT_EQ(bare.redbookTile(), nullptr);
        // ...and the page says so instead of staying empty.
        auto *none = bare.findChild<EmptyView *>(QStringLiteral("contactNotConfigured"));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->options().title, QStringLiteral("未配置"));
    }
    ScopedAppSettings settings({{"contact_email", QStringLiteral("help@pimo.example")},
                                {"redbook_profile_url", QStringLiteral("https://redbook.example/u/pimo")}});
    // The settings stay the same for all rows, so the mail and Xiaohongshu tiles are there each
    // time and the "not configured" view is not, even where the configuration yields nothing.
    for (const auto &c : cases) {
        // Set before the page is constructed, since the tiles are checked right after construction
        // without processing events.
        DataCenter::instance().versionCheck().appConfig().set(c.config);
        ContactUsPage page(true);
        EXPECT_NE(page.mailTile(), nullptr);
        EXPECT_NE(page.redbookTile(), nullptr);
        EXPECT_EQ(page.qqTile() != nullptr, c.qq);
        EXPECT_EQ(page.wechatIdTile() != nullptr, c.wechatId);
        EXPECT_EQ(page.wechatGroupTile() != nullptr, c.wechatGroup);
        EXPECT_EQ(page.findChild<EmptyView *>(QStringLiteral("contactNotConfigured")), nullptr);
    }
}

TEST_F(ContactUsPageTest, TheQQLinkGoesOnlyToARegisteredHandlerElseTheNumberIsCopied)
{
    const QString key(64, QLatin1Char('a'));
    ScopedAppSettings settings({{"qq_group_key", key}});
    DataCenter::instance().versionCheck().appConfig().set(
        contactConfig(QStringLiteral("987654"), QStringLiteral("7"), std::nullopt, std::nullopt));
    const QUrl link = ContactUsPage::qqGroupUrl(QStringLiteral("987654"), key);
    EXPECT_EQ(link.scheme(), QStringLiteral("mqqapi"));
    QStringList names;
    // Collected as a list and not as a map, so the comparison covers the order of the parameters
    // as well as their values.
    for (const auto &[name, value] : QUrlQuery(link).queryItems())
        names.append(name + QLatin1Char('=') + value);
    EXPECT_EQ(names, (QStringList {QStringLiteral("src_type=internal"), QStringLiteral("version=1"),
                                   QStringLiteral("uin=987654"), QStringLiteral("key=") + key,
                                   QStringLiteral("card_type=group"), QStringLiteral("source=external"),
                                   QStringLiteral("jump_from=webapi")}));

    ContactUsPage page(true);
    ASSERT_NE(page.qqTile(), nullptr);
    // The temporary folders hold no handler yet, so this call takes the fallback: it copies the
    // number and tells the user.
    page.onQQGroup();
    EXPECT_TRUE(opened.isEmpty()) << "no handler for the scheme: the desktop never sees the link";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("987654"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("无法启动QQ,已复制QQ群号到剪贴板"));

    addHandler(QStringLiteral("mqqapi"));
    // Only mqqapi was registered, so another scheme still has no handler. A lookup that answered
    // yes to everything would fail here.
    EXPECT_FALSE(SchemeHandlers::hasHandler(QStringLiteral("file")));
    // The same page is used again, so the handler is looked up at each call and not once when the
    // page is built.
    page.onQQGroup();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), link);

    // Only the two known schemes leave this way, whatever the desktop lists.
    addHandler(QStringLiteral("sh"));
    // "sh" now has a registered handler, so this refusal can only come from the rule about allowed
    // schemes. The unchanged count of opened links confirms that the opener was not reached.
    EXPECT_FALSE(SchemeHandlers::openWithHandler(QUrl(QStringLiteral("sh://run"))));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ContactUsPageTest, TheWechatRowsCopyTheIdAndTheGroupDialogFetchesTheConfigurationAndSavesThePicture)
{
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    const QByteArray png = pngBytes();
    // The fake server plays two parts: it serves the picture, and its app_config answer names that
    // picture's address.
    server.reply(QStringLiteral("GET"), QStringLiteral("/group.png"), FakeResponse {200, png, "image/png"});
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_config"), QStringLiteral("ok"),
                         nlohmann::ordered_json {{"wechat_group", (server.baseUrl() + "/group.png").toStdString()}});
    DataCenter::instance().versionCheck().appConfig().set(
        contactConfig(std::nullopt, std::nullopt, QStringLiteral("pimo_wx"), std::nullopt));
    ContactUsPage page(true);
    ASSERT_NE(page.wechatIdTile(), nullptr);
    page.onWechatId();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pimo_wx"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已复制微信号到剪贴板"));

    // The configuration here has no group picture: the dialog asks the server.
    WechatGroupView view;
    awaitTask(view.load());
    // Exactly one request: the missing address is fetched once. The fetched configuration also
    // lands in the shared version check, where the next lines find the group picture.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/common/app_config")).size(), 1);
    EXPECT_TRUE(view.hasPicture());
    ASSERT_TRUE(DataCenter::instance().versionCheck().config());
    EXPECT_TRUE(DataCenter::instance().versionCheck().config()->wechatGroup);

    QTemporaryDir target;
    // Stands in for the file dialog and accepts the suggested name inside a temporary folder. It
    // holds `target` by reference, so it has to be removed before this test returns.
    GallerySaveUtil::setLocationChooser(
        [&](QString, QString name) -> QCoro::Task<std::optional<QString>> { co_return target.filePath(name); });
    awaitTask(view.onSaveGallery());
    const QStringList saved = QDir(target.path()).entryList(QDir::Files);
    // Looked up by listing the folder, so the test does not depend on the name the view suggests.
    // The content must equal the served bytes, which shows that the picture is not encoded anew.
    ASSERT_EQ(saved.size(), 1);
    QFile file(QDir(target.path()).filePath(saved.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);

    // Offline: the save says the network failed.
    server.reply(QStringLiteral("GET"), QStringLiteral("/group.png"), FakeResponse {503, QByteArray()});
    // The view still has its picture, yet the save fails with the server's 503, so saving asks for
    // the file again and does not reuse what is shown.
    awaitTask(view.onSaveGallery());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("网络异常或服务器无响应"));
    // Takes out the chooser before the folder it refers to is destroyed.
    GallerySaveUtil::setLocationChooser({});
}

TEST_F(ContactUsPageTest, TheContactButtonsOfOtherScreensOpenThePageInItsDialog)
{
    DialogTestWindow window;
    // Connects the global opener to this page; openContactUsPage knows no page by itself. The
    // opener is process-wide, so the test clears it at the end.
    ContactUsPage::install();
    openContactUsPage(window.get());
    auto *page = window.settledView<ContactUsPage>();
    ASSERT_NE(page, nullptr);
    window.pressEscape();
    window.waitUntilClear();
    setContactUsOpener({});
}

} // namespace
