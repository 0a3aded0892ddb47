// The calendar pane over a seeded database: its day rows, month totals and
// day list against the seeded bills, its live queries and its settings.
#include "features/home/overview/calendar/app_calendar_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/target_day_manager.h"
#include "core/db/beans/side_ledger_computations.h"
#include "widgets/image_source_view.h"
#include "widgets/zy_selection_widget.h"
#include "common/translation_service.h"
#include "support/await_task.h"
#include "features/home/overview/calendar/calendar_page_grid.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"
#include "platform/key_value_store.h"

#include <QLabel>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Builds a local time, so the instant depends on the zone in force at the call. A test that
// changes the zone must do so before it calls this.
QDateTime calendarAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

class AppCalendarPageTest : public ManagerDatabaseTest
{
protected:
    // Type 20 is used for expenses and 21 for income, as calendarBill picks them. Two books exist
    // so that bills of a book that isn't shown can be tried; book 1 is current.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        BillTypeManager::instance().setTypesForTest({makeType(20, 2), makeType(21, 1)});
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
        DataCenter::instance().currentBookId().set(1);
    }
    void TearDown() override
    {
        // The pane's loads of target days run on their own: they end first.
        awaitTask(TargetDayManager::instance().loadDayOfTargets(Clock::now()));
        // The load above asks for the fixed time, so the clock is released only after it. The
        // selected day lives in DataCenter and outlasts the page, so it is cleared for the next
        // test.
        Clock::reset();
        DataCenter::instance().selectedDay.reset();
        ManagerDatabaseTest::TearDown();
    }

    // Stores a bill through the real controller and returns its id. The tests leave fire at false
    // for bills seeded before a page exists, and pass true for those saved while a page is open
    // and has to notice them.
    static qint64 calendarBill(int income, const QDateTime &time, double amount, qint64 bid = 1, bool fire = false)
    {
        BillBean bill;
        bill.bid = bid;
        bill.tid = income == BillKind::income ? 21 : 20;
        bill.income = income;
        bill.amount = amount;
        bill.billTime = time;
        return *BillController::instance().createOrUpdateBill(bill, fire).rid;
    }

    // Changes a copy of the profile and sets it back as a whole, which is what open pages react
    // to. It also turns the lunar labels off, so a test that wants them must switch them on after
    // this call.
    static void setMode(int mode, int heat = 1)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.bill_setting.lunar = false;
        profile.bill_setting.showHotmap = mode;
        profile.bill_setting.hotmap = heat;
        DataCenter::instance().profile().set(profile);
    }
};

TEST_F(AppCalendarPageTest, DaysAndMonthsAreHalfOpenAcrossDaylightSaving)
{
    // The zone is set before the clock and the bills, because their times are built as local
    // times.
    const ScopedTimeZone berlin("Europe/Berlin");
    Clock::setFixed(calendarAt(2024, 3, 20, 10));
    // 31 March 2024 is 23 hours long in Berlin.
    calendarBill(BillKind::expense, calendarAt(2024, 3, 31, 1, 30), 5);
    calendarBill(BillKind::expense, calendarAt(2024, 3, 31, 3, 30), 7);
    // The last millisecond of the day still belongs to it: 5 + 7 + 30 gives the 42 expected below.
    // The income of 100 falls on the very next instant. Adding 24 hours to midnight on this short
    // day would end at 01:00 on 1 April and wrongly take that bill in.
    calendarBill(BillKind::expense, calendarAt(2024, 3, 31, 23, 59, 59, 999), 30);
    calendarBill(BillKind::income, calendarAt(2024, 4, 1), 100);
    calendarBill(BillKind::income, calendarAt(2024, 3, 1), 40);

    AppCalendarPage page;
    // incomeList has one entry for each day with bills, not one per bill. The four March bills
    // fall on the 1st and the 31st, hence 2.
    ASSERT_TRUE(processEventsUntil([&] { return page.incomeList().size() == 2; }));
    EXPECT_EQ(page.dayAmounts(QDate(2024, 3, 31)), std::make_pair(0.0, 42.0));
    EXPECT_EQ(page.dayAmounts(QDate(2024, 3, 1)), std::make_pair(40.0, 0.0));
    EXPECT_EQ(page.dayAmounts(QDate(2024, 4, 1)), std::make_pair(0.0, 0.0)) << "April's first instant is not March";
    // The totals come from a query of their own, so the finished day rows don't mean that they are
    // there yet.
    ASSERT_TRUE(processEventsUntil([&] { return page.monthTotals().second == 42; }));
    EXPECT_EQ(page.monthTotals().first, 40);

    page.selectDay(QDate(2024, 3, 31), page.focusedDay());
    ASSERT_TRUE(processEventsUntil([&] { return page.dayBills().size() == 3; }));
    EXPECT_EQ(page.dayBills().first().billTime, calendarAt(2024, 3, 31, 23, 59, 59, 999)) << "latest first";
    EXPECT_EQ(page.selectedDay(), calendarAt(2024, 3, 31)) << "another day is its midnight";
    EXPECT_EQ(DataCenter::instance().selectedDay, std::optional<QDateTime>(calendarAt(2024, 3, 31)));

    page.selectDay(QDate(2024, 3, 20), page.focusedDay());
    EXPECT_EQ(page.selectedDay(), calendarAt(2024, 3, 20, 10)) << "today keeps the time of day";
    EXPECT_EQ(DataCenter::instance().selectedDay, std::optional<QDateTime>(calendarAt(2024, 3, 20, 10)));

    page.operateMonth(1);
    EXPECT_EQ(page.focusedDay(), QDate(2024, 4, 20));
    ASSERT_TRUE(processEventsUntil([&] { return page.dayAmounts(QDate(2024, 4, 1)).first == 100; }));
    ASSERT_TRUE(processEventsUntil([&] { return page.monthTotals().first == 100; }));
    EXPECT_EQ(page.monthTotals().second, 0);
}

