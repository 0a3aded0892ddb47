/*
 * Checks where jumpDocument() sends a link, by swapping the process-wide URL launcher and page
 * openers for ones that write down what they were given. Since both are shared state, each case
 * puts replacements in before the call and takes them out again afterwards.
 */
#include "widgets/jump_document.h"

#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "support/scoped_static_site.h"

#include <gtest/gtest.h>

namespace {

// Records where each document went: the browser, the web page or the player.
class DocumentRecorder
{
public:
    DocumentRecorder()
    {
        PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>([this](const QUrl &url) {
            opened.append(QStringLiteral("browser ") + url.toString());
            return true;
        }));
        documentPageOpeners().webPage = [this](QWidget *, const QString &title, const QUrl &url) {
            opened.append(QStringLiteral("page ") + title + u' ' + url.toString());
        };
        documentPageOpeners().videoPage
            = [this](QWidget *, const QUrl &url) { opened.append(QStringLiteral("video ") + url.toString()); };
    }
    // The launcher and the openers hold lambdas that capture this, so they have to be replaced
    // before the recorder goes.
    ~DocumentRecorder()
    {
        documentPageOpeners() = {};
        PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>());
    }
    QStringList opened;
};

TEST(JumpDocument, OpensEachLinkWhereItsKindBelongs)
{
    const ScopedAppSetting videoHost("tutorial_video_host", QStringLiteral("video.example"));
    const struct
    {
        QString link;
        // Destination and address as the recorder writes them; empty means that nothing may open.
        QString opened;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("  "), QString()},
        {QStringLiteral("https://www.video.example/v/1"), QStringLiteral("browser https://www.video.example/v/1")},
        {QStringLiteral("https://cdn.example/tour.MP4"), QStringLiteral("video https://cdn.example/tour.MP4")},
        {QStringLiteral("https://doc.example/help"), QStringLiteral("page 帮助 https://doc.example/help")},
        // Plain http never reaches the in-app page; other schemes go nowhere.
        {QStringLiteral("http://doc.example/help"), QStringLiteral("browser http://doc.example/help")},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("https:///no-host"), QString()},
    };
    for (const auto &item : cases) {
        // A fresh recorder for each link keeps the lists apart, and comparing the whole list also
        // catches a link opened twice.
        DocumentRecorder recorder;
        jumpDocument(nullptr, QStringLiteral("帮助"), item.link);
        EXPECT_EQ(recorder.opened, item.opened.isEmpty() ? QStringList() : QStringList {item.opened})
            << item.link.toStdString();
    }
}

TEST(JumpDocument, GoesToTheBrowserUntilThePagesAreInstalled)
{
    // The application installs the pages at start-up; without them a
    // document goes to the browser.
    const DocumentPageOpeners installed = documentPageOpeners();
    documentPageOpeners() = {};
    QStringList opened;
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>([&opened](const QUrl &url) {
        opened.append(url.toString());
        return true;
    }));
    // An .mp4 link would go to the player if the openers were set, so this covers the fallback for
    // video as well.
    jumpDocument(nullptr, QStringLiteral("帮助"), QStringLiteral("https://doc.example/a.mp4"));
    // The launcher above refers to the local list, so it is replaced before the list goes out of
    // scope.
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>());
    documentPageOpeners() = installed;
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://doc.example/a.mp4")});
}

} // namespace
