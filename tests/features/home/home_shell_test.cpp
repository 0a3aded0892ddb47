/*
 * Shows a real HomeShell on a navigator with a single "/home" route, drives it with mouse clicks
 * and key presses, and checks the pane, the title bar and the controller against each other. The
 * pane's index arithmetic is tested first without a window; the fixture then builds a fresh shell
 * for the tests based on it, and the sync test builds its own because it needs a fixed clock and
 * manual timers beforehand. Theme, profile and service tables are shared by the process, so the
 * tests that change them put them back before they end.
 */
#include "features/home/home_shell.h"

#include "support/await_task.h"
#include "support/click_sound_recorder.h"
#include "support/manual_timer_source.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/clock.h"
#include "core/managers/book_manager.h"
#include "features/functions/subscription/subscription_manager_page.h"
#include "features/functions/subscription/subscription_routes.h"
#include "features/home/home_shell_checks.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "features/home/shell/home_navigation_pane.h"
#include "features/home/shell/home_title_bar.h"
#include "features/home/shell/theme_toggle_button.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"
#include "features/settings/desktop_app_update_service.h"
#include "widgets/search_bar_widget.h"
#include "widgets/text_controller.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

TEST(HomeShellPane, TheSelectedEntryCountsThePagesThenThePinsThenTheFooter)
{
    const QList<MoreEntry> none;
    const QList<MoreEntry> three {MoreEntry::loan, MoreEntry::tag, MoreEntry::goldPrice};
    struct Case
    {
        const char *name;
        Shell::AppPage page;
        bool highlightMore;
        MoreEntry current;
        QList<MoreEntry> pinned;
        int expected;
    };
    // Four pages take 0 to 3, the pins follow from 4, then come More, sync and settings. With
    // three pins, tag is 4 + 1 = 5, More is 4 + 3 = 7 and settings is 4 + 3 + 2 = 9; without pins,
    // More is 4 and settings is 6. The highlight flag counts only on the More page, and an entry
    // without a pin falls back to More even when the flag is false.
    const QList<Case> cases {
        {"overview", Shell::AppPage::overview, true, MoreEntry::bookManager, none, 0},
        {"chart", Shell::AppPage::chart, true, MoreEntry::bookManager, three, 3},
        {"settings with three pins", Shell::AppPage::setting, true, MoreEntry::bookManager, three, 9},
        {"settings without pins", Shell::AppPage::setting, true, MoreEntry::bookManager, none, 6},
        {"more without pins", Shell::AppPage::more, false, MoreEntry::loan, none, 4},
        {"more with pins", Shell::AppPage::more, true, MoreEntry::loan, three, 7},
        {"a pinned entry", Shell::AppPage::more, false, MoreEntry::tag, three, 5},
        {"an entry not pinned", Shell::AppPage::more, false, MoreEntry::member, three, 7},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(HomeShell::navigationPaneSelectedIndex(item.page, item.highlightMore, item.current, item.pinned),
                  item.expected);
    }
}

class HomeShellTest : public ::testing::Test
{
protected:
    HomeShellTest()
        : navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                      [] {
                          // The binding reaches the navigator through the global pointer, and the
                          // controller is made only when something first asks for it. The false is
                          // the same argument the stray controller gets in the controller tests.
                          AppNavigator::global()->lazyPut<HomeShellController>(
                              [] { return std::make_unique<HomeShellController>(false); });
                      }}})
    {
        // Has to come before offAllNamed, whose route binding uses AppNavigator::global().
        AppNavigator::setGlobal(&navigator);
        navigator.offAllNamed(QStringLiteral("/home"));
        shell = std::make_unique<HomeShell>();
        shell->resize(1200, 800);
        shell->show();
        QApplication::processEvents();
    }
    ~HomeShellTest() override
    {
        // Members are destroyed only after this body, so without the explicit reset the shell
        // would be torn down with no global navigator left.
        shell.reset();
        AppNavigator::setGlobal(nullptr);
    }

    // Valid only while the shell exists; a test that resets the shell early must not call this
    // afterwards.
    HomeShellController &controller() { return *shell->controller(); }
    // Gives the keys in the order of the buttons, so comparing the list checks position as well as
    // presence.
    QStringList paneKeys() const
    {
        QStringList keys;
        for (const NavigationPaneButton *button : shell->pane()->buttons())
            keys.append(button->item().key);
        return keys;
    }

    ClickSoundRecorder sounds;
    // Declared before the shell, so the navigator outlives it in destruction too.
    AppNavigator navigator;
    std::unique_ptr<HomeShell> shell;
};

