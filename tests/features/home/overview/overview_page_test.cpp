/*
 * Shows the overview page off screen and changes the process-wide state it watches: the published
 * notice, the signed-in user, the profile and the current book. The page must react both when it
 * is built and while it stands, adding or removing the notice bar and the backup reminder and
 * closing pushed pages. The fixture empties the hooks before each test and resets hooks, notice,
 * sign-in and backup setting afterwards, so a test sets only what it needs. Pointers to the bar or
 * the reminder are fetched again after a change, because the page may have dropped the old widget.
 */
#include "features/home/overview/overview_page.h"

#include "support/click_sound_recorder.h"
#include "support/signed_in_user.h"
#include "support/fake_responsive_dialogs.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "core/controllers/user_controller.h"
#include "features/home/home_shell_controller.h"
#include "features/home/overview/marquee_text.h"
#include "features/home/overview/notice_bar.h"
#include "features/home/overview/overview_hooks.h"
#include "features/home/overview/overview_notice.h"
#include "platform/key_value_store.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Showing and pinning are separate: show decides whether the notice may appear at all, pin whether
// it survives a tap.
NoticeBean noticeOf(const QString &text, bool pin, bool show = true)
{
    NoticeBean notice;
    notice.show = show;
    notice.text = text;
    notice.pin = pin;
    // Taps open the announcement hook, so no dialog stands in the way.
    notice.announceId = QStringLiteral("1");
    return notice;
}

void publishNotice(std::optional<NoticeBean> notice)
{
    // The whole value is replaced, so a page already standing sees the change; std::nullopt
    // withdraws the notice.
    DataCenter::instance().versionCheck().notice().replace(std::move(notice));
}

void setAutoBackup(bool on)
{
    // Works on a copy and puts the whole profile back, which keeps its other fields and lets the
    // page hear of the change.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.auto_backup = on;
    DataCenter::instance().profile().replace(profile);
}

// The process-wide state the page reads, put back after each case.
class OverviewPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the root pages the start-up installs.
        overviewHooks() = {};
        // The hook holds the fixture, so TearDown has to empty it before the fixture goes.
        overviewHooks().openAnnouncement = [this](const QString &) { ++announcements; };
    }
    // Runs once the test body's own pages are destroyed, so none of them reacts to these resets.
    // User 0 stands for signed out.
    void TearDown() override
    {
        overviewHooks() = {};
        publishNotice(std::nullopt);
        signInForTest(0);
        setAutoBackup(false);
    }

    std::unique_ptr<OverviewPage> shownPage(int width = 1200, int height = 700)
    {
        auto page = std::make_unique<OverviewPage>();
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->resize(width, height);
        page->show();
        return page;
    }

    static void tap(NoticeBar *bar)
    {
        // A failed ASSERT leaves only this helper, not the calling test, so callers that go on to
        // use the bar check it themselves.
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar->tapArea(), Qt::LeftButton, {}, bar->rect().center());
        // Lets queued work run, so the caller sees the page as it is after the tap.
        settleEvents();
    }

    ClickSoundRecorder sounds;
    int announcements = 0;
};

