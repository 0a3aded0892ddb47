/*
 * Runs the account, backup and shared-book duties of the main window as coroutines, started by the
 * constructor, window signals, sign-in events and the sync item. The duties come from one
 * process-wide table, and runDuty() turns a missing or throwing one into a log line so that the
 * next can follow. Start-up is stricter: for a signed-in user it ends unless the profile arrived.
 * The object may be destroyed while a coroutine waits, so those that use members after a wait test
 * a QPointer first. The syncing and closing flags keep out a second request while the first is
 * open.
 */
#include "features/home/home_shell_checks.h"

#include "app/app_lock.h"
#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/data_center.h"
#include "app/secure_application_controller.h"
#include "app/version_check.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/keyed_timers.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/controllers/user_controller.h"
#include "core/managers/book_manager.h"
#include "features/home/home_shell_controller.h"
#include "platform/window_manager.h"
#include "widgets/dialogs/standard_dialogs.h"

namespace {

const QString kShellChecksLogTag = QStringLiteral("HomeShellChecks");

void logMissing(const char *what)
{
    logInfo(QStringLiteral("not installed: %1").arg(QLatin1String(what)), kShellChecksLogTag);
}

// Runs an installed duty, logging what it throws: one failing duty does not
// hold back the ones after it.
QCoro::Task<> runDuty(const char *what, const std::function<QCoro::Task<>()> &duty)
{
    // An empty function stands for a duty nobody installed.
    if (!duty) {
        logMissing(what);
        co_return;
    }
    // Covers the call as well as the wait, so a duty that throws before its first suspension is
    // caught too. Only exceptions derived from std::exception are held back.
    try {
        // `duty` is a reference, but it is called before this coroutine first suspends, so a
        // caller may pass a temporary function. It must not be used after the wait.
        QCoro::Task<> running = duty();
        co_await running;
    } catch (const std::exception &error) {
        logError(QStringLiteral("%1 failed").arg(QLatin1String(what)), error);
    }
}

// The server no longer takes the token: sign out (keeping the data) and put
// the login page directly on the main window.
QCoro::Task<> signInAgainOverTheMainWindow()
{
    // A sign-out that fails or is not installed is only logged; the login page opens all the same.
    QCoro::Task<> leaving = runDuty("sign-out", homeShellCheckServices().logoutKeepingData);
    co_await leaving;
    hideLoading();
    if (AppNavigator *navigator = AppNavigator::global()) {
        // Stops at the main window or at the last remaining route, so a stack without the main
        // window is not emptied.
        while (navigator->routeStack().size() > 1 && navigator->currentRoute() != AppPages::kHome)
            navigator->pop();
    }
    AppPages::openLoginUnlessShown();
}

} // namespace

// Callers get the live table, so a duty installed later is found at its next use.
HomeShellCheckServices &homeShellCheckServices()
{
    static HomeShellCheckServices services;
    return services;
}

HomeShellChecks::HomeShellChecks(WindowManager *window, QObject *parent)
    : QObject(parent)
    , window_(window)
    , timers_(&TimerSource::current())
{
    if (window_) {
        connect(window_, &WindowManager::focused, this, &HomeShellChecks::onWindowFocus);
        connect(window_, &WindowManager::closeRequested, this, [this] { onWindowClose(); });
    }
    // Runs inside this constructor up to its first wait, so a duty installed only afterwards may
    // come too late for it.
    startQueueCheck();
    AppEventBus &bus = AppEventBus::instance();
    loginSubscription_ = bus.listen<EventLogin>(this, [this](const EventLogin &) { checkWhenLogined(true); });
    // Needs no member: signing in again works on the service table and the navigator alone.
    needLoginSubscription_
        = bus.listen<EventNeedLogin>(this, [](const EventNeedLogin &) { signInAgainOverTheMainWindow(); });
    logInfo(QStringLiteral("初始化主页"), QStringLiteral("TIME"));
}

// Gives back both subscriptions by the ids that listen() returned, so that no sign-in event
// reaches the checks once they are gone.
HomeShellChecks::~HomeShellChecks()
{
    AppEventBus &bus = AppEventBus::instance();
    bus.cancel(loginSubscription_);
    bus.cancel(needLoginSubscription_);
}

// Worked out again at each focus, so a configuration that arrives later takes effect. Zero and
// negative values count as absent: 120 gives two minutes, 0 the default.
std::chrono::seconds HomeShellChecks::periodicInterval()
{
    const std::optional<AppConfig> config = DataCenter::instance().versionCheck().config();
    if (config && config->mainInterval && *config->mainInterval > 0)
        return std::chrono::seconds(*config->mainInterval);
    return kDefaultInterval;
}

