/*
 * Exercises the announcement template, the scheme handler lookup and the three pages built on
 * them: announcement, web page and video player. The first two tests call static functions with
 * made-up input, while the WebPagesTest cases open real pages over a test window and answer their
 * requests from a fake server. Loading is asynchronous, so those cases pump the event loop with
 * processEventsUntil until a state is reached, and only then check it. Base URL, toast presenter,
 * desktop opener and registered player are process-wide, so they must be set before a page that
 * uses them is opened.
 */
#include "features/settings/announce_html_page.h"
#include "features/settings/announce_template.h"
#include "features/settings/video_player_page.h"
#include "features/settings/web_page.h"

#include "core/http/http_controller.h"
#include "platform/platform_registry.h"
#include "platform/scheme_handlers.h"
#include "platform/video_player.h"
#include "platform/web_view.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Sets an environment variable for a scope and puts it back as it was,
// unset included.
class ScopedWebEnvironment
{
public:
    // Both reads happen in the initialiser list, so they see the old state before the body
    // overwrites the variable.
    ScopedWebEnvironment(const char *name, const QString &value)
        : name_(name)
        , old_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedWebEnvironment()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers here pass string
    // literals.
    const char *name_;
    QByteArray old_;
    // qgetenv returns an empty array for an unset variable as well as for an empty one, so this
    // flag is what tells the two apart on the way back.
    bool wasSet_;
};

TEST(AnnounceTemplate, FillsInOnePassWithCheckedValues)
{
    // Title and content each stand twice, because they follow different rules: every title place
    // is filled, but only the first content place.
    const QString html = QStringLiteral("<t>{{TITLE}}</t><h>{{TITLE}}</h><c>{{CONTENT}}</c><c2>{{CONTENT}}</c2>"
                                        "<b>{{BGCOLOR}}</b><i>{{BGIMAGE}}</i><s>{{EXTRA_JS}}</s><d>{{DATE}}</d>");
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));
    // The content carries placeholders of its own, which a second pass over the result would
    // replace. The colour is left out and the date cannot be parsed, so both must fall back.
    const QString filled = AnnounceTemplate::fill(
        html,
        Json {{"announce_title", "A <b>&</b> B"}, {"content", "<p>{{DATE}} {{TITLE}}</p>"}, {"extra_js", "alert(1)"},
              {"bg_img", "https://img.example.com/a\"b(c).png"}, {"date", "not a date"}},
        QStringLiteral("en"), now);
    EXPECT_TRUE(filled.startsWith(QStringLiteral("<t>A &lt;b&gt;&amp;&lt;/b&gt; B</t><h>A &lt;b&gt;&amp;&lt;/b&gt; B</h>")));
    // The content's own placeholders stay, the second content place is left.
    EXPECT_TRUE(filled.contains(QStringLiteral("<c><p>{{DATE}} {{TITLE}}</p></c><c2>{{CONTENT}}</c2>")));
    EXPECT_TRUE(filled.contains(QStringLiteral("<b>#fff</b>")));
    // The quote and the parentheses could end a quoted attribute or a CSS url(), so they must
    // arrive percent-encoded: \" as %22, ( as %28 and ) as %29.
    EXPECT_TRUE(filled.contains(QStringLiteral("<i>https://img.example.com/a%22b%28c%29.png</i>")));
    // The script text was supplied as extra_js, yet its place must come out empty.
    EXPECT_TRUE(filled.contains(QStringLiteral("<s></s>")));
    // With an unreadable date the day of `now` is used, written in the style of the language
    // passed in.
    EXPECT_TRUE(filled.contains(QStringLiteral("<d>Mar 4, 2026</d>"))) << filled.toStdString();

    // A null `checked` means the text must be refused. Accepted texts are trimmed but keep their
    // case, so \" #A0B1C2 \" gives \"#A0B1C2\". Three, six and eight hex digits pass, while five
    // digits, a colour name, a non-hex digit and an empty text do not.
    const struct
    {
        const char *text;
        const char *checked;
    } colours[] = {{"#abc", "#abc"}, {" #A0B1C2 ", "#A0B1C2"}, {"#80112233", "#80112233"},
                   {"#12345", nullptr}, {"red", nullptr}, {"#abcg", nullptr}, {"", nullptr}};
    for (const auto &colour : colours) {
        SCOPED_TRACE(colour.text);
        const std::optional<QString> checked = AnnounceTemplate::checkedColor(QString::fromUtf8(colour.text));
        EXPECT_EQ(checked.has_value(), colour.checked != nullptr);
        if (checked)
            EXPECT_EQ(*checked, QString::fromUtf8(colour.checked));
    }
    // A plain http picture empties the whole result instead of just its own place, unlike a
    // missing colour, which gets a default.
    EXPECT_TRUE(AnnounceTemplate::fill(QStringLiteral("{{BGIMAGE}}"), Json {{"bg_img", "http://x.example/a.png"}},
                                               QStringLiteral("en"), now)
                    .isEmpty());
    // A page past what the view takes is refused whole.
    EXPECT_TRUE(AnnounceTemplate::fill(QStringLiteral("{{CONTENT}}"),
                                               Json {{"content", std::string(AnnounceTemplate::kMaxPageBytes, 'x')}},
                                               QStringLiteral("en"), now)
                    .isEmpty());
}

