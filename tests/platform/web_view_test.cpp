/*
 * Drives a real WebViewWidget through string pages, scripts and navigation decisions. The fixture
 * gives each test a fresh widget and waits in the event loop, because loads and script messages
 * arrive asynchronously. Channels are added before the page is loaded, and spies are set up before
 * the action whose signal they count.
 */
#include "platform/web_view.h"

#include "support/await_task.h"

#include "common/errors.h"
#include "support/test_environment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class WebViewTest : public ::testing::Test
{
protected:
    bool loadAndWait(const QString &html)
    {
        // Connected before the load starts, so that no finish is missed. The signal's first
        // argument tells whether the load succeeded; a timeout gives false without reading the
        // empty spy.
        QSignalSpy finished(view.get(), &WebViewWidget::loadFinished);
        view->loadHtml(html);
        return processEventsUntil([&] { return finished.count() > 0; }, 30s) && finished.at(0).at(0).toBool();
    }

    std::unique_ptr<WebViewWidget> view = std::make_unique<WebViewWidget>();
};

TEST_F(WebViewTest, StringPagesPostOnNamedChannels)
{
    view->addScriptChannel(QStringLiteral("OnSaveImage"));
    view->addScriptChannel(QStringLiteral("OnClose"));
    QSignalSpy messages(view.get(), &WebViewWidget::messageReceived);

    // Posted while the page is still being built: the message waits for the
    // channel instead of getting lost.
    ASSERT_TRUE(loadAndWait(QStringLiteral("<html><body><script>OnSaveImage.postMessage('data:image/png;base64,AA');"
                                           "</script></body></html>")));
    ASSERT_TRUE(processEventsUntil([&] { return messages.count() >= 1; }, 20s));
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("OnSaveImage"));
    EXPECT_EQ(messages.at(0).at(1).toString(), QStringLiteral("data:image/png;base64,AA"));

    // The script posts a number, but the message arrives as the text "42".
    awaitTask(view->runJavaScript(QStringLiteral("OnClose.postMessage(42); Unknown = 1;")));
    ASSERT_TRUE(processEventsUntil([&] { return messages.count() >= 2; }, 20s));
    EXPECT_EQ(messages.at(1).at(0).toString(), QStringLiteral("OnClose"));
    EXPECT_EQ(messages.at(1).at(1).toString(), QStringLiteral("42"));
}

TEST_F(WebViewTest, RunsScriptsAndGivesTheirValue)
{
    ASSERT_TRUE(loadAndWait(QStringLiteral("<html><body><div id='x'>7</div></body></html>")));

    // textContent is the string "7"; the multiplication turns it into a number, giving 42.
    EXPECT_EQ(awaitTask(view->runJavaScript(QStringLiteral("document.getElementById('x').textContent * 6"))).toInt(),
              42);
    // A string page reads no local file.
    const QVariant local = awaitTask(view->runJavaScript(
        QStringLiteral("var r = new XMLHttpRequest(); try { r.open('GET', 'file:///etc/hostname', false); r.send(); "
                       "r.responseText } catch (e) { 'refused' }")));
    EXPECT_EQ(local.toString(), QStringLiteral("refused"));
}

TEST_F(WebViewTest, RefusesUnsafeLoadsAndNavigations)
{
    // The HTML is the same harmless text in both calls, so the refusal comes from the base URL
    // alone.
    EXPECT_THROW(view->loadHtml(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("file:///home/"))), ArgumentError);
    EXPECT_THROW(view->loadHtml(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("https://example.com/"))),
                 ArgumentError);
    EXPECT_THROW(view->loadUrl(QUrl(QStringLiteral("file:///etc/passwd"))), ArgumentError);
    // Scripts use a channel as a global name, as in OnClose.postMessage, so a name with a space or
    // a leading digit could not be written there.
    EXPECT_THROW(view->addScriptChannel(QStringLiteral("On Close")), ArgumentError);
    EXPECT_THROW(view->addScriptChannel(QStringLiteral("1st")), ArgumentError);

    QList<QUrl> asked;
    view->setNavigationFilter([&asked](const QUrl &url) {
        asked.append(url);
        // Refuses addresses with a query, which makes the answer differ between the two https
        // main-frame cases.
        return !url.hasQuery();
    });
    struct Case
    {
        const char *url;
        bool mainFrame;
        bool allowed;
    };
    const Case cases[] = {
        {"https://open.example.com/connect/qrconnect", true, true},
        {"https://api.example.com/wx_conn/?code=abc&state=s", true, false},
        {"https://ads.example.com/frame?x=1", false, true}, // sub-frames are not the filter's
        {"file:///etc/passwd", true, false},
        {"file:///etc/passwd", false, false},
        {"weixin://dl/scan", true, false},
        {"data:text/html,<p>x</p>", true, true},
        {"qrc:/html/chart.html", true, true},
        {"about:blank", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(view->allowsNavigation(QUrl(QString::fromLatin1(c.url)), c.mainFrame), c.allowed) << c.url;
    // Nine cases but two calls, so seven were decided without the filter. Of the four refused
    // addresses only the wx_conn one has a query; the filter would have let the file and weixin
    // ones through.
    EXPECT_EQ(asked.size(), 2);
}

} // namespace
