/*
 * Drives HomeShellController through its methods and reads the observable fields they leave
 * behind. The static calls such as goToMore and openStatisticsWithCashSearch find their controller
 * through the global AppNavigator, so they have an effect only while a ShellRoute stands. Login,
 * update checks, dialogs and startup parts are replaced by assigning to homeShellServices(), which
 * is shared by the process, as are KeyValueStore and the managers, so what one test writes there
 * can reach the next. Tasks are run to their end with awaitTask, while work put off to a later
 * frame needs drainEvents before it can be seen.
 */
#include "features/home/home_shell_controller.h"

#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/manager_test_support.h"
#include "support/shell_route.h"
#include "support/test_environment.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "core/controllers/user_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/tag_manager.h"
#include "platform/key_value_store.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <stdexcept>

namespace {

// Takes Json values rather than strings, so that a stored list can mix names with a number.
KeyValueStore::Json names(std::initializer_list<KeyValueStore::Json> values)
{
    return KeyValueStore::Json(values);
}

TEST(HomeShellController, PinnedEntriesLoadByNameSkippingWhatNamesNoEntry)
{
    ShellRoute route;
    struct Case
    {
        const char *name;
        KeyValueStore::Json stored;
        QList<MoreEntry> expected;
    };
    // Unknown names and values that are not strings are skipped, but a repeat is kept: "tag",
    // "nope", 3, "tag" loads as tag, tag. A value that is not a list, or no value, loads as an
    // empty list.
    const QList<Case> cases {
        {"names, a stranger, a number, a repeat", names({"tag", "nope", 3, "tag"}), {MoreEntry::tag, MoreEntry::tag}},
        {"in stored order", names({"loan", "bookManager"}), {MoreEntry::loan, MoreEntry::bookManager}},
        {"not a list", KeyValueStore::Json("tag"), {}},
        {"absent", KeyValueStore::Json(), {}},
    };
    // The same controller serves the whole table, so a reload must replace the earlier pins: the
    // case "not a list" has to come out empty although loan and bookManager were loaded just
    // before it.
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        KeyValueStore::instance().write(QString::fromLatin1(HomeShellController::kPinnedEntriesKey), item.stored);
        route.controller().reloadSidebarPinnedMoreEntriesFromStorage();
        EXPECT_EQ(route.controller().sidebarPinnedMoreEntries.get(), item.expected);
    }
}

TEST(HomeShellController, SavingPinnedEntriesStoresNamesAndHighlightsMoreWhenTheCurrentOneLeaves)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    awaitTask(controller.changeMoreEntry(MoreEntry::loan));
    controller.saveSidebarPinnedMoreEntries({MoreEntry::loan, MoreEntry::tag});
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(HomeShellController::kPinnedEntriesKey)),
              names({"loan", "tag"}));
    // Loan is pinned by now, so choosing it again lights its own pane item and takes the highlight
    // off More.
    awaitTask(controller.changeMoreEntry(MoreEntry::loan));
    EXPECT_FALSE(controller.highlightMorePaneItem.get());
    // Loan is still the current entry but has lost its pin, so no pinned item can show it and the
    // highlight has to move to More.
    controller.saveSidebarPinnedMoreEntries({MoreEntry::tag});
    EXPECT_TRUE(controller.highlightMorePaneItem.get());
    // Reads back what the save has just written, which proves that the stored names and the loader
    // agree.
    controller.reloadSidebarPinnedMoreEntriesFromStorage();
    EXPECT_EQ(controller.sidebarPinnedMoreEntries.get(), (QList<MoreEntry> {MoreEntry::tag}));
}

TEST(HomeShellController, AMoreEntryChosenAgainStillReturnsItsPageToItsRootWithTheNewPayload)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    int entryChanges = 0;
    QObject context;
    // Counts changes of the entry apart from requests: two calls for fixedDeposit give
    // moreEntryRequests 2 but only one change here, so a page that must return to its root has to
    // follow the request counter.
    controller.currentMoreEntry.listen(&context, [&](MoreEntry) { ++entryChanges; });
    awaitTask(HomeShellController::goToMore(MoreEntry::fixedDeposit, 3));
    awaitTask(HomeShellController::goToMore(MoreEntry::fixedDeposit, QStringLiteral("x")));
    EXPECT_EQ(controller.currentPage.get(), Shell::AppPage::more);
    EXPECT_EQ(controller.moreEntryRequests.get(), 2);
    EXPECT_EQ(controller.moreEntryPayload.get(), QVariant(QStringLiteral("x")));
    EXPECT_EQ(entryChanges, 1);
    EXPECT_TRUE(controller.highlightMorePaneItem.get());
    // A call without a payload must clear the old one, or the tag page would be handed the "x"
    // meant for fixedDeposit.
    awaitTask(HomeShellController::goToMore(MoreEntry::tag));
    EXPECT_FALSE(controller.moreEntryPayload.get().isValid());
}

