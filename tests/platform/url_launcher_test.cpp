/*
 * Feeds links to a QtUrlLauncher whose opener is a lambda, so no real program starts and the test
 * sees what would be handed on.
 */
#include "platform/url_launcher.h"

#include <QUrl>

#include <gtest/gtest.h>

TEST(UrlLauncherTest, HandsOnlyWebMailAndTelephoneLinksToTheDesktop)
{
    struct Case
    {
        const char *url;
        bool launched;
    };
    const Case cases[] = {
        {"https://example.com/help?x=1", true},
        {"HTTP://example.com", true},
        {"mailto:someone@example.com?subject=Hi", true},
        {"tel:+8613800000000", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"weixin://dl/scan", false},
        {"https://", false},
        {"mailto:", false},
        {"/home/user/file.txt", false},
        {"", false},
    };
    for (const Case &c : cases) {
        QList<QUrl> opened;
        QtUrlLauncher launcher([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(launcher.launchUrl(url), c.launched) << c.url;
        // A refused link must not reach the opener at all; returning false is not enough.
        EXPECT_EQ(opened.size(), c.launched ? 1 : 0) << c.url;
        EXPECT_EQ(UrlLauncher::isSupportedUrl(url), c.launched) << c.url;
    }
}

TEST(UrlLauncherTest, ReportsFalseWhenNoProgramOpensTheLink)
{
    QtUrlLauncher launcher([](const QUrl &) { return false; });

    EXPECT_FALSE(launcher.launchUrl(QUrl(QStringLiteral("tel:10086"))));
}
