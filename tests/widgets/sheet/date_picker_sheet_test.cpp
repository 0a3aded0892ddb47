// The date picker sheet: choosing a day, a month, a time of day, the pages
// and their header and footer, the remembered time editor, the month grid's
// cells, keys and first weekday, and the calendar controller it shares.
#include "widgets/sheet/date_picker_sheet.h"

#include "support/dialog_test_window.h"
#include "support/widget_pixels.h"

#include "app/app_calendar_controller.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "platform/key_value_store.h"
#include "widgets/calendar_date_picker/date_picker_month_grid.h"
#include "widgets/calendar_date_picker/month_picker.h"
#include "widgets/calendar_date_picker/time_picker.h"
#include "widgets/number_wheel.h"
#include "widgets/zy_dynamic_size_grid_view.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// The seconds and milliseconds are there on purpose: they show whether a value is the untouched
// moment of the clock or one rebuilt from hour and minute.
const QDateTime kNow(QDate(2024, 3, 20), QTime(9, 5, 30, 250));
// The last day of a 31-day month, so that a turn to April has to shorten the day, and a minute
// that is no multiple of five, so that the minute buttons have to round down.
const QDateTime kStart(QDate(2024, 3, 31), QTime(10, 37, 42, 123));

// Takes a copy of the whole profile, changes three fields and stores it back, so the other
// settings stay as they were. The language is fixed because the tests compare Chinese titles,
// weekday names and button texts.
void setBillSetting(bool lunar, int calendarStartDay)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.lunar = lunar;
    profile.bill_setting.calendarStartDay = calendarStartDay;
    profile.app_setting.language = QStringLiteral("zh_CN");
    DataCenter::instance().profile().set(profile);
}

// A sheet shown on its own, as a window with the keyboard.
class DatePickerSheetTest : public ::testing::Test
{
protected:
    // Solar cells and Sunday first before each test. Tests that call setBillSetting() themselves
    // therefore need not put the old values back.
    void SetUp() override { setBillSetting(false, 7); }

    // Replaces the sheet of an earlier call. The new sheet is built before the old one is
    // destroyed, and from then on pointers to the old sheet's grid, wheels or buttons dangle and
    // must be fetched again. An empty date starts the sheet at the fixed clock's now.
    DatePickerSheetView &open(std::optional<QDateTime> date = kStart, bool showTime = true)
    {
        view = std::make_unique<DatePickerSheetView>(date, false, showTime);
        view->resize(DatePickerSheetView::kMaxWidth, view->sizeHint().height());
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        // Key presses and focus checks count on the month grid having the focus. The result of the
        // wait is not checked here, so a test that depends on it asserts the focus itself.
        processEventsUntil([this] { return view->monthGrid()->hasFocus(); });
        return *view;
    }

    // Clicks the middle of a day's cell in the month shown. An empty rectangle fails the test
    // instead of sending a click to a meaningless point; the ASSERT leaves only this helper, and
    // the calling test runs on.
    void clickDay(QDate day) const
    {
        DatePickerMonthGrid *grid = view->monthGrid();
        const QRectF cell = grid->cellRect(day);
        ASSERT_FALSE(cell.isEmpty()) << day.toString().toStdString();
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center().toPoint());
    }

    // Declared before the view, so it is destroyed after it: a sheet sees the fixed time for its
    // whole life.
    ScopedFixedClock clock {kNow};
    std::unique_ptr<DatePickerSheetView> view;
};