TEST_F(AppCalendarPageTest, MonthArrowsStayInsideTheTargetMonth)
{
    Clock::setFixed(calendarAt(2024, 1, 31, 9));
    AppCalendarPage page;
    // Starting from 31 January 2024, one month on is cut to 29 February, the last day of that leap
    // year. The next step gives 29 March and not the 31st, because the shortened day is carried
    // along. The longer jumps cross a year end in both directions: -3 reaches December 2023 and
    // -13 reaches December 2022.
    const struct
    {
        int delta;
        QDate to;
    } steps[] = {{1, QDate(2024, 2, 29)}, {1, QDate(2024, 3, 29)}, {-3, QDate(2023, 12, 29)},
                 {1, QDate(2024, 1, 29)}, {-13, QDate(2022, 12, 29)}};
    for (const auto &step : steps) {
        page.operateMonth(step.delta);
        EXPECT_EQ(page.focusedDay(), step.to) << step.delta;
        EXPECT_EQ(page.grid()->focusedDay(), step.to);
    }
    EXPECT_TRUE(page.monthTitle().contains(QStringLiteral("2022"))) << "another year's title names its year";
    EXPECT_FALSE(page.monthTitle().startsWith(QStringLiteral("今年")));
    // 13 months on from December 2022 is January 2024, the year of the fixed clock, so the title
    // drops the number again.
    page.operateMonth(13);
    EXPECT_TRUE(page.monthTitle().startsWith(QStringLiteral("今年"))) << page.monthTitle().toStdString();
    // A tapped neighbouring-month day is selected and its month shown.
    const QDate outside = page.grid()->pageDays().first();
    // 1 January 2024 is a Monday, so a page whose weeks begin on Sunday opens with 31 December
    // 2023. The assertion makes sure the tapped day really is outside the month.
    ASSERT_NE(outside.month(), 1);
    page.selectDay(outside, page.focusedDay());
    EXPECT_EQ(page.focusedDay(), outside);
    EXPECT_EQ(page.selectedDay().date(), outside);
}