// Only a named program counts: an empty entry, another section or another
// scheme does not.
TEST(SchemeHandlers, OnlyANamedAssociationCounts)
{
    // The folders are declared before the guards, so the variables are put back before the folders
    // they point at are removed. Starting empty, they keep the associations of whoever runs the
    // test out of the lookup.
    QTemporaryDir config;
    QTemporaryDir data;
    const ScopedWebEnvironment configHome("XDG_CONFIG_HOME", config.path());
    const ScopedWebEnvironment dataHome("XDG_DATA_HOME", data.path());
    // A failed ASSERT in here only leaves the lambda, and the test goes on. The file closes when
    // the lambda returns, so its text is on disk before the next lookup.
    const auto write = [](const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Two near misses in one file: mqqapi has an entry without a program, and xhsdiscover names a
    // program but under Removed Associations.
    write(QDir(config.path()).filePath(QStringLiteral("mimeapps.list")),
          "[Default Applications]\nx-scheme-handler/mqqapi=\n[Removed Associations]\n"
          "x-scheme-handler/xhsdiscover=notes.desktop\n");
    EXPECT_FALSE(SchemeHandlers::hasHandler(QStringLiteral("mqqapi")));
    EXPECT_FALSE(SchemeHandlers::hasHandler(QStringLiteral("xhsdiscover")));
    EXPECT_FALSE(SchemeHandlers::openWithHandler(QUrl(QStringLiteral("xhsdiscover://user/1"))));
    // The second file lies under the data folder and uses a list value with a closing semicolon.
    // The lookup that failed above must now succeed, so an earlier negative answer must not stick.
    write(QDir(data.path()).filePath(QStringLiteral("applications/mimeapps.list")),
          "[Added Associations]\nx-scheme-handler/mqqapi=qq.desktop;\n");
    EXPECT_TRUE(SchemeHandlers::hasHandler(QStringLiteral("mqqapi")));
    // Schemes compare without regard to case, and an empty scheme never has a handler.
    EXPECT_TRUE(SchemeHandlers::hasHandler(QStringLiteral("MQQAPI")));
    EXPECT_FALSE(SchemeHandlers::hasHandler(QString()));
}

// Gives each page test its own server, toast recorder and window, and connects the first two to
// the process-wide hooks the pages go through.
class WebPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        HttpController::instance().setBaseUrl(server.baseUrl());
    }
    void TearDown() override
    {
        // The window goes first, so that pages still open are destroyed while the toast presenter
        // is in place.
        window.window.reset();
        // The web page test installs an opener that captures a local list by reference. That list
        // is gone once the test body ends, so the opener must not stay installed.
        SchemeHandlers::setDesktopOpener({});
        setToastPresenter(nullptr);
    }

    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(WebPagesTest, AnAnnouncementRunsNoScriptAndARefusalToasts)
{
    // The script in the content would change the title to 'ran', which gives the test something to
    // look for if it were executed.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/announce_detail"), QStringLiteral("ok"),
                         Json {{"announce_title", "Spring"},
                               {"content", "<p id='c'>hello</p><script>document.title = 'ran';</script>"},
                               {"bg_color", "#336699"}});
    AnnounceHtmlPage::open(window.get(), QStringLiteral("12"));
    auto *page = window.settledView<AnnounceHtmlPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return page->loadState().get() == AnnounceHtmlPage::shown; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/common/announce_detail")).first().query.queryItemValue(QStringLiteral("id")),
              QStringLiteral("12"));
    // The content shows; its script did not run.
    const auto contentText = [&] {
        // The test's own script call still returns results here. It yields an empty string while
        // the element does not exist yet, so the poll below can start before the document is
        // ready.
        return awaitTask(page->webView()->runJavaScript(
                             QStringLiteral("document.getElementById('c') ? document.getElementById('c').textContent : ''")))
            .toString();
    };
    ASSERT_TRUE(processEventsUntil([&] { return contentText() == QLatin1String("hello"); }, 30s));
    // \"Spring\" comes from announce_title; had the content's script run, this would read \"ran\".
    EXPECT_EQ(awaitTask(page->webView()->runJavaScript(QStringLiteral("document.title"))).toString(),
              QStringLiteral("Spring"));
    // The web view takes the focus first, so closing by Escape is checked with the page content
    // focused.
    page->webView()->view()->setFocus();
    window.pressEscape();
    window.waitUntilClear();
    ASSERT_EQ(window.top(), nullptr);

    // The same path now answers with a refusal, whose message must reach the user as a toast.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/announce_detail"), QStringLiteral("fail"),
                         nullptr, QStringLiteral("公告不存在"));
    AnnounceHtmlPage::open(window.get(), QStringLiteral("13"));
    page = window.settledView<AnnounceHtmlPage>();
    ASSERT_TRUE(processEventsUntil([&] { return page->loadState().get() == AnnounceHtmlPage::failed; }));
    // With no toasts the index is -1, for which value() returns an empty string, so the check
    // fails instead of reading out of range.
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("公告不存在"));
    EXPECT_TRUE(page->shownHtml().isEmpty());
}