// A moment with zero seconds, the form a choice has once a day, month, hour or minute was picked.
// An untouched start keeps its seconds and is compared with kStart or kNow instead.
QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST_F(DatePickerSheetTest, ADayTapClosesWithoutTheTimeAndOnlyMovesTheChoiceWithIt)
{
    DialogTestWindow window;
    // The task is held while the test works the sheet and is awaited only after the click that
    // closes it; awaiting it here would leave nobody to make that click.
    QCoro::Task<std::optional<QDateTime>> dateOnly = DatePickerSheet::show(window.get(), kStart, false, false);
    view.reset();
    auto *sheet = window.settledView<DatePickerSheetView>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->timeButton(), nullptr);
    EXPECT_EQ(sheet->confirmButton(), nullptr);
    EXPECT_TRUE(PageControllerRegistry::instance().isRegistered<AppCalendarController>());
    DatePickerMonthGrid *grid = sheet->monthGrid();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(QDate(2024, 3, 12)).center().toPoint());
    // The starting hour and minute, the seconds dropped.
    EXPECT_EQ(awaitTask(std::move(dateOnly)), std::optional<QDateTime>(at(2024, 3, 12, 10, 37)));
    window.waitUntilClear();
    // The sheet registered the calendar controller and took it away again.
    EXPECT_FALSE(PageControllerRegistry::instance().isRegistered<AppCalendarController>());

    // With the default arguments the time is shown, so the same tap only changes selectDate() and
    // the sheet stays on top until the confirm button ends the task.
    QCoro::Task<std::optional<QDateTime>> withTime = DatePickerSheet::show(window.get(), kStart);
    sheet = window.settledView<DatePickerSheetView>();
    ASSERT_NE(sheet, nullptr);
    grid = sheet->monthGrid();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(QDate(2024, 3, 12)).center().toPoint());
    EXPECT_EQ(sheet->selectDate(), at(2024, 3, 12, 10, 37));
    EXPECT_EQ(sheet->focusedDay().date(), QDate(2024, 3, 12));
    EXPECT_EQ(window.top()->content(), sheet);
    clickCentre(sheet->confirmButton());
    EXPECT_EQ(awaitTask(std::move(withTime)), std::optional<QDateTime>(at(2024, 3, 12, 10, 37)));
    window.waitUntilClear();

    // Escape ends the task with no value at all, which a caller can tell apart from confirming the
    // unchanged start.
    QCoro::Task<std::optional<QDateTime>> dismissed = DatePickerSheet::show(window.get(), kStart);
    ASSERT_NE(window.settledView<DatePickerSheetView>(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
}

TEST_F(DatePickerSheetTest, ConfirmingAtOnceGivesTheStartingValueOrTheMomentOfOpening)
{
    // Confirming without touching anything hands back the starting value itself: the seconds are
    // dropped by a choice, not by opening or by confirming.
    QSignalSpy finished(&open(kStart), &DatePickerSheetView::finished);
    view->confirm();
    // Asserted, not just expected, since first() on an empty spy would be invalid.
    ASSERT_EQ(finished.size(), 1);
    // Seconds and milliseconds included.
    EXPECT_EQ(finished.first().first().toDateTime(), kStart);

    QSignalSpy fromNow(&open(std::nullopt), &DatePickerSheetView::finished);
    EXPECT_EQ(view->titleText(), QStringLiteral("2024年3月"));
    view->confirm();
    ASSERT_EQ(fromNow.size(), 1);
    EXPECT_EQ(fromNow.first().first().toDateTime(), kNow);
}

TEST_F(DatePickerSheetTest, TheYearAndMonthKeepTheDayWhereTheNewMonthHasIt)
{
    // Key presses on the year and month wheels and the choice they must lead to. The day is cut to
    // the new month's length: 31 March plus one month gives 30 April, and 29 February 2024 plus
    // one year gives 28 February 2025. The 15th fits in April and stays. The seconds go in each
    // case.
    const struct
    {
        QDateTime start;
        int yearSteps, monthSteps;
        QDateTime chosen;
    } cases[] = {
        {kStart, 0, 1, at(2024, 4, 30, 10, 37)},
        {QDateTime(QDate(2024, 2, 29), QTime(8, 15, 9)), 1, 0, at(2025, 2, 28, 8, 15)},
        {QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)), 0, 1, at(2024, 4, 15, 23, 59)},
        // Each turn starts from the choice as it stands: 31 January, then 29
        // February, then 29 March.
        {QDateTime(QDate(2024, 1, 31), QTime(12, 0)), 0, 2, at(2024, 3, 29, 12, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString());
        open(c.start, true);
        view->pressTitle();
        ASSERT_EQ(view->pageIndex(), 1);
        MonthPicker *picker = view->monthPicker();
        ASSERT_NE(picker, nullptr);
        // The wheels take key presses, so the test waits until the page has handed the focus to
        // the year wheel.
        ASSERT_TRUE(processEventsUntil([picker] { return picker->yearWheel()->hasFocus(); }));
        for (int step = 0; step < c.yearSteps; ++step)
            QTest::keyClick(picker->yearWheel(), Qt::Key_Down);
        for (int step = 0; step < c.monthSteps; ++step)
            QTest::keyClick(picker->monthWheel(), Qt::Key_Down);
        EXPECT_EQ(view->selectDate(), c.chosen);
        EXPECT_EQ(view->focusedDay(), c.chosen);
        EXPECT_EQ(view->titleText(),
                  QStringLiteral("%1年%2月").arg(c.chosen.date().year()).arg(c.chosen.date().month()));
        // Back on the month grid, the new month shows with the day chosen.
        view->pressTitle();
        // month() is given as the first day of the month, whichever day is chosen in it.
        EXPECT_EQ(view->monthGrid()->month(), QDate(c.chosen.date().year(), c.chosen.date().month(), 1));
        EXPECT_EQ(view->monthGrid()->selectedDay(), c.chosen.date());
    }
}

