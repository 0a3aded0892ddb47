#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class TimerSource;
class WindowManager;

// What the cloud backup's synchronisation came to.
enum class BackupSyncResult { none, synced, backupFail, recoverFail };

// The duties of parts that install themselves later (the account, the cloud
// backup, the shared books, the WebDAV store). A duty that is not installed
// is skipped with a line in the log.
struct HomeShellCheckServices
{
    // Refreshes the signed-in user's profile from the server; true when it
    // arrived.
    std::function<QCoro::Task<bool>()> refreshProfile;
    // Builds every page again (after the profile changed).
    std::function<void()> rebuildApplication;
    // Whether the signed-in account still lacks a password while it has a
    // phone number or an e-mail address.
    std::function<QCoro::Task<bool>()> needsPassword;
    std::function<QCoro::Task<>()> showInitPasswordDialog;
    // Offers to restore the cloud backup into a database without bills.
    std::function<QCoro::Task<>()> confirmRestoreIfNeed;
    std::function<QCoro::Task<>()> checkBackup;
    std::function<QCoro::Task<BackupSyncResult>()> syncBackup;
    std::function<QCoro::Task<>()> shareBooksSyncAll;
    std::function<QCoro::Task<>()> shareBooksSyncAllOnLogin;
    std::function<QCoro::Task<>()> webDavCheckAutoBackup;
    // Signs out, keeping the local data.
    std::function<QCoro::Task<>()> logoutKeepingData;
};
HomeShellCheckServices &homeShellCheckServices();

// The main window's recurring duties: the start-up queue, the checks after a
// sign-in, those of every window focus (a new day, then the throttled
// periodic checks), the confirmation before the window closes, and the
// synchronisation the navigation pane's sync item asks for.
class HomeShellChecks : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kResumeThrottle = "main_page_resume";
    static constexpr std::chrono::seconds kDefaultInterval {30};
    static constexpr std::chrono::seconds kSyncTapSpacing {5};
    static constexpr std::chrono::seconds kSyncShortestRun {1};

    // Follows `window`'s focus and close requests (none: neither), the
    // sign-in events, and starts the start-up queue.
    explicit HomeShellChecks(WindowManager *window, QObject *parent = nullptr);
    ~HomeShellChecks() override;

    QCoro::Task<> startQueueCheck();
    QCoro::Task<> checkWhenLogined(bool justLoggedIn);
    QCoro::Task<> checkSetPassword();
    void onWindowFocus();
    // Completes once the request was answered (closed or kept).
    QCoro::Task<> onWindowClose();
    QCoro::Task<> onSyncDataTap();

    // The interval of the periodic checks: "main_interval" of the server
    // configuration, 30 seconds without one.
    static std::chrono::seconds periodicInterval();
    // What follows a cloud backup synchronisation the user asked for: a
    // failure opens the backup settings, nothing to do says so.
    static QCoro::Task<> followBackupSync(BackupSyncResult result);

    bool isSyncing() const { return syncing_; }
    bool isClosing() const { return closing_; }
    // The periodic checks of the last focus that ran them, finished.
    int periodicRuns() const { return periodicRuns_; }

Q_SIGNALS:
    void syncingChanged(bool syncing);

private:
    QCoro::Task<> runPeriodicChecks();
    QCoro::Task<bool> startSync();
    void setSyncing(bool syncing);

    QPointer<WindowManager> window_;
    // The one in effect when the checks were made: the sync icon's shortest
    // turn runs on it.
    TimerSource *timers_;
    bool syncing_ = false;
    bool closing_ = false;
    std::optional<QDateTime> lastSyncTap_;
    std::optional<QDate> lastFocusDay_;
    int periodicRuns_ = 0;
    quint64 loginSubscription_ = 0;
    quint64 needLoginSubscription_ = 0;
};
