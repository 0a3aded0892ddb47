/*
 * Tests the QR sign-in in two layers. The address functions are checked first without a browser:
 * which redirect yields a code, how the QR address is built and which pages belong to the open
 * platform. The panel is then run in a real web view against a fake server whose QR page soon
 * sends the browser to an address chosen by the test. The fixture's handler gets that address from
 * redirectFor, which a test must set before open(). The panel's answers come back through two
 * callbacks that fill codes and backs.
 */
#include "common/app_settings.h"
#include "features/auth/login/wechat_pc_login_panel.h"
#include "features/auth/login/wechat_redirect.h"
#include "platform/web_view.h"
#include "support/sign_in_server.h"
#include "support/test_environment.h"

#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// The address that wechatRedirectAddress() builds from the host "api.example.com" and the app id
// "wxapp", as a later test confirms.
const QUrl kRedirect(QStringLiteral("https://api.example.com/wx_conn/wxapp/"));

// Redirects with the panel's state "S" against "https://api.example.com".
TEST(WechatRedirect, OnlyThePanelsOwnRedirectGivesACode)
{
    // At 513 characters this code is refused although its address and state are right.
    const QString longCode(513, QLatin1Char('c'));
    const struct
    {
        const char *name;
        QString address;
        std::optional<QString> code;
    } cases[] = {
        {"the redirect", QStringLiteral("https://api.example.com/wx_conn/wxapp/?code=C1&state=S"), QStringLiteral("C1")},
        {"a longer path", QStringLiteral("https://api.example.com/wx_conn/wxapp/more/x?state=S&code=C2"),
         QStringLiteral("C2")},
        {"another state", QStringLiteral("https://api.example.com/wx_conn/wxapp/?code=C1&state=T"), std::nullopt},
        {"no state", QStringLiteral("https://api.example.com/wx_conn/wxapp/?code=C1"), std::nullopt},
        {"empty code", QStringLiteral("https://api.example.com/wx_conn/wxapp/?code=&state=S"), std::nullopt},
        {"another host", QStringLiteral("https://evil.example.net/wx_conn/wxapp/?code=C1&state=S"), std::nullopt},
        {"a subdomain", QStringLiteral("https://x.api.example.com/wx_conn/wxapp/?code=C1&state=S"), std::nullopt},
        {"another app", QStringLiteral("https://api.example.com/wx_conn/other/?code=C1&state=S"), std::nullopt},
        {"plain http", QStringLiteral("http://api.example.com/wx_conn/wxapp/?code=C1&state=S"), std::nullopt},
        {"another port", QStringLiteral("https://api.example.com:8443/wx_conn/wxapp/?code=C1&state=S"), std::nullopt},
        {"a code too long", QStringLiteral("https://api.example.com/wx_conn/wxapp/?state=S&code=") + longCode,
         std::nullopt},
        {"not an address", QStringLiteral("https://api.example.com/wx_conn/wxapp/?code=C1&state=S%zz"), std::nullopt},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(recogniseWechatCode(testCase.address, QStringLiteral("S"), kRedirect), testCase.code);
    }
    // An empty expected state matches nothing, not even an address whose state is empty too.
    // Otherwise a panel without a state would accept a code it never asked for.
    EXPECT_FALSE(recogniseWechatCode(QStringLiteral("https://api.example.com/wx_conn/wxapp/?code=C1&state="),
                                     QString(), kRedirect));
}