TEST_F(OverviewPageTest, PinnedNoticeStaysAfterATapAndAnUnpinnedOneGoesForGood)
{
    publishNotice(noticeOf(QStringLiteral("置顶公告"), true));
    auto page = shownPage();
    ASSERT_NE(page->noticeBar(), nullptr);
    EXPECT_TRUE(page->noticeBar()->isVisible());
    EXPECT_EQ(page->noticeBar()->marquee()->text(), QStringLiteral("置顶公告"));
    // The notice stands above the columns, across the whole page.
    EXPECT_EQ(page->noticeBar()->geometry().top(), 0);
    EXPECT_EQ(page->noticeBar()->width(), page->width());
    EXPECT_EQ(page->layoutScope()->geometry().top(), page->noticeBar()->height());
    tap(page->noticeBar());
    EXPECT_EQ(announcements, 1);
    ASSERT_NE(page->noticeBar(), nullptr);
    EXPECT_TRUE(page->noticeBar()->isVisible());

    publishNotice(noticeOf(QStringLiteral("普通公告"), false));
    ASSERT_NE(page->noticeBar(), nullptr);
    tap(page->noticeBar());
    EXPECT_EQ(announcements, 2);
    // The tap has removed the bar, not just hidden it, and the columns move up into its place.
    EXPECT_EQ(page->noticeBar(), nullptr);
    EXPECT_EQ(page->layoutScope()->geometry().top(), 0);
    EXPECT_TRUE(KeyValueStore::instance().readBool(OverviewNotice::storeKey(QStringLiteral("普通公告"))));

    // Also on a later start, while the text is the same.
    page.reset();
    // The unpinned notice is still published at this point; it is the key stored by the tap that
    // keeps the new page from showing it.
    auto later = shownPage();
    EXPECT_EQ(later->noticeBar(), nullptr);
    // A changed text is a new notice.
    publishNotice(noticeOf(QStringLiteral("普通公告（更新）"), false));
    // The store key is made from the text, so the changed text has no entry yet and the bar
    // returns without rebuilding the page.
    EXPECT_NE(later->noticeBar(), nullptr);
    // The same text pinned shows again, read or not.
    publishNotice(noticeOf(QStringLiteral("普通公告"), true));
    // The stored key for this text still exists, but a pinned notice doesn't depend on it.
    EXPECT_NE(later->noticeBar(), nullptr);
}

TEST_F(OverviewPageTest, NoticeTheServerDoesNotAskToShowNeverShows)
{
    for (const bool pin : {true, false}) {
        SCOPED_TRACE(pin);
        publishNotice(noticeOf(QStringLiteral("隐藏公告"), pin, false));
        auto page = shownPage();
        // Pinning doesn't override the missing request to show.
        EXPECT_EQ(page->noticeBar(), nullptr);
    }
    NoticeBean unset = noticeOf(QStringLiteral("未设置"), true);
    // An unset flag counts as not asking to show, just like false.
    unset.show.reset();
    publishNotice(unset);
    EXPECT_EQ(shownPage()->noticeBar(), nullptr);

    // A notice without text still shows, with the fallback text.
    NoticeBean empty = noticeOf(QString(), true);
    empty.text.reset();
    publishNotice(empty);
    auto page = shownPage();
    ASSERT_NE(page->noticeBar(), nullptr);
    EXPECT_EQ(page->noticeBar()->marquee()->text(), QStringLiteral("加载配置失败，请稍后再试"));
    publishNotice(std::nullopt);
    // Withdrawing the notice takes the bar away from the page that already stands.
    EXPECT_EQ(page->noticeBar(), nullptr);
}

TEST_F(OverviewPageTest, BackupReminderOnlyForSignedInUsersWithoutAutomaticBackup)
{
    struct Case
    {
        bool signedIn, autoBackup, reminded;
    };
    // All four combinations; only signed in without automatic backup calls for the reminder.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "signed in " << c.signedIn << ", auto backup " << c.autoBackup);
        signInForTest(c.signedIn ? 7 : 0);
        setAutoBackup(c.autoBackup);
        // Built after both settings are in place, so this loop checks what a new page starts with.
        // The later part changes them under a standing page.
        auto page = shownPage();
        EXPECT_EQ(page->backupReminder() != nullptr, c.reminded);
        if (c.reminded) {
            EXPECT_TRUE(page->backupReminder()->isVisible());
            EXPECT_EQ(page->backupReminder()->text(), QStringLiteral("数据为本地存储，请注意备份或打开自动备份"));
        }
    }

    // It follows the sign-in and the profile while the page stands.
    signInForTest(0);
    setAutoBackup(false);
    auto page = shownPage();
    EXPECT_EQ(page->backupReminder(), nullptr);
    signInForTest(9);
    ASSERT_NE(page->backupReminder(), nullptr);
    setAutoBackup(true);
    EXPECT_EQ(page->backupReminder(), nullptr);
}

