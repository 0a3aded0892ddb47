/*
 * Drives the main window's background checks: those on focus, at start and after sign-in, the sync
 * button, the close question and the reaction to a refused token. HomeShellChecks calls the hooks
 * in homeShellCheckServices(), which the tests fill with recorders or failures, and reports
 * through toasts, dialogs, routes and its own counters. Hooks must be set before the event or call
 * that needs them, and for the start queue before the object is constructed. Fixed clocks and
 * manual timers replace waiting wherever a test depends on intervals.
 */
#include "features/home/home_shell_checks.h"

#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"

#include "app/app_lock.h"
#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/secure_application_controller.h"
#include "app/version_check.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/keyed_timers.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/managers/backup_sync_manager.h"
#include "features/app_routes.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/home_shell_controller.h"
#include "platform/window_manager.h"
#include "widgets/dialogs/standard_dialog_views.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Collects the window, the toasts and the count of announced days for each test, and resets the
// process-wide state in its destructor, which also runs after a failed ASSERT.
class HomeShellChecksTest : public ::testing::Test
{
protected:
    HomeShellChecksTest()
        : manager(window.get())
    {
        setToastPresenter(&toasts);
        // The throttle is a timer with a global key. One still running from an earlier test would
        // hold back the first periodic check of this one.
        KeyedTimers::cancel(QString::fromLatin1(HomeShellChecks::kResumeThrottle));
        // The subscription is tied to the context object, so it ends with the fixture and the
        // handler cannot touch the counter of a destroyed test.
        newDays = AppEventBus::instance().listen<EventNewDay>(&context, [this](const EventNewDay &) { ++days; });
    }
    ~HomeShellChecksTest() override
    {
        // The presenter points at a member of this fixture and has to be withdrawn before that
        // member is destroyed.
        setToastPresenter(nullptr);
        homeShellCheckServices() = {};
        signInForTest(0);
        KeyedTimers::cancel(QString::fromLatin1(HomeShellChecks::kResumeThrottle));
        DataCenter::instance().versionCheck().appConfig().set(std::nullopt);
        // A lock engaged by a test would let later close requests pass without the question they
        // expect.
        DataCenter::instance().lock().secureController().unlock();
    }

    // The alert on top, once it is up.
    AlertDialogView *alert() const { return window.settledView<AlertDialogView>(); }

    // Declared before the manager, which is constructed from its window and so must also be
    // destroyed first.
    DialogTestWindow window;
    QtWindowManager manager;
    RecordingToasts toasts;
    QObject context;
    quint64 newDays = 0;
    int days = 0;
};

TEST_F(HomeShellChecksTest, FocusOnANewDayAnnouncesItOnceAndThePeriodicChecksWaitForTheirInterval)
{
    // One minute before midnight: the later jump to 0:01 is only two minutes long and still counts
    // as a new day, since the date decides and not the time elapsed.
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(23, 59)));
    HomeShellChecks checks(&manager);
    checks.onWindowFocus();
    ASSERT_TRUE(processEventsUntil([&] { return checks.periodicRuns() == 1; }));
    // Same date and the interval still running, so this focus changes neither counter.
    checks.onWindowFocus();
    drainEvents();
    EXPECT_EQ(days, 1);
    EXPECT_EQ(checks.periodicRuns(), 1);

    clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 1)));
    // The interval has passed.
    KeyedTimers::cancel(QString::fromLatin1(HomeShellChecks::kResumeThrottle));
    // Sent through the window manager's signal this time, which shows that the checks listen to
    // the manager they were given.
    Q_EMIT manager.focused();
    ASSERT_TRUE(processEventsUntil([&] { return checks.periodicRuns() == 2; }));
    // The 15th has already been announced by the focus signal, so the day count stays at 2.
    checks.onWindowFocus();
    drainEvents();
    EXPECT_EQ(days, 2);
}

TEST_F(HomeShellChecksTest, APeriodicCheckThatFailsDoesNotSkipTheOthers)
{
    QStringList ran;
    homeShellCheckServices().shareBooksSyncAll = [&]() -> QCoro::Task<> {
        ran.append(QStringLiteral("share"));
        // The throw ends the coroutine, but the co_return after it is still needed: without it the
        // lambda would not be a coroutine, and the exception would leave the call itself instead
        // of the awaited task.
        throw std::runtime_error("server down");
        co_return;
    };
    homeShellCheckServices().checkBackup = [&]() -> QCoro::Task<> {
        ran.append(QStringLiteral("backup"));
        co_return;
    };
    homeShellCheckServices().webDavCheckAutoBackup = [&]() -> QCoro::Task<> {
        ran.append(QStringLiteral("webdav"));
        co_return;
    };
    HomeShellChecks checks(nullptr);
    // Drops anything recorded while the object was constructed, so that the list holds only what
    // the focus causes.
    ran.clear();
    checks.onWindowFocus();
    ASSERT_TRUE(processEventsUntil([&] { return checks.periodicRuns() == 1; }));
    // The failing check comes first in the order, so the two others can only appear here if its
    // exception was contained.
    EXPECT_EQ(ran, (QStringList {QStringLiteral("share"), QStringLiteral("backup"), QStringLiteral("webdav")}));
}