TEST_F(HomeShellTest, PinnedEntriesStandBeforeMoreAndTheirTapOpensThem)
{
    // The number in a key is not a position: page.3 is the settings entry and stands last, after
    // sync, while page.5 is More.
    EXPECT_EQ(paneKeys(),
              (QStringList {QStringLiteral("page.0"), QStringLiteral("page.1"), QStringLiteral("page.2"),
                            QStringLiteral("page.4"), QStringLiteral("page.5"), QStringLiteral("sync"),
                            QStringLiteral("page.3")}));
    controller().saveSidebarPinnedMoreEntries({MoreEntry::loan, MoreEntry::targetDay});
    EXPECT_EQ(paneKeys(),
              (QStringList {QStringLiteral("page.0"), QStringLiteral("page.1"), QStringLiteral("page.2"),
                            QStringLiteral("page.4"), QStringLiteral("pinned.loan"), QStringLiteral("pinned.targetDay"),
                            QStringLiteral("page.5"), QStringLiteral("sync"), QStringLiteral("page.3")}));
    NavigationPaneButton *loan = shell->pane()->button(QStringLiteral("pinned.loan"));
    // A click on a pin has to do three things together: open the More page, choose the entry and
    // take the highlight off the More item.
    QTest::mouseClick(loan, Qt::LeftButton);
    EXPECT_EQ(controller().currentPage.get(), Shell::AppPage::more);
    EXPECT_EQ(controller().currentMoreEntry.get(), MoreEntry::loan);
    EXPECT_FALSE(controller().highlightMorePaneItem.get());
    EXPECT_TRUE(loan->isSelected());
    // The first pin comes right after the four pages, hence index 4.
    EXPECT_EQ(shell->pane()->selectedIndex(), 4);
}