TEST_F(OverviewPageTest, BackupReminderActionOpensTheBackupSettingsAndStaysAway)
{
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                             [] {
                                 AppNavigator::global()->lazyPut<HomeShellController>(
                                     [] { return std::make_unique<HomeShellController>(false); });
                             }}});
    // Must come before the navigation: the route's binding reaches the navigator through
    // AppNavigator::global() to register the shell controller.
    AppNavigator::setGlobal(&navigator);
    navigator.offAllNamed(QStringLiteral("/home"));
    signInForTest(7);
    setAutoBackup(false);

    auto page = shownPage();
    TipView *reminder = page->backupReminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->dismissKey(), QStringLiteral("home_page_backup"));
    // The tip's close control doubles as its action, so one click both opens the backup settings
    // and dismisses the tip.
    ASSERT_NE(reminder->closeControl(), nullptr);
    const auto labels = reminder->closeControl()->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("立即备份"));
    QTest::mouseClick(reminder->closeControl(), Qt::LeftButton, {}, reminder->closeControl()->rect().center());
    settleEvents();
    HomeShellController *controller = HomeShellController::find();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->currentPage.get(), Shell::AppPage::setting);
    EXPECT_EQ(controller->currentSettingEntry.get(), SettingEntry::backup);
    // The reminder is hidden but not destroyed by the click, so the pointer taken earlier still
    // works here.
    EXPECT_FALSE(reminder->isVisible());
    // The store key is "tip_key_" followed by the tip's dismiss key, here "home_page_backup".
    EXPECT_TRUE(KeyValueStore::instance().hasData(QStringLiteral("tip_key_home_page_backup")));

    // Built again, it stays closed.
    setAutoBackup(false);
    ASSERT_NE(page->backupReminder(), nullptr);
    // The page still holds a reminder, since the user is signed in without automatic backup; it is
    // the stored dismissal that keeps it from showing.
    EXPECT_FALSE(page->backupReminder()->isShown());
    page.reset();
    // The navigator is a local of this test, so the global pointer must be cleared before it is
    // destroyed. The page has gone already.
    AppNavigator::setGlobal(nullptr);
}

// Opens a plain page from `from` the way the dashboard and the calendar do.
std::shared_ptr<PageAnswer> openFrom(QWidget *from)
{
    // The label carries the level handed to the builder. The returned record is shared, so a test
    // can ask whether the answer arrived even after the page is gone.
    return watchAnswer(ResponsiveLayoutPush::pushOrShow<QVariant>(
        from, [](int level, bool, std::function<void()>) { return new QLabel(QStringLiteral("page %1").arg(level)); }));
}