TEST_F(AppCalendarPageTest, EachQueryRunsAgainOnlyWhenItsKeyChanges)
{
    Clock::setFixed(calendarAt(2024, 5, 15, 12));
    AppCalendarPage page;
    // Building the page starts each of the three queries once. The counts below grow from here, so
    // each step checks both which queries ran and which didn't.
    EXPECT_EQ(page.monthQueryRuns(), 1);
    EXPECT_EQ(page.totalsQueryRuns(), 1);
    EXPECT_EQ(page.dayQueryRuns(), 1);

    page.selectDay(QDate(2024, 5, 3), page.focusedDay());
    // The same day is chosen twice on purpose: the first choice changes the day query's key and
    // brings it to 2, the repeat must leave it there.
    page.selectDay(QDate(2024, 5, 3), page.focusedDay());
    EXPECT_EQ(page.monthQueryRuns(), 1) << "a day of the same month keeps the month's queries";
    EXPECT_EQ(page.totalsQueryRuns(), 1);
    EXPECT_EQ(page.dayQueryRuns(), 2);

    // A settings change rebuilds the pane without new queries.
    setMode(2);
    EXPECT_EQ(page.monthQueryRuns(), 1);
    EXPECT_EQ(page.dayQueryRuns(), 2);

    DataCenter::instance().currentBookId().set(2);
    EXPECT_EQ(page.selectBid(), 2);
    EXPECT_EQ(page.monthQueryRuns(), 2);
    EXPECT_EQ(page.totalsQueryRuns(), 2);
    EXPECT_EQ(page.dayQueryRuns(), 3);

    // The posted book moves the page's own choice to 0 while the current book stays 2. This is why
    // the page can return to 2 after the reopen below.
    BillBookBean all;
    all.bid = 0;
    AppEventBus::instance().post(all);
    ASSERT_TRUE(processEventsUntil([&] { return page.selectBid() == 0; }));
    EXPECT_EQ(page.monthQueryRuns(), 3);
    EXPECT_EQ(page.dayQueryRuns(), 4);

    // After a reopen the old queries belong to a closed database. The epoch goes up by one and all
    // three queries run again.
    AppEventBus::instance().post(EventDBReopened {});
    ASSERT_TRUE(processEventsUntil([&] { return page.dbStreamEpoch() == 1; }));
    EXPECT_EQ(page.selectBid(), 2) << "the current book after a reopen";
    EXPECT_EQ(page.monthQueryRuns(), 4);
    EXPECT_EQ(page.totalsQueryRuns(), 4);
    EXPECT_EQ(page.dayQueryRuns(), 5);
}

TEST_F(AppCalendarPageTest, ASavedBillUpdatesItsCellAndTheDayList)
{
    Clock::setFixed(calendarAt(2024, 6, 10, 8));
    AppCalendarPage page;
    ASSERT_TRUE(processEventsUntil([&] { return page.dayQueryRuns() == 1; }));
    EXPECT_TRUE(page.dayBills().isEmpty());
    calendarBill(BillKind::expense, calendarAt(2024, 6, 10, 7), 12.5, 1, true);
    ASSERT_TRUE(processEventsUntil([&] { return page.dayAmounts(QDate(2024, 6, 10)).second == 12.5; }));
    ASSERT_TRUE(processEventsUntil([&] { return page.dayBills().size() == 1; }));
    // Another book's bill is not shown in this book.
    calendarBill(BillKind::expense, calendarAt(2024, 6, 10, 6), 3, 2, true);
    // This bill also serves as a marker. Once its cell shows 8, the update after the other book's
    // bill has been worked through, so the unchanged 12.5 and the single row mean that the bill
    // was left out and not merely late. Had it been counted, the cell would read 15.5.
    calendarBill(BillKind::income, calendarAt(2024, 6, 11, 6), 8, 1, true);
    ASSERT_TRUE(processEventsUntil([&] { return page.dayAmounts(QDate(2024, 6, 11)).first == 8; }));
    EXPECT_EQ(page.dayAmounts(QDate(2024, 6, 10)).second, 12.5);
    EXPECT_EQ(page.dayBills().size(), 1);
    EXPECT_EQ(page.monthQueryRuns(), 1) << "new bills re-run the same query";
}