TEST_F(DatePickerSheetTest, TheMinuteButtonsMarkTheFiveMinutesOfTheChoice)
{
    open(QDateTime(QDate(2024, 3, 31), QTime(10, 37, 42)));
    view->pressTimeButton();
    ASSERT_EQ(view->pageIndex(), 2);
    // The wheels first, at the hour and minute chosen.
    ASSERT_NE(view->timePicker(), nullptr);
    // The wheels show the exact minute 37, whereas the buttons below can only mark the five
    // minutes it falls in.
    EXPECT_EQ(view->timePicker()->time(), QTime(10, 37));
    EXPECT_EQ(view->hourGrid(), nullptr);
    clickCentre(view->modeButton());
    ASSERT_EQ(view->timePicker(), nullptr);
    ZyDynamicSizeGridView *minutes = view->minuteGrid();
    ZyDynamicSizeGridView *hours = view->hourGrid();
    ASSERT_NE(minutes, nullptr);
    ASSERT_NE(hours, nullptr);
    // The cells are not there right after the switch. Without waiting for all twelve and for a
    // width, cellAt() and the clicks would have nothing to work on.
    ASSERT_TRUE(processEventsUntil([minutes] { return minutes->builtCellCount() == 12 && minutes->width() > 0; }));
    EXPECT_EQ(hours->itemCount(), 24);
    EXPECT_EQ(hours->columns(), 8);
    EXPECT_NEAR(hours->cellRect(0).height(), 30, 0.01);

    const QColor current = ZyContextExtensions::foregroundColor(view.get());
    // Gives null when the cell is missing or is not a text button, hence the ASSERT before its
    // first use in the loop.
    const auto cell
        = [](ZyDynamicSizeGridView *grid, int index) { return qobject_cast<ZyTextButton *>(grid->cellAt(index)); };
    // Button i stands for the minutes from 5i to 5i + 4. Minute 37 falls in 35 to 39, so button 7
    // alone has the current colour. The names have two digits: button 1 is "05".
    for (int index = 0; index < 12; ++index) {
        ZyTextButton *button = cell(minutes, index);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), QStringLiteral("%1").arg(5 * index, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(button->backgroundNow() == current, index == 7) << index;
    }
    EXPECT_EQ(cell(minutes, 7)->foregroundNow(), QColor(Qt::white));
    EXPECT_EQ(cell(hours, 10)->backgroundNow(), current);

    // The button is already marked, yet tapping it still changes the choice: 10:37 becomes 10:35.
    // The hour button after it changes only the hour and leaves the 35.
    clickCentre(cell(minutes, 7));
    EXPECT_EQ(view->selectDate(), at(2024, 3, 31, 10, 35));
    clickCentre(cell(hours, 23));
    EXPECT_EQ(view->selectDate(), at(2024, 3, 31, 23, 35));
    // The cells are drawn anew for the new choice.
    EXPECT_EQ(cell(hours, 23)->backgroundNow(), current);
    EXPECT_NE(cell(hours, 10)->backgroundNow(), current);
    // The button names what a press leads to: the date while the time page shows, the time while
    // the month grid shows.
    EXPECT_EQ(view->timeButtonText(), QStringLiteral("日期 2024/3/31"));
    view->pressTimeButton();
    EXPECT_EQ(view->timeButtonText(), QStringLiteral("时间 23:35"));
}