TEST_F(HomeShellChecksTest, TheIntervalComesFromTheConfigurationOrIsHalfAMinute)
{
    VersionCheck &check = DataCenter::instance().versionCheck();
    struct Case
    {
        std::optional<qint64> configured;
        bool withConfig;
        std::chrono::seconds expected;
    };
    // 120 is taken as it is. A missing value, a configured 0 and a missing configuration all fall
    // back to 30 seconds, so a zero from the server cannot make the checks run without a pause.
    for (const Case &item : QList<Case> {{120, true, std::chrono::seconds(120)},
                                         {std::nullopt, true, std::chrono::seconds(30)},
                                         {0, true, std::chrono::seconds(30)},
                                         {std::nullopt, false, std::chrono::seconds(30)}}) {
        std::optional<AppConfig> config;
        if (item.withConfig) {
            config = AppConfig {};
            config->mainInterval = item.configured;
        }
        check.appConfig().set(config);
        EXPECT_EQ(HomeShellChecks::periodicInterval(), item.expected);
    }
}

TEST_F(HomeShellChecksTest, TheLoginChecksRunInOrderAndDifferRightAfterASignIn)
{
    signInForTest(3);
    QStringList ran;
    // Makes a hook that only notes its name. The name is captured by value because the argument is
    // gone by the time the hook runs.
    const auto record = [&](const QString &name) {
        return [&ran, name]() -> QCoro::Task<> {
            ran.append(name);
            co_return;
        };
    };
    HomeShellCheckServices &services = homeShellCheckServices();
    // Answers yes, so the password dialog must follow directly; the question and the dialog are
    // recorded separately to prove their order.
    services.needsPassword = [&]() -> QCoro::Task<bool> {
        ran.append(QStringLiteral("password?"));
        co_return true;
    };
    services.showInitPasswordDialog = record(QStringLiteral("password"));
    services.confirmRestoreIfNeed = record(QStringLiteral("restore"));
    services.checkBackup = record(QStringLiteral("backup"));
    services.shareBooksSyncAllOnLogin = record(QStringLiteral("shared on sign-in"));
    services.shareBooksSyncAll = record(QStringLiteral("shared"));
    HomeShellChecks checks(nullptr);
    // A signed-in user makes the new object run checks of its own. They are allowed to finish and
    // then cleared, so only the awaited call is measured.
    drainEvents();
    ran.clear();
    // Right after a sign-in the restore question takes the place of the backup check, and shared
    // books use their sign-in variant; the second call shows the ordinary pair.
    awaitTask(checks.checkWhenLogined(true));
    EXPECT_EQ(ran,
              (QStringList {QStringLiteral("password?"), QStringLiteral("password"), QStringLiteral("restore"),
                            QStringLiteral("shared on sign-in")}));
    ran.clear();
    awaitTask(checks.checkWhenLogined(false));
    EXPECT_EQ(ran,
              (QStringList {QStringLiteral("password?"), QStringLiteral("password"), QStringLiteral("backup"),
                            QStringLiteral("shared")}));
    // A sign-in announced on the bus runs the first form.
    ran.clear();
    AppEventBus::instance().post(EventLogin {});
    // Posting does not wait for the checks, so the test polls until all four entries are in before
    // it looks at the last.
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran.last(), QStringLiteral("shared on sign-in"));
}

TEST_F(HomeShellChecksTest, WithoutTheRefreshedProfileTheStartQueueStopsBeforeEverything)
{
    signInForTest(3);
    // Each round installs its hooks anew, because they refer to the list of that round, and builds
    // a new object, since the start queue begins with construction.
    for (const bool refreshed : {false, true}) {
        SCOPED_TRACE(refreshed);
        QStringList ran;
        HomeShellCheckServices &services = homeShellCheckServices();
        // Its answer is the gate: false leaves the list empty, while true lets the rebuild run
        // first and the backup checks after it.
        services.refreshProfile = [refreshed]() -> QCoro::Task<bool> { co_return refreshed; };
        services.rebuildApplication = [&] { ran.append(QStringLiteral("rebuild")); };
        services.checkBackup = [&]() -> QCoro::Task<> {
            ran.append(QStringLiteral("backup"));
            co_return;
        };
        services.webDavCheckAutoBackup = [&]() -> QCoro::Task<> {
            ran.append(QStringLiteral("webdav"));
            co_return;
        };
        HomeShellChecks checks(nullptr);
        drainEvents();
        QStringList expected;
        if (refreshed)
            expected = {QStringLiteral("rebuild"), QStringLiteral("backup"), QStringLiteral("webdav")};
        EXPECT_EQ(ran, expected);
    }
}