TEST(HomeShellController, SettingsWhileSignedOutFallBackFromTheAccountEntry)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    // With nobody signed in, opening the settings lands on backup. An entry that needs no user,
    // such as about, is kept when the tab is opened again.
    controller.changeTab(Shell::AppPage::setting);
    EXPECT_EQ(controller.currentSettingEntry.get(), SettingEntry::backup);
    controller.currentSettingEntry.set(SettingEntry::about);
    controller.changeTab(Shell::AppPage::setting);
    EXPECT_EQ(controller.currentSettingEntry.get(), SettingEntry::about);
    // Set directly on the field, which skips the sign-in question of goToSettingEntry. With a user
    // present, changeTab then leaves the account entry alone.
    controller.currentSettingEntry.set(SettingEntry::account);
    signInForTest(7);
    controller.changeTab(Shell::AppPage::setting);
    EXPECT_EQ(controller.currentSettingEntry.get(), SettingEntry::account);
    // Put to false by hand, so that the check below can only pass if changeTab itself turns the
    // highlight on.
    controller.highlightMorePaneItem.set(false);
    controller.changeTab(Shell::AppPage::more);
    EXPECT_TRUE(controller.highlightMorePaneItem.get());
}

TEST(HomeShellController, TheAccountEntryAsksToSignInAndChangesNothingWhenNobodyDid)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    // The order matters: the turn with a sign-in leaves a user signed in and the settings page
    // open, so the turn expecting the overview page and an unchanged entry has to run first.
    for (const bool signsIn : {false, true}) {
        SCOPED_TRACE(signsIn);
        int logins = 0;
        // Stands in for the login window. The task ends in both turns, so the controller has to
        // look for a user afterwards and cannot take the end of the wait for a success.
        homeShellServices().openLoginAndWait = [&, signsIn]() -> QCoro::Task<> {
            ++logins;
            if (signsIn)
                signInForTest(9);
            co_return;
        };
        // Starts from an entry other than account, so that a refused sign-in (about stays) and an
        // accepted one (account) can be told apart.
        controller.currentSettingEntry.set(SettingEntry::about);
        awaitTask(HomeShellController::goToSettingEntry(SettingEntry::account));
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(controller.currentPage.get(), signsIn ? Shell::AppPage::setting : Shell::AppPage::overview);
        EXPECT_EQ(controller.currentSettingEntry.get(), signsIn ? SettingEntry::account : SettingEntry::about);
    }
    // The entry already chosen is announced again.
    int notices = 0;
    QObject context;
    // Unlike currentMoreEntry, which stays silent when set to the value it has, this choice must
    // reach its listeners although account is already current.
    controller.currentSettingEntry.listen(&context, [&](SettingEntry) { ++notices; });
    awaitTask(HomeShellController::goToSettingEntry(SettingEntry::account));
    EXPECT_EQ(notices, 1);
}

TEST(HomeShellController, UpdateDotsStaySeenWhileTheUpdateStandsAndComeBackForANewOne)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    controller.syncUpdateBadgeState(true);
    EXPECT_TRUE(controller.showSettingUpdateDot());
    EXPECT_TRUE(controller.showAboutUpdateDot());
    // Marking one dot as read leaves the other alone, and a further sync that still reports the
    // update must not bring the read dot back.
    controller.markSettingUpdateDotRead();
    controller.syncUpdateBadgeState(true);
    EXPECT_FALSE(controller.showSettingUpdateDot());
    EXPECT_TRUE(controller.showAboutUpdateDot());
    // The update going away hides the dots and forgets that the settings dot was read, which is
    // why both show again at the end.
    controller.syncUpdateBadgeState(false);
    EXPECT_FALSE(controller.showAboutUpdateDot());
    // With no update standing there is nothing to mark, so the read flag stays false. If it were
    // set here, the about dot would stay hidden for the next update.
    controller.markAboutUpdateDotRead();
    EXPECT_FALSE(controller.aboutUpdateDotRead.get());
    controller.syncUpdateBadgeState(true);
    EXPECT_TRUE(controller.showSettingUpdateDot());
    EXPECT_TRUE(controller.showAboutUpdateDot());
}