// Signed in, the order is profile, rebuilt pages, account checks, WebDAV backup. Signed out, only
// the WebDAV backup is tried.
QCoro::Task<> HomeShellChecks::startQueueCheck()
{
    QPointer<HomeShellChecks> self(this);
    HomeShellCheckServices &services = homeShellCheckServices();
    if (UserController::instance().logined()) {
        bool refreshed = false;
        // A missing refresh and one that throws both leave `refreshed` false, which ends the queue
        // before the WebDAV backup.
        if (services.refreshProfile) {
            try {
                QCoro::Task<bool> refreshing = services.refreshProfile();
                refreshed = co_await refreshing;
            } catch (const std::exception &error) {
                logError(QStringLiteral("profile refresh failed"), error);
            }
        } else {
            logMissing("profile refresh");
        }
        // Without the profile nothing else of this start runs.
        if (!refreshed || !self)
            co_return;
        if (services.rebuildApplication)
            services.rebuildApplication();
        // Started but not awaited, so the WebDAV backup below does not wait for a password dialog
        // or a shared-book synchronisation.
        checkWhenLogined(false);
    }
    QCoro::Task<> backup = runDuty("WebDAV automatic backup", services.webDavCheckAutoBackup);
    co_await backup;
}

// The three steps run strictly one after another, so a restore is offered only once the password
// step has ended. The flag chooses between the duties for a fresh sign-in and those for a session
// that already existed at start-up.
QCoro::Task<> HomeShellChecks::checkWhenLogined(bool justLoggedIn)
{
    HomeShellCheckServices &services = homeShellCheckServices();
    QCoro::Task<> password = checkSetPassword();
    co_await password;
    QCoro::Task<> backup = justLoggedIn ? runDuty("restore offer", services.confirmRestoreIfNeed)
                                        : runDuty("cloud backup check", services.checkBackup);
    co_await backup;
    QCoro::Task<> shared = justLoggedIn ? runDuty("shared books on sign-in", services.shareBooksSyncAllOnLogin)
                                        : runDuty("shared books", services.shareBooksSyncAll);
    co_await shared;
}

// The question and the dialog are needed as a pair, so if either is missing neither runs. A
// question that fails counts as "not needed": no dialog appears on an uncertain answer.
QCoro::Task<> HomeShellChecks::checkSetPassword()
{
    HomeShellCheckServices &services = homeShellCheckServices();
    if (!UserController::instance().logined())
        co_return;
    if (!services.needsPassword || !services.showInitPasswordDialog) {
        logMissing("password set-up");
        co_return;
    }
    bool needed = false;
    try {
        QCoro::Task<bool> asking = services.needsPassword();
        needed = co_await asking;
    } catch (const std::exception &error) {
        logError(QStringLiteral("binding information failed"), error);
    }
    if (!needed)
        co_return;
    QCoro::Task<> dialog = runDuty("password dialog", services.showInitPasswordDialog);
    co_await dialog;
}

// The change of day is handled ahead of the throttle, so it is not held back by it: a focus at
// 23:59 and another at 00:01 each post the event, although they are two minutes apart.
void HomeShellChecks::onWindowFocus()
{
    const QDate today = Clock::now().date();
    // No focus day is known at first, so the first focus after start-up counts as a new day too.
    if (!lastFocusDay_ || *lastFocusDay_ != today) {
        lastFocusDay_ = today;
        AppEventBus::instance().post(EventNewDay {});
    }
    const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(periodicInterval());
    // The key is one constant for all instances, so they share a single throttle.
    KeyedTimers::throttle(QString::fromLatin1(kResumeThrottle), interval, [this] { runPeriodicChecks(); });
}

// The two bill checks run in turn, and only when both have ended are the shared books and the
// backups started. Those three are not awaited and run side by side.
QCoro::Task<> HomeShellChecks::runPeriodicChecks()
{
    QPointer<HomeShellChecks> self(this);
    RecycleController &recycle = RecycleController::instance();
    // Each check is guarded, so one that fails does not skip the others.
    QCoro::Task<> recurring = runDuty("recurring bills", [&recycle] { return recycle.checkRecycle(); });
    co_await recurring;
    QCoro::Task<> installments = runDuty("installments", [&recycle] { return recycle.checkInstallment(); });
    co_await installments;
    HomeShellCheckServices &services = homeShellCheckServices();
    runDuty("shared books", services.shareBooksSyncAll);
    runDuty("cloud backup check", services.checkBackup);
    runDuty("WebDAV automatic backup", services.webDavCheckAutoBackup);
    // Rises once the bill checks have ended and the other three duties have been started.
    if (self)
        ++periodicRuns_;
}

// closing_ keeps a second close request from opening another dialog. It is cleared on each way out
// that leaves the object alive, or later requests would be ignored.
QCoro::Task<> HomeShellChecks::onWindowClose()
{
    QPointer<HomeShellChecks> self(this);
    if (closing_)
        co_return;
    closing_ = true;
    QPointer<WindowManager> window = window_;
    // Lifts the block on closing before destroying the window. It captures only the guarded window
    // pointer, so it does nothing once the window is gone.
    const auto closeForGood = [window] {
        if (!window)
            return;
        window->setPreventClose(false);
        window->destroy();
    };
    // While the application is locked the window closes without the question.
    if (DataCenter::instance().lock().secureController().locked()) {
        closeForGood();
        closing_ = false;
        co_return;
    }
    // Stays empty when the dialog gives no answer or throws; only a clear yes closes the window.
    std::optional<bool> answer;
    try {
        QCoro::Task<std::optional<bool>> asking = showAlertDialog(
            translate(QStringLiteral("确认关闭")), translate(QStringLiteral("你确定要关闭这个窗口吗？")));
        answer = co_await asking;
    } catch (const std::exception &error) {
        logError(QStringLiteral("close confirmation failed"), error);
    }
    if (!self)
        co_return;
    if (answer.value_or(false))
        closeForGood();
    closing_ = false;
}