TEST_F(DatePickerSheetTest, TheTimeWheelsChangeOnlyTheTimeOfDay)
{
    open(kStart);
    view->pressTimeButton();
    TimePicker *picker = view->timePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(processEventsUntil([picker] { return picker->hourWheel()->hasFocus(); }));
    // One step up takes hour 10 to 9, and End takes the minutes to their last value, 59. The day
    // stays, and the seconds of the start are gone.
    QTest::keyClick(picker->hourWheel(), Qt::Key_Up);
    QTest::keyClick(picker->minuteWheel(), Qt::Key_End);
    EXPECT_EQ(view->selectDate(), at(2024, 3, 31, 9, 59));
}

TEST_F(DatePickerSheetTest, TheTimeEditorChosenIsTheNextSheetsAlsoAfterARestart)
{
    KeyValueStore &store = KeyValueStore::instance();
    const QString key = QString::fromLatin1(DatePickerSheetView::kHourMinuteModeKey);
    // The test needs a store in which the key was never written: only then does the sheet fall
    // back to the wheels, and a true found later can come only from the toggle.
    EXPECT_FALSE(store.hasData(key));
    EXPECT_FALSE(open().hourMinuteMode());
    view->toggleHourMinuteMode();
    EXPECT_TRUE(view->hourMinuteMode());
    EXPECT_EQ(store.read(key), KeyValueStore::Json(true));

    // The store read again from its files, as at the next start: another
    // folder first, so that nothing of it stays in memory.
    const QString folder = store.folder();
    const QTemporaryDir elsewhere;
    // The other folder is empty, so the sheet opens with the wheels again. The store returns to
    // its first folder before the temporary one is deleted at the end of the test.
    store.open(elsewhere.path());
    EXPECT_FALSE(open().hourMinuteMode());
    store.open(folder);
    open();
    EXPECT_TRUE(view->hourMinuteMode());
    view->pressTimeButton();
    EXPECT_NE(view->hourGrid(), nullptr);
    EXPECT_EQ(view->timePicker(), nullptr);
    // Switching back shows the wheels at once and is remembered too.
    clickCentre(view->modeButton());
    EXPECT_NE(view->timePicker(), nullptr);
    EXPECT_EQ(view->hourGrid(), nullptr);
    // A new sheet reads the stored mode, so false here shows that switching back was written too
    // and not only applied to the sheet that was open.
    EXPECT_FALSE(open().hourMinuteMode());
}

