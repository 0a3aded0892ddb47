/*
 * Exercises the rules behind a notice: how its colour text is read, what a tap opens, and how the
 * tap is remembered. A tap goes through OverviewNotice::open, which tries the announcement, then
 * the address, and shows a dialog when there is no link. Hooks, launcher registry, key-value store
 * and log are process-wide, so the tests set up the hooks they need before calling open. The
 * recorder class catches what would otherwise leave for a page or the desktop.
 */
#include "features/home/overview/overview_notice.h"

#include "support/dialog_test_window.h"

#include "common/digests.h"
#include "common/file_logger.h"
#include "features/home/overview/overview_hooks.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>

#include <memory>

namespace {

// The address has no default, so each test says whether there is one. The text is the same for
// every notice made here, and so is the store key derived from it.
NoticeBean noticeWith(std::optional<QString> url, std::optional<QString> announceId = std::nullopt)
{
    NoticeBean notice;
    notice.show = true;
    notice.title = QStringLiteral("维护通知");
    notice.text = QStringLiteral("今晚 23:00 起服务器维护一小时");
    notice.url = std::move(url);
    notice.announceId = std::move(announceId);
    return notice;
}

QString readLog()
{
    // Flushing comes first so that lines still held by the logger are in the file when it is read.
    // If the file can't be opened the result is empty, and the checks for a line then fail.
    FileLogger::instance().flushLogs();
    QFile file(FileLogger::instance().getLogFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Records what a tap hands to the settings' pages and to the desktop; the
// desktop side keeps the real launcher's rule of what it takes.
class NoticeOpeners
{
public:
    NoticeOpeners()
    {
        overviewHooks().openAnnouncement = [this](const QString &id) { announcements.append(id); };
        overviewHooks().openWebPage = [this](const QUrl &address, const QString &title) {
            webPages.append({address, title});
        };
        // An address lands in the desktop list only after passing both OverviewNotice::open and
        // QtUrlLauncher, so an empty list means that one of them held it back.
        PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>([this](const QUrl &url) {
            desktop.append(url);
            return true;
        }));
    }
    // The hooks' lambdas hold this object, so they are emptied before it goes.
    ~NoticeOpeners() { overviewHooks() = {}; }

    QStringList announcements;
    QList<QPair<QUrl, QString>> webPages;
    QList<QUrl> desktop;
};

TEST(OverviewNotice, ReadsColourTextsAsHexadecimalArgb)
{
    struct Case
    {
        const char *text;
        quint32 argb;
    };
    const Case cases[] = {
        {"#0F0", 0xFF00FF00}, // three digits, doubled
        {"80FF0000", 0x80FF0000}, // eight digits: alpha first
        {"FF0000", 0xFFFF0000}, // six digits: opaque
        {"#ff8800", 0xFFFF8800}, // lower case
        {"0x80FF0000", 0x80FF0000}, // "0x" dropped
        {" # 0F 0 ", 0xFF00FF00}, // blanks dropped
        {"0xFF\t00FF00", 0xFF00FF00}, // a tab is a blank too
        {"1234", 0xFF001234}, // padded with 0, then opaque
        {"ABCDE12", 0xFABCDE12}, // seven digits: one F in front
        {"11223344556", 0x23344556}, // the last eight count
        {"", 0xFF000000}, // empty
        {"#", 0xFF000000}, // nothing left
        {"red", 0xFF000000}, // not hexadecimal
        {"#12G456", 0xFF000000},
        {"-FF0000", 0xFF000000},
        {"+FF0000", 0xFF000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Whatever can't be read comes out as opaque black, 0xFF000000, the same as an empty text.
        // One bad character spoils the whole text; the good digits around it are not used.
        EXPECT_EQ(OverviewNotice::colorFromHex(QString::fromUtf8(c.text)).rgba(), c.argb);
    }
    // Only texts up to 200 characters are read.
    EXPECT_EQ(OverviewNotice::colorFromHex(QString(192, u' ') + QStringLiteral("80FF0000")).rgba(), 0x80FF0000);
    // The length counts before blanks are dropped: 192 + 8 = 200 characters are still read, while
    // 193 + 8 = 201 give black although the same eight digits remain.
    EXPECT_EQ(OverviewNotice::colorFromHex(QString(193, u' ') + QStringLiteral("80FF0000")).rgba(), 0xFF000000);
}

TEST(OverviewNotice, FillsWithItsOwnColourOrTheTintFaintly)
{
    NoticeBean notice;
    const QColor tint = QColor::fromRgba(0xFF2196F3);
    // Without a colour of its own the notice takes the tint's red, green and blue, and the alpha
    // becomes 0x1A, about a tenth.
    EXPECT_EQ(OverviewNotice::background(notice, tint).rgba(), 0x1A2196F3);
    notice.bgColor = QStringLiteral("#0F0");
    // A colour of its own replaces the tint entirely and keeps its own alpha, here opaque.
    EXPECT_EQ(OverviewNotice::background(notice, tint).rgba(), 0xFF00FF00);
    // A colour the server sent but left empty is read like any other text.
    notice.bgColor = QString();
    EXPECT_EQ(OverviewNotice::background(notice, tint).rgba(), 0xFF000000);
}

TEST(OverviewNotice, OpensOnlyHttpsAddressesInTheApp)
{
    struct Case
    {
        const char *address;
        bool inApp;
        bool toDesktop;
    };
    const Case cases[] = {
        {"https://example.com/notice?id=3", true, false},
        {"  HTTPS://Example.com/a  ", true, false},
        {"http://example.com/notice", false, true},
        {"https://", false, false},
        {"https:///path-only", false, false},
        {"javascript:alert(document.cookie)", false, false},
        {"JavaScript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        {"data:text/html,<script>alert(1)</script>", false, false},
        {"mailto:help@example.com", false, true},
        {"//example.com/no-scheme", false, false},
        {"not an address at all", false, false},
        {"https://exa mple.com", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        // Fresh for each row, so the lists start empty and the counts below belong to this address
        // alone.
        NoticeOpeners openers;
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(OverviewNotice::inAppWebAddress(address).has_value(), c.inApp);
        // Three outcomes are possible: https with a host opens in the app, plain http and mailto
        // go to the desktop, and the rest reaches neither.
        OverviewNotice::open(noticeWith(address));
        // This has to stop the test on a mismatch, since the lines below index the first entry.
        ASSERT_EQ(openers.webPages.size(), c.inApp ? 1 : 0);
        if (c.inApp) {
            EXPECT_EQ(openers.webPages[0].first.scheme(), QStringLiteral("https"));
            EXPECT_EQ(openers.webPages[0].first.host(), QStringLiteral("example.com"));
            EXPECT_EQ(openers.webPages[0].second, QStringLiteral("维护通知"));
        }
        EXPECT_EQ(openers.desktop.size(), c.toDesktop ? 1 : 0);
        EXPECT_TRUE(openers.announcements.isEmpty());
    }
    EXPECT_FALSE(OverviewNotice::inAppWebAddress(QString()).has_value());
}

TEST(OverviewNotice, TapOpensTheAnnouncementFirstThenTheAddressAndRemembersTheText)
{
    NoticeOpeners openers;
    const NoticeBean both = noticeWith(QStringLiteral("https://example.com"), QStringLiteral("42"));
    const QString key = QStringLiteral("notice_") + generateMD5(*both.text);
    EXPECT_EQ(OverviewNotice::storeKey(*both.text), key);
    // Needs a store without this key. Other tests open notices with the same text, so what they
    // wrote must not be left here.
    EXPECT_FALSE(KeyValueStore::instance().hasData(key));

    OverviewNotice::open(both);
    EXPECT_EQ(openers.announcements, QStringList {QStringLiteral("42")});
    // With both links set, the announcement wins and the address is not opened as well.
    EXPECT_TRUE(openers.webPages.isEmpty());
    EXPECT_TRUE(KeyValueStore::instance().readBool(key));

    // Blank identifiers count as none.
    OverviewNotice::open(noticeWith(QStringLiteral("https://example.com/b"), QStringLiteral("  ")));
    ASSERT_EQ(openers.webPages.size(), 1);
    EXPECT_EQ(openers.webPages[0].first, QUrl(QStringLiteral("https://example.com/b")));
    EXPECT_EQ(openers.announcements.size(), 1);
}

TEST(OverviewNotice, TapWithoutLinkShowsTheNoticeWithTheServiceLink)
{
    DialogTestWindow window;
    NoticeBean notice = noticeWith(std::nullopt);
    // With text and title absent, the fallbacks are used for showing and, further down, for the
    // store key too. All notices without a text therefore share one key.
    notice.text.reset();
    notice.title.reset();
    EXPECT_EQ(OverviewNotice::displayText(notice), QStringLiteral("加载配置失败，请稍后再试"));
    EXPECT_EQ(OverviewNotice::displayTitle(notice), QStringLiteral("公告"));
    EXPECT_FALSE(OverviewNotice::hasLink(notice));

    OverviewNotice::open(notice);
    auto *view = window.settledView<TipDialogView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->messageLabel()->text(), QStringLiteral("加载配置失败，请稍后再试"));
    EXPECT_NE(view->serviceButton(), nullptr);
    EXPECT_TRUE(
        KeyValueStore::instance().readBool(OverviewNotice::storeKey(QStringLiteral("加载配置失败，请稍后再试"))));
    // The dialog is closed and waited for while its window still exists.
    clickCentre(view->okButton());
    window.waitUntilClear();
}

TEST(OverviewNotice, PagesThatAreNotInstalledLeaveALineInTheLog)
{
    // Empty hooks stand for pages that nobody installed; open must cope with that and not call an
    // empty function.
    overviewHooks() = {};
    OverviewNotice::open(noticeWith(std::nullopt, QStringLiteral("7")));
    OverviewNotice::open(noticeWith(QStringLiteral("https://example.com")));
    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("no announcement page to open"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("no in-app web page"))) << log.toStdString();
    // Opened or not, the notice was used.
    EXPECT_TRUE(KeyValueStore::instance().readBool(OverviewNotice::storeKey(*noticeWith({}).text)));
}

} // namespace