TEST_F(WebPagesTest, TheWebPageSendsItsAgentShowsProgressAndHandsOnOutsideLinks)
{
    // An empty configuration folder means that xhsdiscover has no handler at first.
    QTemporaryDir config;
    const ScopedWebEnvironment configHome("XDG_CONFIG_HOME", config.path());
    QList<QUrl> handedOn;
    // Collects the links instead of starting a desktop program, and reports success as a working
    // opener would.
    SchemeHandlers::setDesktopOpener([&](const QUrl &url) {
        handedOn.append(url);
        return true;
    });
    FakeResponse page;
    page.contentType = "text/html";
    // The link is fixed over the full page, so a click at the centre hits it whatever the window
    // size.
    page.body = "<html><body style='margin:0'><a id='out' href='xhsdiscover://user/1' "
                "style='display:block;position:fixed;left:0;top:0;width:100%;height:100%'>out</a></body></html>";
    server.reply(QStringLiteral("GET"), QStringLiteral("/help"), page);

    // This setting is the fallback: a file address and a text that is no address must both turn
    // into it.
    ScopedAppSetting website {"website_url", server.baseUrl() + QStringLiteral("/help")};
    EXPECT_EQ(WebPage::addressToLoad(QUrl(QStringLiteral("file:///etc/passwd"))), QUrl(server.baseUrl() + "/help"));
    EXPECT_EQ(WebPage::addressToLoad(QUrl(QStringLiteral("not an address"))), QUrl(server.baseUrl() + "/help"));

    auto *web = new WebPage(QUrl(server.baseUrl() + QStringLiteral("/help")), QString(), false);
    EXPECT_FALSE(web->isProgressShown());
    EXPECT_EQ(web->contactButton(), nullptr);
    EXPECT_TRUE(web->titleLabel()->text().isEmpty());
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showHeader = false;
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), web, std::move(options));
    QSignalSpy finished(web->webView(), &WebViewWidget::loadFinished);
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }, 30s));
    EXPECT_FALSE(web->isProgressShown());
    // The fake server keeps the request as received, which shows that the agent was set before the
    // first load.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/help")).first().headers.value("user-agent"), WebPage::kUserAgent.toUtf8());

    // A click of the user's on the link that covers the page.
    const auto clickLink = [&] {
        // QWebEngineView takes its input through its focus proxy, so a click sent to the view
        // itself would not reach the page.
        QWidget *surface = web->webView()->view()->focusProxy();
        ASSERT_NE(surface, nullptr);
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
    };
    // Without a handler the link goes nowhere; the page stays.
    clickLink();
    // The result is ignored on purpose: nothing should arrive, so the full two seconds normally
    // pass before the list is checked.
    processEventsUntil([&] { return !handedOn.isEmpty(); }, 2s);
    EXPECT_TRUE(handedOn.isEmpty());
    QFile list(QDir(config.path()).filePath(QStringLiteral("mimeapps.list")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/xhsdiscover=notes.desktop\n");
    // Closing flushes the text, so the lookup on the next line can read it.
    list.close();
    EXPECT_TRUE(SchemeHandlers::hasHandler(QStringLiteral("xhsdiscover")));
    // The page has stayed open since the first click, so this also shows that the handler is
    // looked up for each click and not once at loading.
    clickLink();
    ASSERT_TRUE(processEventsUntil([&] { return !handedOn.isEmpty(); }, 20s));
    EXPECT_EQ(handedOn.first(), QUrl(QStringLiteral("xhsdiscover://user/1")));
    // The view must still be at /help, because the link was handed on and not navigated to.
    EXPECT_EQ(web->webView()->url(), QUrl(server.baseUrl() + QStringLiteral("/help")));
}

TEST_F(WebPagesTest, AVideoThatCannotPlayToastsAndClosesAndALoadingOneClosesOnAnOutsideClick)
{
    // Time stands still until the test advances it, which makes the delay before the failure toast
    // exact.
    ScopedManualTimers timers;
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtVideoPlayer>());
    QCoro::Task<> failing = VideoPlayerPage::show(window.get(), QStringLiteral("file:///etc/passwd"));
    auto *page = window.settledView<VideoPlayerPage>();
    ASSERT_NE(page, nullptr);
    // The page already counts as failed while no toast has been shown; the toast comes only after
    // kFailureToastDelayMs, and then the page closes by itself.
    EXPECT_TRUE(page->hasFailed());
    EXPECT_TRUE(toasts.messages.isEmpty());
    timers.advance(VideoPlayerPage::kFailureToastDelayMs);
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("视频播放失败"));
    window.waitUntilClear();

    // A bundled asset path is turned into a qrc address, so that it plays from the program's
    // resources.
    EXPECT_EQ(VideoPlayerPage::sourceUrl(QStringLiteral("assets/video/intro.mp4")),
              QUrl(QStringLiteral("qrc:/assets/video/intro.mp4")));
    // This test sets up no reply for the path, and the page must be neither loaded nor failed when
    // the click outside arrives.
    QCoro::Task<> loading = VideoPlayerPage::show(window.get(), server.baseUrl() + QStringLiteral("/never.mp4"));
    page = window.settledView<VideoPlayerPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->hasFailed());
    EXPECT_FALSE(page->isLoaded());
    window.clickBarrier();
    window.waitUntilClear();
    EXPECT_EQ(window.top(), nullptr);
}