TEST_F(HomeShellChecksTest, ClosingAsksFirstUnlessTheLockIsEngaged)
{
    HomeShellChecks checks(&manager);
    manager.setPreventClose(true);
    // Cancelling has to come first, because confirming really closes the window and leaves nothing
    // to ask about in another round.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        Q_EMIT manager.closeRequested();
        AlertDialogView *view = alert();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(checks.isClosing());
        // A second request while asking is not asked again.
        Q_EMIT manager.closeRequested();
        QApplication::processEvents();
        // The first question is still open and remains the only route; the second request was
        // dropped because a closing is under way.
        EXPECT_EQ(window.routes().size(), 1);
        // The cast gives both branches of the conditional a common pointer type.
        clickCentre(confirm ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
        // The answer is handled after the click returns, so the test waits for the closing state
        // to end before it checks the window.
        ASSERT_TRUE(processEventsUntil([&] { return !checks.isClosing(); }));
        EXPECT_EQ(window.get()->isVisible(), !confirm);
        window.waitUntilClear();
    }
}

TEST_F(HomeShellChecksTest, AnEngagedLockClosesWithoutAQuestion)
{
    HomeShellChecks checks(&manager);
    manager.setPreventClose(true);
    // With the lock engaged the close needs no answer, so onWindowClose() can be awaited directly;
    // with a question open, that wait would not end by itself.
    DataCenter::instance().lock().secureController().lock(true);
    awaitTask(checks.onWindowClose());
    EXPECT_FALSE(window.get()->isVisible());
    EXPECT_TRUE(window.routes().isEmpty());
    EXPECT_FALSE(checks.isClosing());
}

TEST_F(HomeShellChecksTest, SyncTapsAreSpacedAndASignedOutTapAsksEveryTime)
{
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    ScopedManualTimers timers;
    HomeShellChecks checks(nullptr);
    // Both rounds happen at the same fixed instant. The dialog still appears twice and no toast
    // complains, so a signed-out tap does not start the spacing between syncs.
    for (int tap = 0; tap < 2; ++tap) {
        // The task is held without being awaited, because it can finish only after the dialog it
        // opened has been answered.
        QCoro::Task<> tapped = checks.onSyncDataTap();
        AlertDialogView *view = alert();
        ASSERT_NE(view, nullptr);
        clickCentre(view->cancelButton());
        awaitTask(std::move(tapped));
        window.waitUntilClear();
    }
    EXPECT_TRUE(toasts.messages.isEmpty());

    signInForTest(3);
    int syncs = 0;
    homeShellCheckServices().syncBackup = [&]() -> QCoro::Task<BackupSyncResult> {
        ++syncs;
        co_return BackupSyncResult::none;
    };
    awaitTask(checks.onSyncDataTap());
    EXPECT_TRUE(checks.isSyncing());
    // While the icon still turns, another tap is ignored.
    awaitTask(checks.onSyncDataTap());
    // One message after two taps: the first reported that there was nothing to sync, and the
    // second was dropped without a word.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("无需同步")});
    // However quick the sync, the icon turns for a whole second.
    timers.advance(999);
    EXPECT_TRUE(checks.isSyncing());
    timers.advance(1);
    ASSERT_FALSE(checks.isSyncing());
    // Three seconds after the accepted tap the icon is at rest, but the spacing is not met, so
    // this tap is answered with a toast and no sync.
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0, 3)));
    awaitTask(checks.onSyncDataTap());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请勿短时间内频繁点击同步"));
    // Six seconds after the accepted tap but only three after the refused one. That it now
    // succeeds shows that a refused tap does not restart the spacing.
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0, 6)));
    awaitTask(checks.onSyncDataTap());
    EXPECT_EQ(syncs, 2);
}

TEST_F(HomeShellChecksTest, AFailedSyncOpensTheBackupSettings)
{
    // The second function of the page entry registers the shell controller when the route is
    // built, so that HomeShellController::find() has one to return.
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                             [] {
                                 AppNavigator::global()->lazyPut<HomeShellController>(
                                     [] { return std::make_unique<HomeShellController>(false); });
                             }}});
    AppNavigator::setGlobal(&navigator);
    navigator.offAllNamed(QStringLiteral("/home"));
    signInForTest(3);
    homeShellCheckServices().syncBackup = []() -> QCoro::Task<BackupSyncResult> {
        // Only the exception matters; the result after it is never returned but keeps the lambda a
        // coroutine.
        throw std::runtime_error("no network");
        co_return BackupSyncResult::synced;
    };
    HomeShellChecks checks(nullptr);
    awaitTask(checks.onSyncDataTap());
    HomeShellController *controller = HomeShellController::find();
    ASSERT_NE(controller, nullptr);
    // The failure leads the user to where it can be put right: the settings page, with the backup
    // entry selected.
    EXPECT_EQ(controller->currentPage.get(), Shell::AppPage::setting);
    EXPECT_EQ(controller->currentSettingEntry.get(), SettingEntry::backup);
    // No manual timers are used in this test, so the icon turns for its real second and the test
    // waits for that to end.
    ASSERT_TRUE(processEventsUntil([&] { return !checks.isSyncing(); }));
    AppNavigator::setGlobal(nullptr);
}