TEST(HomeShellController, TheUpdateCheckReadsTheServersWordOrComparesVersionsAndAFailureClearsTheDots)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    struct Case
    {
        const char *name;
        bool hasUpdateInfo;
        bool hasUpdate;
        qint64 current;
        qint64 latest;
        bool expected;
    };
    // With hasUpdateInfo set, hasUpdate alone decides: 10 against 15 with a "no" gives false, and
    // 10 against 0 with a "yes" gives true. Without it the latest code must be strictly greater,
    // so 11 over 10 counts and 10 over 10 does not.
    const QList<Case> cases {
        {"the server says yes", true, true, 10, 0, true},
        {"the server says no to a newer code", true, false, 10, 15, false},
        {"a newer code", false, false, 10, 11, true},
        {"the same code", false, false, 10, 10, false},
        {"no code", false, false, 0, 0, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Captures the case by value, so the stub left in the shared services does not refer to
        // the loop's variable.
        homeShellServices().checkForUpdates = [item]() -> QCoro::Task<DesktopUpdateInfo> {
            DesktopUpdateInfo info;
            info.hasUpdateInfo = item.hasUpdateInfo;
            info.hasUpdate = item.hasUpdate;
            info.currentVersionCode = item.current;
            info.latestVersionCode = item.latest;
            co_return info;
        };
        awaitTask(controller.refreshUpdateBadgeState());
        EXPECT_EQ(controller.hasUpdate.get(), item.expected);
    }
    // Sets up an update with its settings dot read, so that the failing check has both something
    // to clear and a read flag to reset.
    controller.syncUpdateBadgeState(true);
    controller.markSettingUpdateDotRead();
    homeShellServices().checkForUpdates = []() -> QCoro::Task<DesktopUpdateInfo> {
        throw std::runtime_error("offline");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of coming out where the task is awaited.
        co_return DesktopUpdateInfo {};
    };
    awaitTask(controller.refreshUpdateBadgeState());
    EXPECT_FALSE(controller.hasUpdate.get());
    EXPECT_FALSE(controller.settingUpdateDotRead.get());
}

TEST(HomeShellController, AForcedUpdateShowsItsDialogOncePerRun)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    int shown = 0;
    homeShellServices().showAppUpdateDialog = [&](DesktopUpdateInfo) -> QCoro::Task<> {
        ++shown;
        co_return;
    };
    homeShellServices().checkForUpdates = []() -> QCoro::Task<DesktopUpdateInfo> {
        DesktopUpdateInfo info;
        info.currentVersionCode = 1;
        info.latestVersionCode = 2;
        info.forceUpdate = true;
        co_return info;
    };
    // Each check finds the same forced update, 2 over 1. The events are drained after each one, so
    // a dialog put off until later is counted too.
    for (int check = 0; check < 3; ++check) {
        awaitTask(controller.refreshUpdateBadgeState());
        drainEvents();
    }
    EXPECT_EQ(shown, 1);
}

TEST(HomeShellController, StatisticsRequestsWaitForTheFrameAndAreDroppedWhenThePageMovedOn)
{
    ShellRoute route;
    HomeShellController &controller = route.controller();
    HomeShellController::openStatisticsWithCashSearch(12);
    EXPECT_EQ(controller.currentPage.get(), Shell::AppPage::statistics);
    // The page switches at once, but the intent is held back until events run, so both states are
    // checked around drainEvents.
    EXPECT_FALSE(controller.pendingStatisticsIntent.get().has_value());
    drainEvents();
    ASSERT_TRUE(controller.pendingStatisticsIntent.get().has_value());
    // A copy, because the field is emptied below before the next request.
    const StatisticsNavIntent cash = *controller.pendingStatisticsIntent.get();
    EXPECT_EQ(cash.cids, std::optional<QList<qint64>>(QList<qint64> {12}));
    // The range is present but default, which is not the same as an absent one; the filter, in
    // contrast, must be absent for a cash search.
    EXPECT_EQ(cash.range, std::optional<BillDateRange>(BillDateRange {}));
    EXPECT_TRUE(cash.focusSearchBar);
    EXPECT_FALSE(cash.filter.has_value());

    controller.pendingStatisticsIntent.set(std::nullopt);
    BillQueryFilter filter;
    filter.tagIds = {4};
    HomeShellController::StatisticsRequest request;
    // Only these two options are set. The searchEnable seen in the intent below comes without the
    // caller asking for it.
    request.showAll = true;
    request.excludeSubSplit = true;
    HomeShellController::openStatisticsWithBillQuery(filter, request);
    drainEvents();
    ASSERT_TRUE(controller.pendingStatisticsIntent.get().has_value());
    EXPECT_EQ(controller.pendingStatisticsIntent.get()->filter, std::optional<BillQueryFilter>(filter));
    EXPECT_TRUE(controller.pendingStatisticsIntent.get()->showAll);
    EXPECT_TRUE(controller.pendingStatisticsIntent.get()->excludeSubSplit);
    EXPECT_TRUE(controller.pendingStatisticsIntent.get()->searchEnable);

    controller.pendingStatisticsIntent.set(std::nullopt);
    HomeShellController::openStatisticsWithCashSearch(12);
    // Leaves the statistics page before the held-back intent is delivered. It must then be
    // dropped, or it would wait in the field and act on a later visit.
    controller.changeTab(Shell::AppPage::chart);
    drainEvents();
    EXPECT_FALSE(controller.pendingStatisticsIntent.get().has_value());
}

