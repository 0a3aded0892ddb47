/*
 * Checks how the version history page loads its list page by page, what it shows at the end of the
 * list and which entry it marks as current. The page takes its data from a fetcher function, so
 * the tests hand it prepared lists, a fetch that waits for a trigger or one that throws. Loading
 * is asynchronous, so each list test polls the page's state before it looks at the widgets.
 */
#include "features/settings/app_version_history_page.h"

#include "support/await_task.h"
#include "support/test_environment.h"
#include "widgets/markdown_view.h"
#include "widgets/zy_progress_indicator.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

namespace {

// The codes fall from firstCode, newest first: a count of 4 from 40 gives 40, 39, 38 and 37.
QList<Version> historyVersions(int count, qint64 firstCode)
{
    QList<Version> list;
    for (int i = 0; i < count; ++i) {
        Version version;
        version.versionCode = firstCode - i;
        version.versionName = QStringLiteral("1.%1").arg(firstCode - i);
        version.releaseNotes = QStringLiteral("- change %1").arg(i);
        version.releaseTime = 1700000000;
        list.append(version);
    }
    return list;
}

// The fetcher captures this, so the server has to outlive the pages that use it.
struct HistoryServer
{
    QList<int> asked;
    QList<QList<Version>> pages;

    AppVersionHistoryPage::PageFetcher fetcher()
    {
        return [this](int page) -> QCoro::Task<QList<Version>> {
            asked.append(page);
            // Page numbers start at 1, and a page past the last prepared one is empty.
            co_return page <= pages.size() ? pages.at(page - 1) : QList<Version> {};
        };
    }
};

} // namespace

TEST(AppVersionHistoryPage, AShortFirstPageEndsTheListAndAFullOneLoadsMoreNearTheEnd)
{
    HistoryServer server;
    // 19 entries are one short of the 20 that make a full page, so the page must not ask for a
    // second one.
    server.pages = {historyVersions(19, 100)};
    {
        AppVersionHistoryPage page(server.fetcher());
        page.resize(420, 600);
        page.show();
        ASSERT_TRUE(processEventsUntil([&] { return !page.versions().isEmpty(); }));
        drainEvents();
        EXPECT_FALSE(page.hasMore());
        EXPECT_EQ(page.footerText(), QStringLiteral("没有更多了"));
        EXPECT_EQ(server.asked, QList<int> {1});
    }

    server.asked.clear();
    // The second page continues the codes: 100 to 81, then 80 to 78.
    server.pages = {historyVersions(20, 100), historyVersions(3, 80)};
    AppVersionHistoryPage page(server.fetcher());
    // The low window makes the list much taller than its view, so the end is out of reach at
    // first.
    page.resize(420, 300);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.versions().size() == 20; }));
    drainEvents();
    // Far from the end: no second page yet.
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    // Without this distance the second page would be due at once and the next check would mean
    // nothing.
    ASSERT_GT(bar->maximum(), AppVersionHistoryPage::kLoadMoreDistance);
    EXPECT_EQ(server.asked, QList<int> {1});
    // Page Down until within reach of the end.
    page.setFocus();
    // The condition mirrors the page's own limit, so the key presses stop as soon as loading more
    // is due.
    while (bar->maximum() - bar->value() >= AppVersionHistoryPage::kLoadMoreDistance)
        QTest::keyClick(&page, Qt::Key_PageDown);
    ASSERT_TRUE(processEventsUntil([&] { return page.versions().size() == 23; }));
    // Scrolling near the end asked for page 2 once, and its 3 entries end the list.
    EXPECT_EQ(server.asked, (QList<int> {1, 2}));
    EXPECT_EQ(page.footerText(), QStringLiteral("没有更多了"));
}