TEST_F(HomeShellChecksTest, ThePullOnAPersonalBookRunsTheCloudSyncAndItsFailureOpensTheBackupSettings)
{
    // In place before the sync starts, so that the timer returning the sync state to idle can be
    // advanced by hand.
    ScopedManualTimers timers;
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                             [] {
                                 AppNavigator::global()->lazyPut<HomeShellController>(
                                     [] { return std::make_unique<HomeShellController>(false); });
                             }}});
    AppNavigator::setGlobal(&navigator);
    navigator.offAllNamed(QStringLiteral("/home"));
    // The action the application installs, whatever an earlier case left.
    registerAppRoutes();
    FakeServer server;
    // The server answers properly but with a failure status, which is a different path from the
    // thrown network error in the test before.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/users/user_backup_v1"), QStringLiteral("fail"),
                         nullptr, QStringLiteral("维护中"));
    // The controller is a singleton and the fake server is local, so the earlier address is put
    // back before the server is gone.
    const QString formerBase = HttpController::instance().baseUrl();
    HttpController::instance().setBaseUrl(server.baseUrl());
    signInForTest(3);
    ASSERT_TRUE(AppHomeController::syncAction());
    // The first pair of parentheses fetches the installed action and the second runs it, as the
    // pull on the dashboard does.
    awaitTask(AppHomeController::syncAction()());
    // Exactly one request: a refused answer is not tried again.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/users/user_backup_v1")).size(), 1);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("获取备份信息失败")));
    HomeShellController *controller = HomeShellController::find();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->currentPage.get(), Shell::AppPage::setting);
    EXPECT_EQ(controller->currentSettingEntry.get(), SettingEntry::backup);
    // The state goes back to idle a second later.
    timers.advance(1000);
    EXPECT_EQ(BackupSyncManager::instance().syncState().get(), SyncState::none);
    HttpController::instance().setBaseUrl(formerBase);
    AppNavigator::setGlobal(nullptr);
}

TEST_F(HomeShellChecksTest, ARefusedTokenSignsOutKeepingTheDataAndPutsTheLoginOnTheMainWindow)
{
    const auto page = [] { return new QWidget; };
    AppNavigator navigator({{QStringLiteral("/home"), page},
                            {QStringLiteral("/settings"), page},
                            {QStringLiteral("/detail"), page},
                            {QStringLiteral("/login"), page}});
    AppNavigator::setGlobal(&navigator);
    navigator.offAllNamed(QStringLiteral("/home"));
    navigator.pushNamed(QStringLiteral("/settings"));
    navigator.pushNamed(QStringLiteral("/detail"));
    signInForTest(3);
    int signOuts = 0;
    // Stands in for the real sign-out and also clears the signed-in user, so the checks afterwards
    // see the state they would find in use.
    homeShellCheckServices().logoutKeepingData = [&]() -> QCoro::Task<> {
        ++signOuts;
        signInForTest(0);
        co_return;
    };
    HomeShellChecks checks(nullptr);
    AppEventBus::instance().post(EventNeedLogin {});
    // The bus does not wait for the sign-out, so the login route is awaited as the last step of
    // the reaction.
    ASSERT_TRUE(processEventsUntil([&] { return navigator.currentRoute() == QStringLiteral("/login"); }));
    EXPECT_EQ(signOuts, 1);
    // The pages above the main window went; the login lies right on it.
    EXPECT_EQ(navigator.routeStack(), (QStringList {QStringLiteral("/home"), QStringLiteral("/login")}));

    // A second refusal while the login is up opens no second login.
    AppEventBus::instance().post(EventNeedLogin {});
    drainEvents();
    // The second refusal does run the sign-out again; only the navigation is skipped, because the
    // login is already on top.
    EXPECT_EQ(signOuts, 2);
    EXPECT_EQ(navigator.routeStack(), (QStringList {QStringLiteral("/home"), QStringLiteral("/login")}));
    // The navigator is local, so the global pointer must be cleared before the end of the test
    // destroys it.
    AppNavigator::setGlobal(nullptr);
}

} // namespace