TEST(WechatRedirect, TheQrAddressHasItsParametersInOrder)
{
    const QUrl address = wechatQrAddress(QUrl(QStringLiteral("https://open.example.org")), QStringLiteral("wxapp"),
                                         kRedirect, QStringLiteral("a-b_c"));
    // Compared as one encoded text, so the order of the parameters counts as well. The redirect
    // address must be fully escaped inside its parameter, with ":" as %3A and "/" as %2F, and the
    // fragment comes after the query.
    EXPECT_EQ(address.toString(QUrl::FullyEncoded),
              QStringLiteral("https://open.example.org/connect/qrconnect?appid=wxapp&redirect_uri=https%3A%2F%2Fapi."
                             "example.com%2Fwx_conn%2Fwxapp%2F&response_type=code&scope=snsapi_login&state=a-b_c"
                             "#wechat_redirect"));
    EXPECT_EQ(wechatRedirectAddress(QStringLiteral("api.example.com"), QStringLiteral("wxapp")), kRedirect);
    EXPECT_TRUE(isAcceptedOpenPlatform(QUrl(QStringLiteral("https://open.example.org"))));
    // Plain http is accepted for the loopback address, which the panel tests below rely on, but
    // not for a named host.
    EXPECT_TRUE(isAcceptedOpenPlatform(QUrl(QStringLiteral("http://127.0.0.1:8080"))));
    EXPECT_FALSE(isAcceptedOpenPlatform(QUrl(QStringLiteral("http://open.example.org"))));
    const QUrl platform(QStringLiteral("https://open.example.org"));
    EXPECT_TRUE(isOnOpenPlatform(QStringLiteral("https://open.example.org/connect/x"), platform));
    // A subdomain belongs to the platform, but only at a dot: "lp.open.example.org" fits, while
    // "evilopen.example.org" merely ends in the same letters and "open.example.org.evil.net"
    // merely begins with them.
    EXPECT_TRUE(isOnOpenPlatform(QStringLiteral("https://lp.open.example.org/x"), platform));
    EXPECT_FALSE(isOnOpenPlatform(QStringLiteral("https://open.example.org.evil.net/"), platform));
    EXPECT_FALSE(isOnOpenPlatform(QStringLiteral("https://evilopen.example.org/"), platform));
}

// The settings of the QR sign-in pointed at the fake server, whose QR page
// sends the browser on to the address the case gives for the state it got.
class WechatPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(folder.filePath(QStringLiteral("app_settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(
            Json {{"wechat_open_platform_url", signIn.server.baseUrl().toStdString()}, {"wechat_app_id", "wxtest"}}
                .dump()));
        // The file must be closed before reload(), or the settings could be read while the text is
        // still in the buffer.
        file.close();
        qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
        AppSettings::instance().reload();
        // Runs when the web view asks for the QR page. It calls redirectFor, and an empty
        // std::function would throw here.
        signIn.server.on(QStringLiteral("GET"), QStringLiteral("/connect/qrconnect"), [this](const FakeRequest &request) {
            const QString state = request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
            const QString redirect = request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
            receivedRedirect = redirect;
            const QString target = redirectFor(redirect, state);
            // After the attempt the page reports back, so that a prevented
            // navigation can be told from one still under way.
            const QString page = QStringLiteral("<html><body><div>QR</div><script>"
                                                "setTimeout(function () { location.href = %1;"
                                                " setTimeout(function () { fetch('/after'); }, 0); }, 10);"
                                                "</script></body></html>")
                                     .arg(QString::fromStdString(Json(target.toStdString()).dump()));
            return FakeResponse {200, page.toUtf8(), "text/html"};
        });
    }
    void TearDown() override
    {
        // The panel goes first because its callbacks write to codes and backs. Those are declared
        // after it and would otherwise be destroyed before it. Reloading without the variable
        // keeps this test's settings from reaching later tests.
        panel.reset();
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }

    void open()
    {
        // On a second call the new panel is built before the assignment destroys the old one, so
        // for a moment both exist.
        panel = std::make_unique<WechatPcLoginPanel>([this](const QString &code) { codes.append(code); },
                                                     [this] { ++backs; });
        panel->resize(600, 420);
        panel->show();
    }
    // True once the page has fetched "/after", which it does right after trying to leave. Only
    // then does an unchanged address in the view mean that the navigation was prevented.
    bool attempted()
    {
        return processEventsUntil([this] { return !signIn.server.requestsTo(QStringLiteral("/after")).isEmpty(); },
                                  std::chrono::seconds(60));
    }

    QTemporaryDir folder;
    SignInServer signIn;
    std::function<QString(const QString &redirect, const QString &state)> redirectFor;
    QString receivedRedirect;
    std::unique_ptr<WechatPcLoginPanel> panel;
    QStringList codes;
    int backs = 0;
};