TEST_F(DatePickerSheetTest, TheHeaderAndFooterFollowThePage)
{
    // What the header and footer show at one step. Page 0 is the month grid, 1 the year and month,
    // 2 the time of day. The time text is compared only when the sheet shows the time, as there is
    // no such button otherwise.
    struct Expected
    {
        int page;
        bool chevrons;
        bool backArrow;
        bool turned;
        QString timeText;
    };
    // Reads the view member at each call, so the same check still works after open() has replaced
    // the sheet.
    const auto check = [this](const Expected &expected, const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(view->pageIndex(), expected.page);
        EXPECT_EQ(view->chevronsShown(), expected.chevrons);
        EXPECT_EQ(view->previousMonthButton()->isVisibleTo(view.get()), expected.chevrons);
        EXPECT_EQ(view->titleShowsBackArrow(), expected.backArrow);
        EXPECT_EQ(view->titleArrowTurned(), expected.turned);
        if (view->showTime()) {
            EXPECT_EQ(view->timeButtonText(), expected.timeText);
        }
    };
    const QString time = QStringLiteral("时间 10:37");
    const QString date = QStringLiteral("日期 2024/3/31");

    open(kStart, true);
    check({0, true, false, false, time}, "start");
    clickCentre(view->timeButton());
    check({2, false, false, false, date}, "time button");
    // From the time page the title leads to the year and month, not straight back to the month
    // grid; it takes a second press to get there.
    clickCentre(view->titleButton());
    check({1, false, false, true, date}, "title from the time page");
    clickCentre(view->titleButton());
    check({0, true, false, false, time}, "title again");
    view->pressTitle();
    // From the year and month this button goes to the month grid, not to the time page, in keeping
    // with the date it shows there.
    clickCentre(view->timeButton());
    check({0, true, false, false, time}, "time button from the year and month");
    clickCentre(view->nextMonthButton());
    EXPECT_EQ(view->titleText(), QStringLiteral("2024年4月"));
    EXPECT_EQ(view->monthGrid()->month(), QDate(2024, 4, 1));
    // Two steps back from April: March, then February.
    clickCentre(view->previousMonthButton());
    clickCentre(view->previousMonthButton());
    EXPECT_EQ(view->titleText(), QStringLiteral("2024年2月"));
    // Paging shows another month without changing the choice.
    EXPECT_EQ(view->selectDate(), kStart);

    // Today: now with its time, the month grid, the sheet stays open.
    QSignalSpy finished(view.get(), &DatePickerSheetView::finished);
    // Today is pressed from the time page to show that it also returns to the month grid.
    view->pressTimeButton();
    clickCentre(view->todayButton());
    check({0, true, false, false, QStringLiteral("时间 09:05")}, "today");
    EXPECT_EQ(view->selectDate(), kNow);
    EXPECT_EQ(view->focusedDay(), kNow);
    EXPECT_EQ(view->titleText(), QStringLiteral("2024年3月"));
    EXPECT_TRUE(finished.isEmpty());

    open(kStart, false);
    EXPECT_EQ(view->timeButton(), nullptr);
    clickCentre(view->titleButton());
    check({1, false, true, true, {}}, "title without time");
    clickCentre(view->todayButton());
    check({0, true, false, false, {}}, "today without time");
    // Even without the time, where a tap on a day closes the sheet, Today only moves the choice.
    // It keeps the clock's seconds, unlike a tapped day.
    EXPECT_EQ(view->selectDate(), kNow);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(DatePickerSheetTest, LunarCellsAreTheSheetsOwnAndSolarCellsUseCircles)
{
    const QDate chosen = kStart.date();
    const QDate today = kNow.date();
    for (const bool lunar : {false, true}) {
        SCOPED_TRACE(lunar ? "lunar" : "solar");
        // Set before the sheet is opened, so that the new grid is built with this setting.
        setBillSetting(lunar, 7);
        open(kStart);
        DatePickerMonthGrid *grid = view->monthGrid();
        EXPECT_EQ(grid->options().lunar, lunar);
        const DatePickerMonthGrid::CellTexts todayTexts = grid->cellTexts(today);
        const DatePickerMonthGrid::CellTexts otherTexts = grid->cellTexts(chosen);
        // Only the lunar form replaces today's number with a character; in the solar form the 20th
        // keeps its number.
        EXPECT_EQ(todayTexts.day, lunar ? QStringLiteral("今") : QStringLiteral("20"));
        EXPECT_EQ(otherTexts.day, QStringLiteral("31"));
        EXPECT_EQ(otherTexts.lunar, lunar ? lunarDescription(roundDate(chosen), false) : QString());

        // The grid is painted without what lies behind it, so alpha 0 means that the grid itself
        // drew nothing at that point.
        const QImage picture = paintedAlone(*grid);
        const QRectF cell = grid->cellRect(chosen);
        // Inside the rounded box's corner, outside the circle.
        const QPoint corner = (cell.topLeft() + QPointF(6, 6)).toPoint();
        // On the cell's vertical middle line, six pixels below its top edge, where the circle does
        // reach. Together with the empty corner this tells a circle from a box.
        const QPoint circleTop = QPoint(int(cell.center().x()), int(cell.top() + 6));
        if (lunar) {
            // rgb() leaves the alpha out, so only the colour is compared.
            EXPECT_EQ(picture.pixelColor(corner).rgb(), ZyContextExtensions::tintColor(grid).rgb());
        } else {
            EXPECT_EQ(picture.pixelColor(corner).alpha(), 0);
            EXPECT_EQ(picture.pixelColor(circleTop).rgb(), ZyContextExtensions::foregroundColor(grid).rgb());
        }
        // An unchosen day has no box in either form.
        const QRectF plain = grid->cellRect(QDate(2024, 3, 5));
        EXPECT_EQ(picture.pixelColor((plain.topLeft() + QPointF(6, 6)).toPoint()).alpha(), 0);
    }
}

TEST_F(DatePickerSheetTest, TheWeekStartsOnTheProfilesDay)
{
    // The profile's weekday, the first label and the column of a Sunday. With Monday first, Sunday
    // comes last in column 6; with Saturday first it is in column 1. The values 0 and 7 both put
    // Sunday first.
    const struct
    {
        int setting;
        QString first;
        int columnOfFirstSeptember; // a Sunday
    } cases[] = {
        {1, QStringLiteral("一"), 6},
        {7, QStringLiteral("日"), 0},
        {6, QStringLiteral("六"), 1},
        {0, QStringLiteral("日"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        setBillSetting(false, c.setting);
        open(at(2024, 9, 10, 8, 0));
        DatePickerMonthGrid *grid = view->monthGrid();
        const QStringList labels = grid->weekdayLabels();
        ASSERT_EQ(labels.size(), 7);
        EXPECT_EQ(labels.first(), c.first);
        EXPECT_FALSE(labels.join(QString()).contains(QStringLiteral("周")));
        EXPECT_EQ(grid->columnOf(QDate(2024, 9, 1)), c.columnOfFirstSeptember);
        const QRectF cell = grid->cellRect(QDate(2024, 9, 1));
        // Seven equal columns across the grid's width: column 6 starts at six sevenths of it.
        EXPECT_NEAR(cell.left(), c.columnOfFirstSeptember * grid->width() / 7.0, 0.01);
        // dayAt() must undo cellRect(), or a click would choose another day than the one drawn
        // there.
        EXPECT_EQ(grid->dayAt(cell.center()), std::optional<QDate>(QDate(2024, 9, 1)));
    }
}

TEST_F(DatePickerSheetTest, TheKeyboardMovesTheFocusDayAndTapsIt)
{
    open(kStart);
    DatePickerMonthGrid *grid = view->monthGrid();
    ASSERT_TRUE(grid->hasFocus());
    // The steps build on one another, each starting from the day the last one left. Page Up from
    // 31 May gives 30 April, because the day is cut to the shorter month just as on the wheels.
    const struct
    {
        Qt::Key key;
        QDate focused;
    } steps[] = {
        {Qt::Key_Left, QDate(2024, 3, 30)},
        {Qt::Key_Up, QDate(2024, 3, 23)},
        {Qt::Key_Right, QDate(2024, 3, 24)},
        {Qt::Key_Down, QDate(2024, 3, 31)},
        // Crossing the month's edge pages on.
        {Qt::Key_Right, QDate(2024, 4, 1)},
        {Qt::Key_PageDown, QDate(2024, 5, 1)},
        {Qt::Key_End, QDate(2024, 5, 31)},
        {Qt::Key_PageUp, QDate(2024, 4, 30)},
    };
    for (const auto &step : steps) {
        QTest::keyClick(grid, step.key);
        EXPECT_EQ(grid->focusedDay(), step.focused) << step.key;
        EXPECT_EQ(grid->month(), QDate(step.focused.year(), step.focused.month(), 1)) << step.key;
    }
    EXPECT_EQ(view->titleText(), QStringLiteral("2024年4月"));
    QSignalSpy finished(view.get(), &DatePickerSheetView::finished);
    // Return acts like a tap on the focused day. With the time shown it moves the choice, which
    // the arrow keys alone leave to the grid's focus, and does not close the sheet.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(view->selectDate(), at(2024, 4, 30, 10, 37));
    EXPECT_TRUE(finished.isEmpty());

    // The mouse wheel pages a month a notch.
    const QPointF middle = QPointF(grid->rect().center());
    // An angle of 120 is one notch of a usual wheel; the negative sign turns it towards the user,
    // which pages forward from April to May.
    QWheelEvent down(middle, grid->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid, &down);
    EXPECT_EQ(grid->month(), QDate(2024, 5, 1));
    // Only the month is checked: the focused day goes along with the page.
    EXPECT_EQ(view->focusedDay().date().month(), 5);

    // Without the time, Space on a day closes with it.
    open(kStart, false);
    QSignalSpy closed(view.get(), &DatePickerSheetView::finished);
    QTest::keyClick(view->monthGrid(), Qt::Key_Left);
    QTest::keyClick(view->monthGrid(), Qt::Key_Space);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().first().toDateTime(), at(2024, 3, 30, 10, 37));
}

TEST_F(DatePickerSheetTest, DaysOutside1900To2100CannotBeChosen)
{
    // 1 January 2100 is itself the last day that can be chosen, so neither a page nor a day
    // forward moves the focus.
    open(QDateTime(QDate(2100, 1, 1), QTime(6, 0)));
    DatePickerMonthGrid *grid = view->monthGrid();
    QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->focusedDay(), QDate(2100, 1, 1));
    // The cell of 2 January is laid out, since clickDay() asserts a rectangle for it, but the
    // click is ignored and the choice keeps its value.
    clickDay(QDate(2100, 1, 2));
    EXPECT_EQ(view->selectDate(), QDateTime(QDate(2100, 1, 1), QTime(6, 0)));
    EXPECT_FALSE(grid->isSelectable(QDate(2100, 1, 2)));

    // The lower end: 1 January 1900 can be chosen and nothing before it can be reached by keys,
    // while the later days of that month take a click as usual.
    open(QDateTime(QDate(1900, 1, 1), QTime(6, 0)));
    grid = view->monthGrid();
    QTest::keyClick(grid, Qt::Key_PageUp);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->focusedDay(), QDate(1900, 1, 1));
    clickDay(QDate(1900, 1, 9));
    EXPECT_EQ(view->selectDate(), QDateTime(QDate(1900, 1, 9), QTime(6, 0)));
}

TEST_F(DatePickerSheetTest, ACalendarControllerAlreadyRegisteredIsUsedAndKept)
{
    setBillSetting(false, 1);
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // Stands for another owner that registered first. The address is kept to show that the sheet
    // finds this very object and neither replaces it nor removes it when it is destroyed.
    AppCalendarController &pane = registry.put(std::make_unique<AppCalendarController>());
    open(kStart);
    EXPECT_EQ(registry.find<AppCalendarController>(), &pane);
    EXPECT_EQ(view->monthGrid()->options().startingDayOfWeek, 1);
    view.reset();
    EXPECT_EQ(registry.find<AppCalendarController>(), &pane);
    // Emptied by hand, because the sheet leaves a controller it did not register. The reference
    // above is not to be used after this, and the next sheet has to register its own.
    registry.remove<AppCalendarController>();

    open(kStart);
    EXPECT_NE(registry.find<AppCalendarController>(), nullptr);
    // Destroying the sheet is what takes its own controller away, so the registry is checked only
    // after the reset.
    view.reset();
    EXPECT_EQ(registry.find<AppCalendarController>(), nullptr);
}

} // namespace