TEST_F(HomeShellTest, APinnedEntryChosenFromTheMorePageStaysChosen)
{
    // Only loan is pinned, so the More page starts from an entry other than the one chosen from
    // the pane later.
    controller().saveSidebarPinnedMoreEntries({MoreEntry::loan});
    QTest::mouseClick(shell->pane()->button(QStringLiteral("page.5")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(controller().currentMoreEntry.get(), MoreEntry::bookManager);
    QTest::mouseClick(shell->pane()->button(QStringLiteral("pinned.loan")), Qt::LeftButton);
    // The More page is already open here, so a queued update from its rail could put its own entry
    // back. Draining the events first makes the checks see what is left after that.
    drainEvents();
    EXPECT_EQ(controller().currentMoreEntry.get(), MoreEntry::loan);
    EXPECT_FALSE(controller().highlightMorePaneItem.get());
    EXPECT_TRUE(shell->pane()->button(QStringLiteral("pinned.loan"))->isSelected());
    // Back to the More item: its rail has no loan, so its first entry is chosen.
    QTest::mouseClick(shell->pane()->button(QStringLiteral("page.5")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(controller().currentMoreEntry.get(), MoreEntry::bookManager);
}

TEST_F(HomeShellTest, PaneEntriesAndShortcutsSwitchThePageAndTheStatisticsPageHidesTheBookAndSearch)
{
    QTest::mouseClick(shell->pane()->button(QStringLiteral("page.2")), Qt::LeftButton);
    EXPECT_EQ(controller().currentPage.get(), Shell::AppPage::statistics);
    EXPECT_NE(qobject_cast<StatisticsPage *>(shell->currentPageView()), nullptr);
    EXPECT_FALSE(shell->titleBar()->bookButton()->isVisible());
    EXPECT_FALSE(shell->titleBar()->searchField()->isVisible());
    // The shortcut is sent to the shell itself, not to a pane button, and must also bring the
    // search field back.
    QTest::keyClick(shell.get(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(controller().currentPage.get(), Shell::AppPage::overview);
    EXPECT_TRUE(shell->titleBar()->searchField()->isVisible());
    QTest::keyClick(shell.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(controller().currentPage.get(), Shell::AppPage::setting);
    // Without pins, settings comes after four pages, More and sync: 4 + 2 = 6.
    EXPECT_EQ(shell->pane()->selectedIndex(), 6);
    // The entry with key page.1 is second in the pane, so its tooltip has to carry a 2 and not the
    // number in its key.
    const QString tooltip = shell->pane()->button(QStringLiteral("page.1"))->toolTip();
    EXPECT_TRUE(tooltip.contains(QStringLiteral("2"))) << tooltip.toStdString();
}

TEST_F(HomeShellTest, ASubmittedSearchOpensTheStatisticsPageWithTheText)
{
    SearchBarWidget *search = shell->titleBar()->searchField();
    // The text goes in through the text controller and only Return is typed, so this covers
    // submitting and not the input of characters.
    shell->titleBar()->searchText()->setText(QStringLiteral("午餐"));
    search->editor()->setFocus();
    QTest::keyClick(search->editor(), Qt::Key_Return);
    EXPECT_EQ(controller().currentPage.get(), Shell::AppPage::statistics);
    auto *page = qobject_cast<StatisticsPage *>(shell->currentPageView());
    ASSERT_NE(page, nullptr);
    // The page is created by the same step that hands over the text, so the text must not be lost
    // because no page was there yet to take it.
    EXPECT_EQ(page->controller()->searchKey.get(), QStringLiteral("午餐"));
}

TEST_F(HomeShellTest, TheUpdateDotSitsOnTheSettingsEntryUntilItIsOpened)
{
    // The settings page checks again when it opens; here the server still
    // offers the update.
    homeShellServices().checkForUpdates = []() -> QCoro::Task<DesktopUpdateInfo> {
        DesktopUpdateInfo info;
        info.hasUpdateInfo = true;
        info.hasUpdate = true;
        co_return info;
    };
    // The fixture does not reset homeShellServices(), so the stub is removed here, also when a
    // check ends the test early.
    const auto restore = qScopeGuard([] { homeShellServices().checkForUpdates = {}; });
    controller().syncUpdateBadgeState(true);
    NavigationPaneButton *settings = shell->pane()->button(QStringLiteral("page.3"));
    EXPECT_TRUE(settings->item().dot);
    QTest::mouseClick(settings, Qt::LeftButton);
    // Looked up by key again instead of through the earlier pointer, so the check does not depend
    // on the pane keeping its button when an item changes.
    EXPECT_FALSE(shell->pane()->button(QStringLiteral("page.3"))->item().dot);
    EXPECT_TRUE(controller().settingUpdateDotRead.get());
}

TEST_F(HomeShellTest, TheLightDarkSwitchStoresTheOtherModeAndItsKnobFollows)
{
    AppTheme &theme = AppTheme::instance();
    // The appearance follows the stored mode, as the root view makes it.
    theme.setInputsProvider([] {
        ThemeInputs inputs;
        const ThemeMode mode = DataCenter::instance().profile().get().app_setting.themeMode;
        // A stored mode that is neither dark nor light follows the system, so the test cannot
        // assume which appearance it starts with and works from wasDark.
        inputs.appearance = mode == ThemeMode::dark ? ThemeInputs::Appearance::dark
            : mode == ThemeMode::light              ? ThemeInputs::Appearance::light
                                                    : ThemeInputs::Appearance::system;
        return inputs;
    });
    const ProfileBean before = DataCenter::instance().profile().get();
    // The new provider has to be read before wasDark is taken, or the starting value would come
    // from the earlier inputs.
    theme.refreshThemeForAppSettingMode();
    const bool wasDark = theme.isAppAppearanceDark();
    ThemeToggleButton *toggle = shell->titleBar()->themeToggle();
    EXPECT_EQ(toggle->knobPosition(), wasDark ? 1.0 : 0.0);
    // From a light start the knob is at 0.0; the switch stores dark, the appearance turns dark and
    // the knob ends at 1.0. The mode is checked as well, since a switch that changed only the
    // appearance would be undone by the next refresh.
    awaitTask(shell->toggleThemeMode());
    EXPECT_EQ(theme.isAppAppearanceDark(), !wasDark);
    EXPECT_EQ(DataCenter::instance().profile().get().app_setting.themeMode,
              wasDark ? ThemeMode::light : ThemeMode::dark);
    // Waited for, because the knob need not have arrived when the task ends. It has to stop
    // exactly on 0.0 or 1.0 for the comparison to hold.
    EXPECT_TRUE(processEventsUntil([&] { return toggle->knobPosition() == (wasDark ? 0.0 : 1.0); }));
    awaitTask(shell->toggleThemeMode());
    EXPECT_EQ(theme.isAppAppearanceDark(), wasDark);
    // The order counts: the profile and the provider are put back first, so that the refresh works
    // out the theme from the restored inputs.
    DataCenter::instance().profile().replace(before);
    theme.setInputsProvider({});
    theme.refreshThemeForAppSettingMode();
}

// The title bar's light/dark switch clicked while a ledger's page stands,
// then the ledger chosen again: the More page builds its content afresh, and
// the new page comes once it shows, not in the middle of the paint that first
// reaches it (where its build took widgets out of the window being painted,
// and the next flush crashed).
TEST_F(HomeShellTest, ALedgerChosenAgainAfterAThemeSwitchShowsInTheNewTheme)
{
    openFreshDatabase();
    // Registers the builder for the ledger's page, which the end of the test takes out again with
    // an empty builder.
    installSubscriptionPages();
    AppTheme &theme = AppTheme::instance();
    theme.setInputsProvider([] {
        ThemeInputs inputs;
        const ThemeMode mode = DataCenter::instance().profile().get().app_setting.themeMode;
        // A system mode counts as light here, so the starting appearance depends on the stored
        // profile alone.
        inputs.appearance = mode == ThemeMode::dark ? ThemeInputs::Appearance::dark : ThemeInputs::Appearance::light;
        return inputs;
    });
    const ProfileBean before = DataCenter::instance().profile().get();
    theme.refreshThemeForAppSettingMode();
    // As wide as a window that shows the ledger beside the More rail.
    shell->resize(1280, 800);
    drainEvents();
    awaitTask(controller().changeMoreEntry(MoreEntry::subscriptionManager));
    // The page may be built after the entry's task has ended, so it is waited for. Without a
    // standing page the switch below would not meet the case under test.
    ASSERT_TRUE(processEventsUntil([&] { return shell->findChild<SubscriptionManagerPage *>() != nullptr; }));
    const bool wasDark = theme.isAppAppearanceDark();
    // Two turns cover both directions and end in the starting appearance.
    for (int turn = 0; turn < 2; ++turn) {
        ThemeToggleButton *toggle = shell->titleBar()->themeToggle();
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        // In turn 0 the right side is wasDark == false, so the opposite appearance is awaited; in
        // turn 1 it is wasDark == true, the starting one again.
        ASSERT_TRUE(processEventsUntil([&] { return theme.isAppAppearanceDark() == (wasDark == (turn == 1)); }));
        // Painted as the window is, once every queued change has run.
        // The ledger chosen again, as a click on its entry does.
        awaitTask(controller().changeMoreEntry(MoreEntry::subscriptionManager));
        // The first grab paints while the rebuilt content may still be waiting, the drain lets it
        // be built, and the second grab paints the result.
        shell->grab();
        drainEvents();
        shell->grab();
        // Searched for afresh, since a rebuild may have replaced the page and a pointer from
        // before the click could dangle.
        auto *page = shell->findChild<SubscriptionManagerPage *>();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
    }
    DataCenter::instance().profile().replace(before);
    theme.setInputsProvider({});
    theme.refreshThemeForAppSettingMode();
    MorePages::setPageBuilder(MoreEntry::subscriptionManager, {});
    // The shell and its queued work go before the database files are removed, so no page is left
    // that could still read from them. The fixture's own reset then finds nothing to do.
    shell.reset();
    drainEvents();
    removeDatabaseFiles();
}

} // namespace

// The sidebar's sync item, clicked as a person does: every accepted press
// syncs again, and the icon turns while it runs.
TEST(HomeShellSyncItem, EveryPressSyncsAgainWithTheIconTurning)
{
    // The clock and the timers are replaced before the shell exists, so nothing in it can start on
    // the real ones.
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    ScopedManualTimers timers;
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                             [] {
                                 AppNavigator::global()->lazyPut<HomeShellController>(
                                     [] { return std::make_unique<HomeShellController>(false); });
                             }}});
    AppNavigator::setGlobal(&navigator);
    navigator.offAllNamed(QStringLiteral("/home"));
    // Signed in before the shell is built, so the pane already knows the user when the first press
    // comes.
    signInForTest(3);
    int syncs = 0;
    // Ends at once, so the turning seen after it does not depend on a slow sync.
    homeShellCheckServices().syncBackup = [&]() -> QCoro::Task<BackupSyncResult> {
        ++syncs;
        co_return BackupSyncResult::synced;
    };
    // Declared before the shell, so an early return from a failed ASSERT destroys the shell first
    // and only then removes the stub, the user and the global navigator.
    const auto restore = qScopeGuard([] {
        homeShellCheckServices() = {};
        signInForTest(0);
        AppNavigator::setGlobal(nullptr);
    });
    auto shell = std::make_unique<HomeShell>();
    shell->resize(1200, 800);
    shell->show();
    QApplication::processEvents();

    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        NavigationPaneButton *button = shell->pane()->button(QStringLiteral("sync"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return syncs == press; }));
        // Fetched again by key, as the button pressed may have been replaced when its item began
        // to turn.
        NavigationPaneButton *turning = shell->pane()->button(QStringLiteral("sync"));
        ASSERT_NE(turning, nullptr);
        EXPECT_TRUE(turning->isSpinning());
        // The sync is over by now, yet the icon still turns; it stops only when the manual timers
        // move on. A run that never moved them would keep it turning.
        timers.advance(1000);
        drainEvents();
        EXPECT_FALSE(shell->pane()->button(QStringLiteral("sync"))->isSpinning());
        // The clock is fixed, so without this step the three presses would fall at the same
        // moment. Six seconds between them lets the next one count as a new press.
        clock.set(Clock::now().addSecs(6));
    }
    EXPECT_EQ(syncs, 3);
    // The shell goes while the navigator and the stub still stand; the guard clears them
    // afterwards.
    shell.reset();
}