TEST_F(AppCalendarPageTest, CellsFollowTheDataModeAndTheHeatMap)
{
    Clock::setFixed(calendarAt(2024, 7, 20, 8));
    // The amounts give one day of each kind: 20 - 7.5 leaves +12.5 on the 2nd, the 3rd has -12.5
    // and the 4th comes to 0.
    calendarBill(BillKind::income, calendarAt(2024, 7, 2, 9), 20);
    calendarBill(BillKind::expense, calendarAt(2024, 7, 2, 10), 7.5);
    calendarBill(BillKind::expense, calendarAt(2024, 7, 3, 10), 12.5);
    calendarBill(BillKind::income, calendarAt(2024, 7, 4, 10), 5);
    calendarBill(BillKind::expense, calendarAt(2024, 7, 4, 11), 5);
    AppCalendarPage page;
    ASSERT_TRUE(processEventsUntil([&] { return page.incomeList().size() == 3; }));
    const QDate plus(2024, 7, 2), minus(2024, 7, 3), even(2024, 7, 4), empty(2024, 7, 9);

    // Mode 0 shows income and expense, 1 income, 2 expense and 3 the balance; signs appear in
    // modes 0 and 3. In mode 0 a day without income keeps an empty first text so that the expense
    // stays in second place, whereas a day with no bills has a single empty text.
    const struct
    {
        int mode;
        QDate day;
        QStringList texts;
    } cases[] = {
        {0, plus, {QStringLiteral("+20"), QStringLiteral("-7.5")}},
        {0, minus, {QString(), QStringLiteral("-12.5")}},
        {1, plus, {QStringLiteral("20")}},
        {2, minus, {QStringLiteral("12.5")}},
        {3, plus, {QStringLiteral("+12.5")}},
        {3, minus, {QStringLiteral("-12.5")}},
        {3, even, {QString()}},
        {0, empty, {QString()}},
    };
    for (const auto &c : cases) {
        setMode(c.mode);
        EXPECT_EQ(page.cellTexts(c.day), c.texts) << c.mode << " " << c.day.toString().toStdString();
    }
    setMode(3);
    EXPECT_GT(page.cellTint(plus), 0);
    EXPECT_EQ(page.cellTint(even), 0) << "a zero balance gets no tint";
    setMode(0);
    const double balanceTint = page.cellTint(minus);
    // Mode 0 prints both amounts but takes its tint from the balance, here -12.5. The expected
    // value uses the same helper and the page's own range, so this pins the factor 0.6 and the
    // amount passed in, not the curve inside the helper.
    EXPECT_DOUBLE_EQ(balanceTint, 0.6 * getAlphaWithAmount(0, page.incomeRange(), -12.5));
    setMode(0, 0);
    EXPECT_EQ(page.cellTint(minus), 0) << "heat map off";
    EXPECT_EQ(page.cellTint(plus), 0);

    // The lunar labels stand where there is no figure.
    setMode(0);
    // Read after setMode(0), since that call writes a profile with the lunar labels off.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.lunar = true;
    DataCenter::instance().profile().set(profile);
    EXPECT_FALSE(page.cellTexts(empty).value(0).isEmpty());
    EXPECT_EQ(page.cellTexts(plus).value(0), QStringLiteral("+20"));
}

TEST_F(AppCalendarPageTest, TheMonthBarAndItsSwitch)
{
    Clock::setFixed(calendarAt(2024, 8, 4, 8));
    calendarBill(BillKind::expense, calendarAt(2024, 8, 1, 9), 40);
    calendarBill(BillKind::income, calendarAt(2024, 8, 2, 9), 100);
    AppCalendarPage page;
    ASSERT_TRUE(processEventsUntil([&] { return page.monthTotals().first == 100; }));
    EXPECT_FALSE(page.amountSwitch());
    // Income 100 less expense 40 leaves a balance of 60.
    EXPECT_TRUE(page.summaryText().contains(QStringLiteral("60"))) << page.summaryText().toStdString();
    // 40 over the 4 calendar days to today.
    EXPECT_TRUE(page.summaryText().contains(QStringLiteral("10"))) << page.summaryText().toStdString();
    page.operateMonth(1);
    EXPECT_FALSE(page.summaryText().contains(QStringLiteral("日均支出"))) << "no average for a future month";
    page.operateMonth(-1);
    page.toggleAmountSwitch();
    EXPECT_TRUE(page.amountSwitch());
    EXPECT_TRUE(KeyValueStore::instance().readBool(QString::fromLatin1(AppCalendarPage::kAmountSwitchKey)));
    EXPECT_TRUE(page.summaryText().startsWith(QStringLiteral("支出"))) << page.summaryText().toStdString();
    // Built after the toggle, so its switch can only have come from the stored value and not from
    // the first page's state.
    AppCalendarPage again;
    EXPECT_TRUE(again.amountSwitch()) << "the switch is kept on this device";
}

