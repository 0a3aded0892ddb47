// The target-day screens as a real X server shows them inside the main
// window, light and dark: the list empty, full and with its header
// collapsed, the detail page's front, back and options, the editor and the
// repeat picker. What the screen holds where a view lies must be what the
// view paints; each picture is kept under build/tests/screen for a person to
// look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "common/keyed_timers.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/target_day/target_day_detail_page.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "features/functions/target_day/target_day_manager_page.h"
#include "features/home/app_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "support/test_environment.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/flip_card.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the target-day pages by keyboard and direct calls, and pictures them before and after
// eight days are stored. The test opens the list empty, calls storeDays, and then goes on to the
// detail page, the editor and the repeat picker. Storing works through delayed timers, and cards
// and dialogs move, so the helpers wait for a finished state before a picture is taken. The days
// live in TargetDayManager, not in the fixture, and the test reads them back from the list page.
class TargetDayScreenTest : public AppearanceScreenTest
{
protected:
    // Builds a day that is not stored yet. Leaving out repeat gives a day that comes once, and the
    // creation date is simply set to the day itself.
    static TargetDayBean screenDay(const QString &name, const QDateTime &date, std::optional<RepeatBean> repeat = {})
    {
        TargetDayBean day;
        day.name = name;
        day.date = date;
        day.repeat = repeat;
        day.isNongli = false;
        day.createDate = date;
        return day;
    }

    // Waits until the topmost dialog has come to rest, so that it is not pictured halfway through
    // its entrance. Host and top are both checked because neither need exist on the first turns of
    // the loop.
    void waitForSettledDialog()
    {
        processEventsUntil([this] {
            ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
            return host && host->top() && host->top()->isSettled();
        });
        drainEvents();
    }

    // Takes the way a keyboard user would: to the "more" tab, onto the rail entry, then Return.
    // Returns null if the tab's view or the entry is not found, so the caller must check.
    TargetDayManagerPage *openList()
    {
        HomeShellController::find()->changeTab(Shell::AppPage::more);
        OverviewMore *more = nullptr;
        // Finding the view is not enough, as it may exist while still hidden; the entry is used
        // only once the view is visible.
        processEventsUntil([&] {
            more = app->findChild<OverviewMore *>(QStringLiteral("OverviewMore"));
            return more && more->isVisible();
        });
        if (!more)
            return nullptr;
        // The entry is found by its object name, "rail." followed by the name MoreEntries gives
        // for the target-day entry.
        auto *entry = more->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.")
                                                                     + MoreEntries::name(MoreEntry::targetDay));
        if (!entry)
            return nullptr;
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        return waitForShown<TargetDayManagerPage>();
    }

    void storeDays()
    {
        // Midnight today, so that the offsets below are whole days.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        // Covers days ahead, past and today, with and without repeat. 考试 is today itself, and 宝宝出生
        // lies 400 days back for good. 结婚纪念日 began almost three years ago, but its yearly return
        // is about 20 days ahead. 房租 was 10 days ago and repeats monthly, so it is due again in 18
        // to 21 days, depending on the month's length.
        const QList<TargetDayBean> days = {
            screenDay(QStringLiteral("旅行出发"), today.addDays(45)),
            screenDay(QStringLiteral("结婚纪念日"), today.addYears(-3).addDays(20), RepeatBean {1, RepeatUnit::Year}),
            screenDay(QStringLiteral("宝宝出生"), today.addDays(-400)),
            screenDay(QStringLiteral("考试"), today),
            screenDay(QStringLiteral("房租"), today.addDays(-10), RepeatBean {1, RepeatUnit::Month}),
            screenDay(QStringLiteral("生日"), today.addDays(120), RepeatBean {1, RepeatUnit::Year}),
            screenDay(QStringLiteral("年会"), today.addDays(200)),
            screenDay(QStringLiteral("搬家"), today.addDays(-30)),
        };
        for (const TargetDayBean &day : days)
            TargetDayManager::instance().updateTargetDay(day);
        drainEvents();
        // Storing a day leaves work to two delayed timers, one for the next dates and one for the
        // reload. Both must have fired before the result is worth looking at.
        processEventsUntil([] {
            return !KeyedTimers::isPending(QStringLiteral("calcuateNextDate"))
                && !KeyedTimers::isPending(QStringLiteral("reloadDayOfTargets"));
        });
        // A timer that has fired does not prove that its result has arrived, so this also waits
        // until all eight days are there with a next date.
        processEventsUntil([] {
            // Kept in a local so that begin and end belong to the same list.
            const QList<TargetDayBean> stored = TargetDayManager::instance().targetDays().get();
            return stored.size() == 8 && std::all_of(stored.begin(), stored.end(), [](const TargetDayBean &day) {
                       return day.calculatedNextDate.has_value();
                   });
        });
        drainEvents();
    }
};

