/*
 * Keeps the main window's selection, pinned entries and update marks as observable values, and
 * lets other code move the window through static calls that do nothing while no controller is
 * registered. Start-up begins in the constructor: pinned entries, launch mark and dashboard cards
 * come first, then the managers, and after them the signal that waitStarted() waits for. Optional
 * parts are looked up in a process-wide table at each use; a missing one is logged or replaced by
 * a fallback. Requests to the statistics page travel as an intent that is left one event-loop turn
 * after the page change.
 */
#include "features/home/home_shell_controller.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/data_center.h"
#include "app/managers_rebinder.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/managers/book_manager.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace {

// Only ever goes up, so it tells how many controllers were made, not how many are alive.
int g_created = 0;

void logMissingService(const char *what)
{
    logInfo(QStringLiteral("not installed: %1").arg(QLatin1String(what)), QStringLiteral("HomeShellController"));
}

// Handed to the managers as their failure callback. An installed reporter takes the failure over
// completely; the toast is for the case without one.
void reportFailure(const QString &part)
{
    if (const auto report = homeShellServices().reportStartupFailure) {
        report(part);
        return;
    }
    showToast(translateArgs(QStringLiteral("%s加载失败，请稍后重试"), {part}));
}

// Without the service this returns at once with the user still signed out, so a caller has to test
// the sign-in again afterwards.
QCoro::Task<> openLoginAndWait()
{
    if (const auto open = homeShellServices().openLoginAndWait) {
        QCoro::Task<> opened = open();
        co_await opened;
        co_return;
    }
    logMissingService("openLoginAndWait");
}

} // namespace

HomeShellServices &homeShellServices()
{
    static HomeShellServices services;
    return services;
}

// With `runStartup` false nothing is read or started, and waitStarted() does not complete until
// onInit() has run.
HomeShellController::HomeShellController(bool runStartup)
{
    ++g_created;
    if (runStartup)
        onInit();
}

HomeShellController::~HomeShellController() = default;

int HomeShellController::createdCount()
{
    return g_created;
}

// Unlike the shell's constructor, this does not register a controller; callers must expect null.
HomeShellController *HomeShellController::find()
{
    AppNavigator *navigator = AppNavigator::global();
    if (!navigator || !navigator->isRegistered<HomeShellController>())
        return nullptr;
    return navigator->find<HomeShellController>();
}

// The pinned entries are read before the first wait, so they are in place as soon as the
// constructor returns and the pane can be built from them.
QCoro::Task<> HomeShellController::onInit()
{
    QPointer<HomeShellController> self(this);
    reloadSidebarPinnedMoreEntriesFromStorage();
    // From now on start-up goes straight to the main window.
    KeyValueStore::instance().write(QString::fromLatin1(kLaunchCompletedKey), true);
    if (const auto registerCards = homeShellServices().registerHomeCards) {
        // A card registration that throws must not keep the managers from starting.
        try {
            registerCards();
        } catch (const std::exception &error) {
            logError(QStringLiteral("registering the dashboard cards failed"), error);
        }
    } else {
        logMissingService("dashboard cards");
    }
    QCoro::Task<> managers = startManagers(true);
    co_await managers;
    if (!self)
        co_return;
    // Not awaited, so neither a slow nor a failed update check delays the end of start-up.
    refreshUpdateBadgeState();
    // Set before the signal, so a coroutine woken by it finds the flag true and leaves its loop.
    started_ = true;
    Q_EMIT startedChanged();
}

// The flag is tested before waiting, because a signal emitted earlier would not come again. Once
// start-up is over this returns at once.
QCoro::Task<> HomeShellController::waitStarted()
{
    QPointer<HomeShellController> self(this);
    while (self && !started_)
        co_await qCoro(this, &HomeShellController::startedChanged);
}

// Serves start-up as well as the rebinding after the database was replaced; only start-up asks for
// the fonts.
QCoro::Task<> HomeShellController::startManagers(bool withFonts)
{
    ManagerStartOptions options;
    // The fonts were loaded with the start-up state already; loading them
    // again would only repeat the work.
    options.withFonts = withFonts && !DataCenter::instance().isReady();
    options.awaitAll = false;
    options.webDavInit = homeShellServices().webDavInit;
    // A missing WebDAV store is only logged, and the managers start without it.
    if (!options.webDavInit)
        logMissingService("WebDAV store");
    options.onFailure = reportFailure;
    QCoro::Task<> starting = initManagers(std::move(options));
    co_await starting;
}

QCoro::Task<> HomeShellController::rebindManagersAfterDatabaseReplace()
{
    QCoro::Task<> starting = startManagers(false);
    co_await starting;
}