TEST_F(OverviewPageTest, RootsStandSideBySideAndAPushedPageNeedsRoomForAThirdColumn)
{
    struct Case
    {
        int innerWidth;
        bool thirdColumn;
    };
    // The two widths sit on either side of the limit: at 1081 the pushed page becomes a dialog, at
    // 1082 it gets a column of its own.
    for (const Case c : {Case {1081, false}, Case {1082, true}}) {
        SCOPED_TRACE(c.innerWidth);
        FakeResponsiveDialogs dialogs;
        // The inner width leaves out the outer gap on both sides.
        auto page = shownPage(c.innerWidth + 2 * int(OverviewPage::kGap));
        ResponsiveLayoutScope *scope = page->layoutScope();
        EXPECT_EQ(scope->width(), page->width());
        QWidget *dashboard = scope->rootPage(0);
        QWidget *calendar = scope->rootPage(1);
        ASSERT_NE(dashboard, nullptr);
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(dashboard->objectName(), QStringLiteral("overviewPlaceholder"));
        EXPECT_EQ(calendar->objectName(), QStringLiteral("overviewPlaceholder"));
        EXPECT_EQ(scope->currentPlan().columns, 2);
        // An odd width can't be halved in whole pixels, so one pixel of difference is allowed.
        EXPECT_NEAR(dashboard->width(), calendar->width(), 1);
        // Both positions are mapped to the page, because x() alone is relative to each widget's
        // own parent.
        EXPECT_LT(dashboard->mapTo(page.get(), QPoint()).x(), calendar->mapTo(page.get(), QPoint()).x());

        auto answer = openFrom(calendar);
        settleEvents();
        // The scope counts the pushed page either way; only the place where it is shown differs.
        EXPECT_EQ(scope->state().entryCount(), 1);
        EXPECT_EQ(dialogs.openCount(), c.thirdColumn ? 0 : 1);
        EXPECT_EQ(scope->currentPlan().columns, c.thirdColumn ? 3 : 2);
        EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(scope->state().pageAt(0)), !c.thirdColumn);
        if (c.thirdColumn) {
            // A second page goes to the dialog.
            auto second = openFrom(scope->state().pageAt(0));
            settleEvents();
            EXPECT_EQ(dialogs.openCount(), 1);
        }
        // The page goes first and its queued work runs while the fake dialogs still exist; they
        // end with this round of the loop.
        page.reset();
        settleEvents();
    }
}

TEST_F(OverviewPageTest, SwitchingTheBookClosesThePagesOpenedForThePreviousOne)
{
    FakeResponsiveDialogs dialogs;
    auto page = shownPage(1200);
    ResponsiveLayoutScopeState &state = page->layoutScope()->state();
    auto answer = openFrom(page->layoutScope()->rootPage(0));
    settleEvents();
    ASSERT_EQ(state.entryCount(), 1);

    // The same book again changes nothing.
    DataCenter::instance().currentBookId().refresh();
    settleEvents();
    // refresh() announces the book without changing it, so the page must compare identifiers and
    // not close pages on every notification.
    EXPECT_EQ(state.entryCount(), 1);

    DataCenter::instance().currentBookId().set(2);
    // Not within the switch itself: once the frame is over.
    EXPECT_EQ(state.entryCount(), 1);
    settleEvents();
    EXPECT_EQ(state.entryCount(), 0);
    // Closing the pushed page also completes its answer, so whoever opened it is not left waiting.
    EXPECT_TRUE(answer->arrived);
    EXPECT_EQ(page->layoutScope()->currentPlan().columns, 2);

    // A page gone before the frame ends leaves nothing to run.
    answer = openFrom(page->layoutScope()->rootPage(1));
    settleEvents();
    DataCenter::instance().currentBookId().set(3);
    // Destroyed between the book change and the events that follow it, so the closing that was put
    // off must not touch the page any more.
    page.reset();
    settleEvents();
    // The answer still arrives, this time because the page itself went away.
    EXPECT_TRUE(answer->arrived);
}

TEST_F(OverviewPageTest, InstalledRootPagesTakeThePlaceholdersPlaces)
{
    overviewHooks().dashboardPage = [](QWidget *context) {
        auto *page = new QLabel(QStringLiteral("dashboard"), context);
        page->setObjectName(QStringLiteral("dashboard"));
        return page;
    };
    overviewHooks().calendarPage = [](QWidget *context) {
        auto *page = new QLabel(QStringLiteral("calendar"), context);
        page->setObjectName(QStringLiteral("calendar"));
        return page;
    };
    // The hooks are set before the page is built, and it takes its root pages from them: the
    // dashboard at index 0, the calendar at index 1.
    auto page = shownPage();
    EXPECT_EQ(page->layoutScope()->rootPage(0)->objectName(), QStringLiteral("dashboard"));
    EXPECT_EQ(page->layoutScope()->rootPage(1)->objectName(), QStringLiteral("calendar"));
}

} // namespace