TEST_P(TargetDayScreenTest, ListDetailEditorAndPickerShowWhatTheyPaint)
{
    openMainWindow();
    app->resize(1200, 860);
    drainEvents();

    TargetDayManagerPage *list = openList();
    ASSERT_NE(list, nullptr);
    // This picture has to come before storeDays, while there is still nothing to list.
    expectPageShown(list, QStringLiteral("target-day-list-empty"));

    storeDays();
    list = waitForShown<TargetDayManagerPage>();
    // The manager having the days does not mean the page has taken them over, so the page's own
    // list is awaited too.
    processEventsUntil([list] { return list->shownDays().size() == 8; });
    drainEvents();
    expectPageShown(list, QStringLiteral("target-day-list-full"));
    if (auto *scroll = list->findChild<QScrollArea *>()) {
        // Scrolling to the very end is what collapses the header for the next picture.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        drainEvents();
    }
    expectPageShown(list, QStringLiteral("target-day-list-collapsed"));

    // Read from the page, so index 1 is the second day in the order shown, which need not be the
    // order in which the days were stored.
    const QList<TargetDayBean> days = list->shownDays();
    list->openDetail(days[1]);
    TargetDayDetailPage *page = waitForShown<TargetDayDetailPage>();
    ASSERT_NE(page, nullptr);
    drainEvents();
    expectPageShown(page, QStringLiteral("target-day-detail-front"));
    page->flip();
    auto *card = page->findChild<FlipCard *>();
    ASSERT_NE(card, nullptr);
    // Flipping is animated; without this wait the picture would catch the card in mid-turn.
    processEventsUntil([card] { return !card->isTurning(); });
    drainEvents();
    expectPageShown(page, QStringLiteral("target-day-detail-back"));
    // Turned back to the front first, so that the options are pictured over that side.
    page->flip();
    processEventsUntil([card] { return !card->isTurning(); });
    page->toggleOptions();
    drainEvents();
    expectPageShown(page, QStringLiteral("target-day-detail-options"));
    page->toggleOptions();
    // Becomes null by itself if the page is deleted on closing, so the wait below works whether
    // the page is deleted or only hidden. A plain pointer could be left dangling.
    QPointer<TargetDayDetailPage> shownPage(page);
    QTest::keyClick(page, Qt::Key_Escape);
    processEventsUntil([&shownPage] { return !shownPage || !shownPage->isVisible(); });
    drainEvents();

    list = waitForShown<TargetDayManagerPage>();
    ASSERT_NE(list, nullptr);
    list->openEditor();
    TargetDayEditPage *editor = waitForShown<TargetDayEditPage>();
    ASSERT_NE(editor, nullptr);
    drainEvents();
    expectPageShown(editor, QStringLiteral("target-day-editor"));

    // Starts the picker at "every 2 months". The task is held, not awaited, because the choice is
    // made only when the picker closes, and the test still has to close it.
    QCoro::Task<std::optional<RepeatChoice>> picking
        = showRepeatPicker(editor, RepeatBean {2, RepeatUnit::Month});
    RepeatPicker *picker = waitForShown<RepeatPicker>();
    ASSERT_NE(picker, nullptr);
    waitForSettledDialog();
    expectPageShown(picker, QStringLiteral("target-day-repeat-picker"));
    QTest::keyClick(picker, Qt::Key_Escape);
    drainEvents();
    // Nothing was moved: the debounces have nothing left to store.
    EXPECT_FALSE(KeyedTimers::isPending(QString::fromLatin1(TargetDayDetailPage::kOpacityDebounceKey)));
}

// One run with false and one with true, listed as "light" and "dark".
INSTANTIATE_TEST_SUITE_P(Appearance, TargetDayScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
