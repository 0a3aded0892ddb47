#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "features/home/app_page.h"
#include "features/home/statistics/statistics_nav_intent.h"
#include "features/settings/desktop_app_update_service.h"
#include "features/settings/setting_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// What the main window needs of parts of the application that install
// themselves later (the WebDAV store, the dashboard cards, the update
// dialog, the login page). A part that is not installed is skipped with a
// line in the log.
struct HomeShellServices
{
    // The WebDAV store's start; awaited before the account balances start.
    std::function<QCoro::Task<>()> webDavInit;
    // Registers every dashboard card parameter kind, then every card type.
    std::function<void()> registerHomeCards;
    // The update check; none asks DesktopAppUpdateService.
    std::function<QCoro::Task<DesktopUpdateInfo>()> checkForUpdates;
    // The update dialog for `info`; completes when it is closed.
    std::function<QCoro::Task<>(DesktopUpdateInfo info)> showAppUpdateDialog;
    // Opens the login page (unless it is already shown) and completes once
    // it is closed.
    std::function<QCoro::Task<>()> openLoginAndWait;
    // Tells the user that a part of the start-up failed; `part` is
    // translated.
    std::function<void(const QString &part)> reportStartupFailure;
};
HomeShellServices &homeShellServices();

// The main window's controller: which page the window shows, which entry of
// the settings page and of the More page is selected, the More entries pinned
// to the navigation pane, the update dots and the requests left for the
// statistics page. Created with the main window, it starts the managers.
// Every page switches the window through its static operations, which do
// nothing while there is no main window.
class HomeShellController : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kPinnedEntriesKey = "k_storage_sidebar_pinned_more_entries";
    static constexpr const char *kLaunchCompletedKey = "launch_completed";

    // Runs the start-up (onInit) unless told not to (tests that drive it).
    explicit HomeShellController(bool runStartup = true);
    ~HomeShellController() override;

    // How many controllers this process has created.
    static int createdCount();
    // The registered controller, built on first use; none without a main
    // window.
    static HomeShellController *find();

    Observable<Shell::AppPage> currentPage {Shell::AppPage::overview};
    Observable<SettingEntry> currentSettingEntry {SettingEntry::account};
    Observable<MoreEntry> currentMoreEntry {MoreEntry::bookManager};
    Observable<QVariant> moreEntryPayload;
    Observable<int> moreEntryRequests {0};
    Observable<QList<MoreEntry>> sidebarPinnedMoreEntries;
    Observable<bool> highlightMorePaneItem {true};
    Observable<std::optional<QString>> pendingPersonalizationMenuKey;
    Observable<bool> personalizationEditorOpen {false};
    Observable<std::optional<StatisticsNavIntent>> pendingStatisticsIntent;
    Observable<bool> hasUpdate {false};
    Observable<bool> settingUpdateDotRead {false};
    Observable<bool> aboutUpdateDotRead {false};
    bool forceUpdateDialogShown = false;

    // The start-up sequence; runs once, from the constructor.
    QCoro::Task<> onInit();
    // Completes once the start-up sequence has run to its end.
    QCoro::Task<> waitStarted();
    bool isStarted() const { return started_; }

    void changeTab(Shell::AppPage page);
    QCoro::Task<> changeSettingEntry(SettingEntry entry);
    QCoro::Task<> changeMoreEntry(MoreEntry entry, QVariant payload = {});

    // The pinned list of the device-local store: the text items that name an
    // entry, in stored order; anything else stored there is skipped.
    static QList<MoreEntry> readSidebarPinnedMoreEntries();
    void reloadSidebarPinnedMoreEntriesFromStorage();
    void saveSidebarPinnedMoreEntries(const QList<MoreEntry> &entries);

    QCoro::Task<> refreshUpdateBadgeState();
    void syncUpdateBadgeState(bool value);
    bool showSettingUpdateDot() const { return hasUpdate.get() && !settingUpdateDotRead.get(); }
    bool showAboutUpdateDot() const { return hasUpdate.get() && !aboutUpdateDotRead.get(); }
    void markSettingUpdateDotRead();
    void markAboutUpdateDotRead();

    // Static operations: each does nothing without a main window.
    static QCoro::Task<> goToSettingEntry(SettingEntry entry);
    static QCoro::Task<> goToMore(MoreEntry entry, QVariant payload = {});
    static void goToTab(Shell::AppPage page);

    struct StatisticsRequest
    {
        bool focusSearchBar = false;
        bool searchEnable = true;
        bool showAll = false;
        bool showFilterTab = true;
        bool excludeSubCombine = false;
        bool excludeSubSplit = false;
    };
    // Switches to the statistics page and, once the frame is over and the
    // page is still shown, leaves it the filter.
    static void openStatisticsWithBillQuery(const BillQueryFilter &filter, StatisticsRequest request);
    static void openStatisticsWithBillQuery(const BillQueryFilter &filter)
    {
        openStatisticsWithBillQuery(filter, StatisticsRequest {});
    }
    // The same for the bills of one account, with the search focused.
    static void openStatisticsWithCashSearch(qint64 cashId);
    // A filter for the shared book `sBid` (all time, sub-types included): its
    // local book when there is one, else no book at all.
    static BillQueryFilter statisticsFilterFromBookSBid(const std::optional<QString> &sBid);

    // The managers' start again on a replaced database file (the fonts stay).
    static QCoro::Task<> rebindManagersAfterDatabaseReplace();

Q_SIGNALS:
    void startedChanged();

private:
    // Starts the managers in the main window's order: the bill controller,
    // books and bill types, then (awaited) the key-value settings and the
    // WebDAV store, then the accounts, groups, fonts (unless rebinding),
    // members, tags and target days. A part that fails is logged and
    // reported, and the ones after it still start.
    static QCoro::Task<> startManagers(bool withFonts);
    void maybeShowForceUpdateDialog(const DesktopUpdateInfo &info);

    bool started_ = false;
};