TEST_F(WechatPanelTest, TheRedirectIsPreventedAndItsCodeGoesOnOnce)
{
    redirectFor = [](const QString &redirect, const QString &state) {
        return redirect + QStringLiteral("?code=CODE123&state=") + state;
    };
    open();
    // The loading state is read before events are processed, so it shows the panel as it is right
    // after opening.
    EXPECT_EQ(panel->state().size(), 21);
    EXPECT_TRUE(panel->isLoading().get());
    ASSERT_TRUE(attempted());
    // The page was told to return to https on the host without a port, with the app id from the
    // test's settings file.
    EXPECT_EQ(receivedRedirect, QStringLiteral("https://127.0.0.1/wx_conn/wxtest/"));
    EXPECT_EQ(codes, QStringList {QStringLiteral("CODE123")});
    EXPECT_FALSE(panel->isLoading().get());
    // The redirect was never loaded: the view still shows the QR page.
    EXPECT_EQ(panel->webView()->url().path(), QStringLiteral("/connect/qrconnect"));
    // An address change reporting the same redirect passes nothing more on.
    const QString again = QStringLiteral("https://127.0.0.1/wx_conn/wxtest/?code=CODE123&state=") + panel->state();
    // Still answers true, since the address is the panel's own redirect, but the code has already
    // been passed on. The next two lines bring the same address in by the other routes, the view's
    // signal and a navigation request, and the count must stay at one.
    EXPECT_TRUE(panel->tryCompleteWithCode(again));
    Q_EMIT panel->webView()->urlChanged(QUrl(again));
    EXPECT_FALSE(panel->onNavigationRequest(QUrl(again)));
    EXPECT_EQ(codes.size(), 1);
}

// Our own address with another state is not loaded (its code would reach
// the server) and gives no code; nor does a page off the open platform load.
TEST_F(WechatPanelTest, ARedirectWithAnotherStateIsPreventedWithoutACode)
{
    redirectFor = [](const QString &redirect, const QString &) {
        return redirect + QStringLiteral("?code=CODE123&state=someone-else");
    };
    open();
    ASSERT_TRUE(attempted());
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_FALSE(panel->isCompleted());
    EXPECT_EQ(panel->webView()->url().path(), QStringLiteral("/connect/qrconnect"));
    const QString base = signIn.server.baseUrl();
    // True lets a page load and false prevents it. A page on the platform's own host goes ahead,
    // and one on another host does not.
    EXPECT_TRUE(panel->onNavigationRequest(QUrl(base + QStringLiteral("/connect/next"))));
    EXPECT_FALSE(panel->onNavigationRequest(QUrl(QStringLiteral("https://elsewhere.example.net/"))));
    // The state is right this time but the code is empty: the address is still not loaded, and
    // nothing is passed on.
    EXPECT_FALSE(panel->onNavigationRequest(
        QUrl(QStringLiteral("https://127.0.0.1/wx_conn/wxtest/?code=&state=") + panel->state())));
    EXPECT_TRUE(codes.isEmpty());
}

TEST_F(WechatPanelTest, EachOpeningHasItsOwnStateAndEscapeGoesBack)
{
    // This test does not wait for the page. The function is set because the handler may still be
    // called while the panels are open.
    redirectFor = [](const QString &, const QString &) { return QStringLiteral("about:blank"); };
    open();
    const QString first = panel->state();
    EXPECT_EQ(QUrlQuery(panel->qrAddress()).queryItemValue(QStringLiteral("state")), first);
    EXPECT_EQ(panel->qrAddress().fragment(), QStringLiteral("wechat_redirect"));
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
    open();
    EXPECT_NE(panel->state(), first);
    // Beyond letters and digits only "_" and "-" may appear. Neither needs escaping in a query, so
    // the state comes back in the redirect exactly as it was sent.
    for (const QChar c : panel->state())
        EXPECT_TRUE(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'));
}

} // namespace