void HomeShellController::changeTab(Shell::AppPage page)
{
    // The account entry needs a signed-in user. The entry is corrected before the page changes, so
    // the settings do not open on it when signed out.
    if (page == Shell::AppPage::setting && !UserController::instance().logined()
        && currentSettingEntry.get() == SettingEntry::account)
        currentSettingEntry.set(SettingEntry::backup);
    // Arriving by tab means the More item itself; otherwise the mark could stay on the pinned
    // entry opened last.
    if (page == Shell::AppPage::more)
        highlightMorePaneItem.set(true);
    currentPage.set(page);
}

// Asking for the account while signed out first waits for the login page. If the user is still
// signed out after that, both page and entry stay as they were.
QCoro::Task<> HomeShellController::changeSettingEntry(SettingEntry entry)
{
    QPointer<HomeShellController> self(this);
    if (entry == SettingEntry::account && !UserController::instance().logined()) {
        QCoro::Task<> login = openLoginAndWait();
        co_await login;
        if (!self || !UserController::instance().logined())
            co_return;
    }
    currentPage.set(Shell::AppPage::setting);
    // Asking again for the entry already open is passed on through refresh(), since the value
    // itself does not change.
    if (entry == currentSettingEntry.get())
        currentSettingEntry.refresh();
    else
        currentSettingEntry.set(entry);
}

// Contains no wait, so it has finished when the call returns and the pane's taps can drop the
// task.
QCoro::Task<> HomeShellController::changeMoreEntry(MoreEntry entry, QVariant payload)
{
    currentPage.set(Shell::AppPage::more);
    moreEntryPayload.set(payload);
    currentMoreEntry.set(entry);
    // Raised after payload and entry are set, so a listener of the counter finds both in place. It
    // also makes a repeated request for the same entry noticeable.
    moreEntryRequests.set(moreEntryRequests.get() + 1);
    // A pinned entry is marked on its own pane row, any other on More.
    highlightMorePaneItem.set(!sidebarPinnedMoreEntries.get().contains(entry));
    co_return;
}

// Reads leniently: anything but an array gives an empty list, and elements that are not strings or
// name no entry are skipped. The others keep their stored order.
QList<MoreEntry> HomeShellController::readSidebarPinnedMoreEntries()
{
    const KeyValueStore::Json stored = KeyValueStore::instance().read(QString::fromLatin1(kPinnedEntriesKey));
    QList<MoreEntry> entries;
    if (!stored.is_array())
        return entries;
    for (const KeyValueStore::Json &element : stored) {
        if (!element.is_string())
            continue;
        if (const std::optional<MoreEntry> entry = MoreEntries::fromName(QString::fromStdString(element.get<std::string>())))
            entries.append(*entry);
    }
    return entries;
}

void HomeShellController::reloadSidebarPinnedMoreEntriesFromStorage()
{
    sidebarPinnedMoreEntries.replace(readSidebarPinnedMoreEntries());
}

void HomeShellController::saveSidebarPinnedMoreEntries(const QList<MoreEntry> &entries)
{
    KeyValueStore::Json names = KeyValueStore::Json::array();
    for (const MoreEntry entry : entries)
        names.push_back(MoreEntries::name(entry).toStdString());
    KeyValueStore::instance().write(QString::fromLatin1(kPinnedEntriesKey), std::move(names));
    sidebarPinnedMoreEntries.replace(entries);
    // An open entry that is not pinned has no row of its own in the pane, so the mark goes to
    // More.
    if (!entries.contains(currentMoreEntry.get()))
        highlightMorePaneItem.set(true);
}

// An installed check goes before the built-in update service. If the check throws, `info` stays
// empty and the badge is cleared.
QCoro::Task<> HomeShellController::refreshUpdateBadgeState()
{
    QPointer<HomeShellController> self(this);
    std::optional<DesktopUpdateInfo> info;
    try {
        if (const auto check = homeShellServices().checkForUpdates) {
            QCoro::Task<DesktopUpdateInfo> checking = check();
            info = co_await checking;
        } else {
            // Lives in the coroutine's frame, so it lasts until the awaited check has ended.
            DesktopAppUpdateService service;
            QCoro::Task<DesktopUpdateInfo> checking = service.checkForUpdates(false);
            info = co_await checking;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("update check failed"), error);
    }
    if (!self)
        co_return;
    if (!info) {
        syncUpdateBadgeState(false);
        co_return;
    }
    syncUpdateBadgeState(info->hasNewVersion());
    maybeShowForceUpdateDialog(*info);
}