// Signals real changes only. The flag is set before the signal goes out, because the shell reads
// isSyncing() in its handler.
void HomeShellChecks::setSyncing(bool syncing)
{
    if (syncing_ == syncing)
        return;
    syncing_ = syncing;
    Q_EMIT syncingChanged(syncing);
}

// A tap during a running synchronisation is ignored without a word, one that comes too soon gets a
// toast, and a signed-out user is asked to sign in. Whichever of the two branches then runs, the
// icon stops only at the end of this method.
QCoro::Task<> HomeShellChecks::onSyncDataTap()
{
    QPointer<HomeShellChecks> self(this);
    if (syncing_)
        co_return;
    const QDateTime now = Clock::now();
    // Counts from the last tap that started a synchronisation: 4900 ms after it is refused, 5000
    // ms passes. Refused taps do not set lastSyncTap_, so they do not lengthen the wait.
    if (lastSyncTap_ && lastSyncTap_->msecsTo(now) < std::chrono::milliseconds(kSyncTapSpacing).count()) {
        showToast(translate(QStringLiteral("请勿短时间内频繁点击同步")), false, false);
        co_return;
    }
    if (!UserController::instance().logined()) {
        QCoro::Task<std::optional<bool>> asking
            = showAlertDialog(translate(QStringLiteral("提示")), translate(QStringLiteral("你还没有登录，请先登录")));
        const std::optional<bool> answer = co_await asking;
        if (self && answer.value_or(false))
            AppPages::openLoginUnlessShown();
        co_return;
    }
    lastSyncTap_ = now;
    // Set before the first wait, so a second tap meets the flag.
    setSyncing(true);
    const qint64 startedMs = timers_->elapsedMs();
    bool failed = false;
    try {
        const BillBookBean book = BookManager::instance().bookOf(DataCenter::instance().currentBookId().get());
        // The current book decides: a shared one goes through the shared-book synchronisation, any
        // other through the cloud backup. A missing shared-book duty is thrown here instead of
        // just logged, so the user who asked is led to the backup settings.
        if (book.isShare()) {
            if (!homeShellCheckServices().shareBooksSyncAll)
                throw std::runtime_error("shared-book synchronisation is not available");
            QCoro::Task<> syncing = homeShellCheckServices().shareBooksSyncAll();
            co_await syncing;
        } else {
            // The result is not used. Backup failures that arrive as a result have already opened
            // the settings inside startSync(); only an exception sets `failed`.
            QCoro::Task<bool> syncing = startSync();
            co_await syncing;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("sync failed"), error);
        failed = true;
    }
    if (failed && self) {
        QCoro::Task<> opening = HomeShellController::goToSettingEntry(SettingEntry::backup);
        co_await opening;
    }
    if (!self)
        co_return;
    // The icon turns at least once.
    const qint64 left = std::chrono::milliseconds(kSyncShortestRun).count() - (timers_->elapsedMs() - startedMs);
    // A run of 300 ms leaves 700 ms to wait, so the icon stops after one second in all. A run of
    // 1400 ms gives -400 and stops it at once.
    if (left > 0)
        timers_->start(std::chrono::milliseconds(left), this, [this] { setSyncing(false); });
    else
        setSyncing(false);
}

QCoro::Task<bool> HomeShellChecks::startSync()
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    // With pullSync off in the profile, the tap leads to the backup settings instead of
    // synchronising.
    if (!profile.ext_setting.pullSync) {
        QCoro::Task<> opening = HomeShellController::goToSettingEntry(SettingEntry::backup);
        co_await opening;
        co_return false;
    }
    // Kept as a copy across the wait, so a change of the table meanwhile does not destroy the
    // function in use.
    const auto sync = homeShellCheckServices().syncBackup;
    if (!sync) {
        logMissing("cloud backup synchronisation");
        co_return false;
    }
    QCoro::Task<BackupSyncResult> syncing = sync();
    const BackupSyncResult result = co_await syncing;
    co_await followBackupSync(result);
    co_return false;
}

// Both failures lead to the same settings entry as an exception in onSyncDataTap(). A result of
// `synced` passes without a message.
QCoro::Task<> HomeShellChecks::followBackupSync(BackupSyncResult result)
{
    if (result == BackupSyncResult::backupFail || result == BackupSyncResult::recoverFail) {
        QCoro::Task<> opening = HomeShellController::goToSettingEntry(SettingEntry::backup);
        co_await opening;
    } else if (result == BackupSyncResult::none) {
        showToast(translate(QStringLiteral("无需同步")), false, false);
    }
}