// A one-second VP8 video made here by GStreamer, served over HTTP: it plays,
// loops, and Space pauses it. It runs in its own test entry ("media_tests"),
// whose leak check unwinds whole stacks: Qt Multimedia's video window keeps
// its backing store, which only a whole stack tells apart from a leak of ours.
TEST_F(WebPagesTest, AServedVideoLoadsPlaysLoopedAndSpacePausesIt)
{
    // An unset or empty variable skips the test before the encoder or the player is touched.
    if (qEnvironmentVariableIsEmpty("PIMO_SERVED_VIDEO_TEST"))
        GTEST_SKIP() << "runs in the media_tests entry";
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtVideoPlayer>());
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("intro.webm"));
    QProcess encoder;
    // The clip's length follows from its arguments: 25 buffers at 25 frames a second make one
    // second.
    encoder.start(QStringLiteral("gst-launch-1.0"),
                  {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=25"),
                   QStringLiteral("!"), QStringLiteral("video/x-raw,width=160,height=120,framerate=25/1"),
                   QStringLiteral("!"), QStringLiteral("vp8enc"), QStringLiteral("!"), QStringLiteral("webmmux"),
                   QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path});
    // This is false when the program cannot be started or takes over a minute. An encoder that
    // ends with an error still passes here, so the file is also checked for being there and not
    // empty.
    ASSERT_TRUE(encoder.waitForFinished(60000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    FakeResponse video;
    video.contentType = "video/webm";
    video.body = file.readAll();
    ASSERT_FALSE(video.body.isEmpty());
    server.reply(QStringLiteral("GET"), QStringLiteral("/intro.webm"), video);

    QCoro::Task<> shown = VideoPlayerPage::show(window.get(), server.baseUrl() + QStringLiteral("/intro.webm"));
    auto *page = window.settledView<VideoPlayerPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return page->isLoaded() && page->player()->isPlaying(); }, 30s));
    // Looping matters for the pause check too: a clip that ended after its one second would also
    // stop playing, without any key press.
    EXPECT_EQ(page->player()->player()->loops(), QMediaPlayer::Infinite);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return !page->player()->isPlaying(); }, 10s));
    window.pressEscape();
    window.waitUntilClear();
}

} // namespace