void HomeShellController::syncUpdateBadgeState(bool value)
{
    const bool before = hasUpdate.get();
    hasUpdate.set(value);
    // The read marks are reset when an update newly appears and when there is none. If an earlier
    // check had already found one, they stay, so a repeated check does not bring back a dot the
    // user has dismissed.
    if ((!before && value) || !value) {
        settingUpdateDotRead.set(false);
        aboutUpdateDotRead.set(false);
    }
}

// Does nothing while no dot shows, so the mark is set only for an update that was actually
// signalled.
void HomeShellController::markSettingUpdateDotRead()
{
    if (showSettingUpdateDot())
        settingUpdateDotRead.set(true);
}

// Kept apart from the settings mark: opening the settings leaves the dot at the about entry alone.
void HomeShellController::markAboutUpdateDotRead()
{
    if (showAboutUpdateDot())
        aboutUpdateDotRead.set(true);
}

void HomeShellController::maybeShowForceUpdateDialog(const DesktopUpdateInfo &info)
{
    if (forceUpdateDialogShown || !info.hasNewVersion() || !info.forceUpdate)
        return;
    // Raised before the dialog is queued, so another check that ends in the meantime does not
    // queue a second one.
    forceUpdateDialogShown = true;
    // Runs in a later turn of the event loop on its own copy of `info`, and is dropped if the
    // controller is destroyed first.
    QTimer::singleShot(0, this, [this, info] {
        const auto show = homeShellServices().showAppUpdateDialog;
        if (!zyRootContext() || !show) {
            if (!show)
                logMissingService("update dialog");
            // A later check may try again.
            forceUpdateDialogShown = false;
            return;
        }
        // Shown at most once per run: the flag stays set.
        show(info);
    });
}

// For the account entry of a signed-out user this completes only after the login page has been
// dealt with.
QCoro::Task<> HomeShellController::goToSettingEntry(SettingEntry entry)
{
    if (HomeShellController *controller = find()) {
        QCoro::Task<> changing = controller->changeSettingEntry(entry);
        co_await changing;
    }
}

QCoro::Task<> HomeShellController::goToMore(MoreEntry entry, QVariant payload)
{
    if (HomeShellController *controller = find()) {
        QCoro::Task<> changing = controller->changeMoreEntry(entry, std::move(payload));
        co_await changing;
    }
}

void HomeShellController::goToTab(Shell::AppPage page)
{
    if (HomeShellController *controller = find())
        controller->changeTab(page);
}

namespace {

// Switches to the statistics page and leaves `intent` for it once the frame
// is over, unless the window has moved on by then.
void leaveStatisticsIntent(StatisticsNavIntent intent)
{
    HomeShellController *controller = HomeShellController::find();
    if (!controller)
        return;
    controller->changeTab(Shell::AppPage::statistics);
    // The controller is the timer's context, so the plain pointer in the lambda is not used after
    // its destruction.
    QTimer::singleShot(0, controller, [controller, intent = std::move(intent)] {
        if (controller->currentPage.get() == Shell::AppPage::statistics)
            controller->pendingStatisticsIntent.replace(intent);
    });
}

} // namespace

// Copies the request flag by flag; a flag added to both structures has to be copied here too, or
// it keeps the intent's default.
void HomeShellController::openStatisticsWithBillQuery(const BillQueryFilter &filter, StatisticsRequest request)
{
    StatisticsNavIntent intent;
    intent.filter = filter;
    intent.focusSearchBar = request.focusSearchBar;
    intent.showFilterTab = request.showFilterTab;
    intent.searchEnable = request.searchEnable;
    intent.showAll = request.showAll;
    intent.excludeSubCombine = request.excludeSubCombine;
    intent.excludeSubSplit = request.excludeSubSplit;
    leaveStatisticsIntent(std::move(intent));
}

// Searches by a list of exactly one id. The caller has no choice about the flags: search bar
// focus, filter tab and search are all switched on.
void HomeShellController::openStatisticsWithCashSearch(qint64 cashId)
{
    StatisticsNavIntent intent;
    intent.cids = QList<qint64> {cashId};
    intent.range = BillDateRange {};
    intent.focusSearchBar = true;
    intent.showFilterTab = true;
    intent.searchEnable = true;
    leaveStatisticsIntent(std::move(intent));
}

// Without an sBid, with an empty one or with one that matches no book, `bids` keeps its default
// and only the other fields are set.
BillQueryFilter HomeShellController::statisticsFilterFromBookSBid(const std::optional<QString> &sBid)
{
    BillQueryFilter filter;
    filter.range = BillDateRange {};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    if (sBid && !sBid->isEmpty()) {
        // The book found must also have a `bid`, since that is the value the filter works with.
        if (const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid); book && book->bid)
            filter.bids = {*book->bid};
    }
    return filter;
}