TEST(HomeShellController, StaticOperationsWithoutAMainWindowDoNothing)
{
    AppNavigator::setGlobal(nullptr);
    // A controller nobody registered is not the main window's.
    HomeShellController stray(false);
    awaitTask(HomeShellController::goToMore(MoreEntry::loan));
    awaitTask(HomeShellController::goToSettingEntry(SettingEntry::backup));
    HomeShellController::goToTab(Shell::AppPage::chart);
    HomeShellController::openStatisticsWithCashSearch(1);
    // Gives a statistics request that was put off the chance to arrive, so the empty intent below
    // is not just a matter of looking too early.
    drainEvents();
    EXPECT_EQ(HomeShellController::find(), nullptr);
    EXPECT_EQ(stray.currentPage.get(), Shell::AppPage::overview);
    EXPECT_EQ(stray.currentMoreEntry.get(), MoreEntry::bookManager);
    EXPECT_EQ(stray.moreEntryRequests.get(), 0);
    EXPECT_FALSE(stray.pendingStatisticsIntent.get().has_value());
}

TEST(HomeShellController, ASharedBookFilterNamesItsLocalBookOnly)
{
    BillBookBean shared;
    shared.bid = 5;
    shared.sBid = QStringLiteral("s-1");
    // The filter carries local book ids, so the shared id "s-1" has to be looked up in this list
    // to give 5. An absent, empty or unknown shared id names no book and leaves bids empty.
    BookManager::instance().setBookListForTest({shared});
    for (const std::optional<QString> &sBid :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("s-2"))}) {
        const BillQueryFilter filter = HomeShellController::statisticsFilterFromBookSBid(sBid);
        EXPECT_TRUE(filter.bids.isEmpty());
        EXPECT_TRUE(filter.includeSubType);
        EXPECT_EQ(filter.range, BillDateRange {});
    }
    EXPECT_EQ(HomeShellController::statisticsFilterFromBookSBid(QStringLiteral("s-1")).bids, QList<qint64> {5});
    // The manager is a singleton, so the book is taken out again for the tests that follow.
    BookManager::instance().setBookListForTest({});
}

class HomeShellStartup : public ManagerDatabaseTest
{
protected:
    // The stubs capture locals of the test body by reference, so they must not outlive the test in
    // the shared services.
    ~HomeShellStartup() override { homeShellServices() = {}; }
};

TEST_F(HomeShellStartup, AFailingPartIsReportedAndThePartsAfterItStillStart)
{
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), false);
    KeyValueStore::instance().write(QString::fromLatin1(HomeShellController::kPinnedEntriesKey), names({"loan"}));
    // Tags and account groups are emptied first, so that groups found at the end must have been
    // loaded by the startup.
    TagManager::instance().setTags({});
    CashManager::instance().setCashGroups({});
    QStringList reported;
    QStringList order;
    homeShellServices().reportStartupFailure = [&](const QString &part) { reported.append(part); };
    homeShellServices().registerHomeCards = [&] { order.append(QStringLiteral("cards")); };
    homeShellServices().webDavInit = [&]() -> QCoro::Task<> {
        order.append(QStringLiteral("webdav"));
        throw std::runtime_error("no WebDAV");
        co_return;
    };
    // Built without the false that the stray controller is given, so this one runs the startup.
    // The pins and launch_completed are checked before waitStarted, as they are settled in the
    // constructor.
    HomeShellController controller;
    EXPECT_EQ(controller.sidebarPinnedMoreEntries.get(), QList<MoreEntry> {MoreEntry::loan});
    EXPECT_TRUE(KeyValueStore::instance().readBool(QStringLiteral("launch_completed")));
    // Must return normally although the WebDAV part threw: the failure is reported by name and
    // logged, not passed on to whoever waits.
    awaitTask(controller.waitStarted());
    EXPECT_EQ(order, (QStringList {QStringLiteral("cards"), QStringLiteral("webdav")}));
    EXPECT_EQ(reported, QStringList {QStringLiteral("WebDAV")});
    EXPECT_TRUE(loggedText().contains(QStringLiteral("no WebDAV")));
    // The account groups and the tags start after the WebDAV store.
    EXPECT_TRUE(processEventsUntil([] { return !CashManager::instance().cashGroups().isEmpty(); }));
    EXPECT_TRUE(processEventsUntil([] { return !BookManager::instance().books().isEmpty(); }));
}

} // namespace