TEST_F(AppCalendarPageTest, TheWeekdayRowAndGridFollowTheSettings)
{
    Clock::setFixed(calendarAt(2015, 2, 10, 8));
    AppCalendarPage page;
    EXPECT_EQ(page.weekdayTitles().first(), QStringLiteral("日"));
    // February 2015 starts on a Sunday and fills four weeks exactly.
    EXPECT_EQ(page.grid()->rowCount(), 4);
    EXPECT_EQ(page.grid()->pageDays().first(), QDate(2015, 2, 1));

    // The controller is taken from the registry while the page is alive, and its calls act on that
    // page directly.
    AppCalendarController *controller = PageControllerRegistry::instance().find<AppCalendarController>();
    ASSERT_NE(controller, nullptr);
    // With Monday first, 1 February 2015, a Sunday, ends a week that begins on 26 January. The
    // month then needs five rows, from 26 January to 1 March, in place of four.
    controller->onStartingDayOfWeekTap(1);
    EXPECT_EQ(page.weekdayTitles().first(), QStringLiteral("一"));
    EXPECT_EQ(page.weekdayTitles().last(), QStringLiteral("日"));
    EXPECT_EQ(page.grid()->rowCount(), 5);
    EXPECT_EQ(page.grid()->pageDays().first(), QDate(2015, 1, 26));
    EXPECT_TRUE(page.grid()->isOutsideDay(QDate(2015, 1, 26)));

    // The shorter formats must keep the focused day, the 10th, in view. With Monday first its week
    // begins on the 9th, so that is the first day shown.
    controller->onCalendarFormatTap(CalendarFormat::twoWeeks);
    EXPECT_EQ(page.grid()->rowCount(), 2);
    EXPECT_EQ(page.grid()->pageDays().first(), QDate(2015, 2, 9));
    controller->onCalendarFormatTap(CalendarFormat::week);
    EXPECT_EQ(page.grid()->rowCount(), 1);
}

TEST_F(AppCalendarPageTest, TheGridTurnsByKeysAndWheelAndSelectsWithEnter)
{
    Clock::setFixed(calendarAt(2024, 3, 15, 8));
    AppCalendarPage page;
    page.resize(600, 900);
    page.show();
    CalendarPageGrid *grid = page.grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(page.focusedDay(), QDate(2024, 4, 15));
    QTest::keyClick(grid, Qt::Key_PageUp);
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_EQ(page.focusedDay(), QDate(2024, 2, 15));
    // The arrow keys move a keyboard day of their own: from the 15th, Right gives the 16th and
    // Down adds a week for the 23rd. The selected day changes only with Return.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->keyboardDay(), QDate(2024, 2, 23));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(page.selectedDay(), calendarAt(2024, 2, 23));
    // Past the month's end the page turns with the keyboard day.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(page.focusedDay(), QDate(2024, 3, 1));

    // One notch down turns to the next month, as PageDown does, and the day number 1 is kept.
    QWheelEvent down(QPointF(10, 10), grid->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid, &down);
    EXPECT_EQ(page.focusedDay(), QDate(2024, 4, 1));
}

// Notes the regions the grid paints.
class GridPaints : public QObject
{
public:
    // Watches from outside through an event filter, so the grid needs no hook for the test. Qt
    // drops the filter by itself when this object is destroyed.
    explicit GridPaints(QWidget *grid)
    {
        grid->installEventFilter(this);
    }
    QRegion painted;
    int count = 0;

protected:
    // Adds up the regions of all paint events, since one change may arrive in several. Returning
    // false passes the event on, so the grid still paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++count;
        }
        return false;
    }
};