// While a page is on its way the list ends in the common spinner, not in a
// footer text; the answer replaces it.
TEST(AppVersionHistoryPage, APageOnItsWayShowsTheSpinnerInPlaceOfTheFooter)
{
    // The fetch waits for the gate's trigger.
    QAction gate;
    const QList<Version> first = historyVersions(3, 100);
    AppVersionHistoryPage page([&](int) -> QCoro::Task<QList<Version>> {
        // The lambda refers to gate and first, which are declared before the page and so outlive
        // it.
        co_await qCoro(&gate, &QAction::triggered);
        co_return first;
    });
    page.resize(420, 600);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.isLoading(); }));
    drainEvents();
    EXPECT_NE(page.findChild<ZyProgressIndicator *>(QStringLiteral("VersionLoading")), nullptr);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("VersionFooter")), nullptr);

    gate.trigger();
    // Both are awaited, since the entries could be there before the loading state ends.
    ASSERT_TRUE(processEventsUntil([&] { return page.versions().size() == 3 && !page.isLoading(); }));
    drainEvents();
    EXPECT_EQ(page.findChild<ZyProgressIndicator *>(QStringLiteral("VersionLoading")), nullptr);
    const QLabel *footer = page.findChild<QLabel *>(QStringLiteral("VersionFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), QStringLiteral("没有更多了"));
}

TEST(AppVersionHistoryPage, TheCurrentEntryIsTheRunningBuildElseTheNewestOlderOne)
{
    QList<Version> list = historyVersions(4, 40); // codes 40, 39, 38, 37
    // The codes are now 40, 0, 38 and 37. A running 39 therefore has no entry of its own and falls
    // to 38 at index 2. A running 0 must match nothing, although the second entry holds 0.
    list[1].versionCode = 0;                      // an entry without a number
    struct Case
    {
        const char *name;
        qint64 running;
        std::optional<qsizetype> current;
    };
    const QList<Case> cases {
        {"exact", 38, 2},
        {"the newest is current", 40, 0},
        {"between entries: the newest smaller", 39, 2},
        {"newer than all", 99, 0},
        {"older than all", 10, std::nullopt},
        {"no build number", 0, std::nullopt},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(AppVersionHistoryPage::visibleCurrentVersion(list, item.running), item.current);
    }
    EXPECT_EQ(AppVersionHistoryPage::visibleCurrentVersion({}, 5), std::nullopt);
    // A time of zero or below counts as missing, and today's date stands in for it.
    EXPECT_EQ(AppVersionHistoryPage::releaseDateOf(0), QDate::currentDate());
    EXPECT_EQ(AppVersionHistoryPage::releaseDateOf(-4), QDate::currentDate());
}

TEST(AppVersionHistoryPage, EntriesShowTheirTagsNotesFallbackAndAFailedFirstPageSaysSo)
{
    HistoryServer server;
    QList<Version> list = historyVersions(2, 20);
    // With the Markdown notes empty the entry has to fall back on the plain ones.
    list[0].releaseNotes.clear();
    list[0].releaseNotesPlain = QStringLiteral("plain notes");
    list[1].releaseNotes = QStringLiteral("![x](file:///etc/hostname)");
    server.pages = {list};
    AppVersionHistoryPage page(server.fetcher());
    page.setRunningVersionCode(20);
    page.resize(420, 600);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.versions().size() == 2; }));
    // The newest is both current and latest.
    EXPECT_EQ(page.findChildren<QLabel *>(QStringLiteral("VersionCurrentTag")).size(), 1);
    EXPECT_EQ(page.findChildren<QLabel *>(QStringLiteral("VersionLatestTag")).size(), 1);
    const QList<MarkdownView *> notes = page.findChildren<MarkdownView *>(QStringLiteral("VersionNotes"));
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes.first()->toPlainText(), QStringLiteral("plain notes"));
    // Rendering makes the notes ask for their picture, so the refusal can be counted.
    page.grab();
    EXPECT_GT(notes.last()->refusedResourceCount(), 0);

    const auto failing = [](int) -> QCoro::Task<QList<Version>> {
        throw std::runtime_error("offline");
        // Never reached, but co_return makes the lambda a coroutine, so the exception travels in
        // the task and is not thrown at the call.
        co_return QList<Version> {};
    };
    AppVersionHistoryPage empty(failing);
    // This page is not shown, so loading does not wait for that. The failed page still moves
    // nextPage on to 2.
    ASSERT_TRUE(processEventsUntil([&] { return !empty.isLoading() && empty.nextPage() == 2; }));
    EXPECT_EQ(empty.footerText(), QStringLiteral("暂无版本记录"));
}