TEST_F(AppCalendarPageTest, ADaySelectionRepaintsOnlyTheTwoCellsAndTheDayList)
{
    Clock::setFixed(calendarAt(2024, 5, 15, 12));
    // The bill on the 16th makes the day list go from empty to one row, which gives the test
    // something to wait for after the selection.
    calendarBill(BillKind::expense, calendarAt(2024, 5, 16, 9), 7);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.app_setting.themeMode = dark ? ThemeMode::dark : ThemeMode::light;
        DataCenter::instance().profile().set(profile);
        AppTheme::instance().refreshThemeForAppSettingMode();
        AppCalendarPage page;
        page.resize(480, 900);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        ASSERT_TRUE(processEventsUntil([&] { return page.dayQueryRuns() == 1; }));
        // The first full paint has to be over before the recorder is attached, otherwise the whole
        // grid would count as painted.
        drainEvents();
        CalendarPageGrid *grid = page.grid();
        GridPaints paints(grid);
        const QString title = page.findChild<QLabel *>(QStringLiteral("calendarMonthTitle"))->text();

        // The day after the selected one, in the same row.
        page.selectDay(QDate(2024, 5, 16), page.focusedDay());
        // Waits for a paint as well as for the list. Without one the recorded region would be
        // empty and the comparison with the two cells would pass without proving anything.
        ASSERT_TRUE(processEventsUntil([&] { return page.dayBills().size() == 1 && paints.count > 0; }));
        drainEvents();
        // The cell rectangles have fractional edges. toAlignedRect rounds them outwards, so pixels
        // that a cell covers only in part still count as its own.
        const QRegion cells = QRegion(grid->cellRect(QDate(2024, 5, 15)).toAlignedRect())
            + QRegion(grid->cellRect(QDate(2024, 5, 16)).toAlignedRect());
        EXPECT_FALSE(paints.painted.isEmpty());
        EXPECT_TRUE((paints.painted - cells).isEmpty())
            << "painted beyond the two cells: " << paints.painted.boundingRect().width() << "x"
            << paints.painted.boundingRect().height();
        EXPECT_EQ(page.monthQueryRuns(), 1);
        EXPECT_EQ(page.totalsQueryRuns(), 1);
        EXPECT_EQ(page.dayQueryRuns(), 2);
        EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("calendarMonthTitle"))->text(), title);
        EXPECT_EQ(page.selectedDay(), calendarAt(2024, 5, 16));
    }
    // The profile and the theme are shared objects and the loop ends in dark mode, so the light
    // mode is set again for the tests that follow.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.app_setting.themeMode = ThemeMode::light;
    DataCenter::instance().profile().set(profile);
    AppTheme::instance().refreshThemeForAppSettingMode();
}

} // namespace

TEST_F(AppCalendarPageTest, TheWeekMenuShowsTheChoiceAndTargetDaysShowTheirPicture)
{
    Clock::setFixed(calendarAt(2015, 2, 10, 8));
    TargetDayBean trip;
    trip.targetId = 1;
    trip.name = QStringLiteral("trip");
    trip.date = calendarAt(2015, 2, 10);
    trip.backgroundUri = QStringLiteral("assets/images/flag.png");
    // The list is filled first and the day's targets are loaded from it, both before the page is
    // built, so the picture can be looked for without waiting on a load.
    TargetDayManager::instance().targetDays().set({trip});
    awaitTask(TargetDayManager::instance().loadDayOfTargets(Clock::now()));
    AppCalendarPage page;
    page.resize(420, 900);
    page.show();
    QCoreApplication::processEvents();
    const auto *picture = page.findChild<ImageSourceView *>(QStringLiteral("calendarTargetDayPicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(36, 36));
    EXPECT_EQ(picture->source(), TargetDays::bgProvider(trip).source);
    EXPECT_EQ(picture->fit(), ImageFit::cover);

    const QList<QWidget *> menu = page.buildSettingMenu();
    ZySelectionBase *week = nullptr;
    for (QWidget *entry : menu) {
        // The menu entries are separate widgets and the selector sits somewhere below one of them,
        // so each is searched and the selector is recognised by its type.
        for (ZySelectionBase *selector : entry->findChildren<ZySelectionBase *>())
            if (selector->type() == ZySelectionBase::Type::week)
                week = selector;
    }
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(week->currentTitle(), translate(QStringLiteral("周日")));
    // Calls the combo box's callback directly with Monday, as a choice in the list would, so no
    // popup has to be opened. The selector's title and the page's weekday row must both follow.
    week->comboBox()->options().onChanged(QVariant(int(Qt::Monday)));
    EXPECT_EQ(week->currentTitle(), translate(QStringLiteral("周一")));
    EXPECT_EQ(page.weekdayTitles().first(), QStringLiteral("一"));
    // The caller owns the widgets that buildSettingMenu returns. The week pointer refers to a
    // child of one of them and must not be used after this.
    qDeleteAll(menu);
    TargetDayManager::instance().targetDays().set({});
}
