#include "widgets/calendar_date_picker/zy_calendar_view.h"

#include "support/local_times.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "support/widget_pixels.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "widgets/calendar_date_picker/calendar_cells.h"
#include "widgets/calendar_date_picker/calendar_paging.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using SelectionMode = CalendarViewSelectionMode;

const QLocale kChinese(QStringLiteral("zh_CN"));
const QLocale kEnglish(QStringLiteral("en_US"));
// Weeks from Monday.
const QLocale kBritish(QStringLiteral("en_GB"));

// Today is Wednesday 15 May 2024 in every case; the window is 1924 to 2124.
struct FixedToday
{
    ScopedFixedClock clock {at(2024, 5, 15, 10)};
};

ZyCalendarViewConfig configOf(SelectionMode mode, std::optional<QDateTime> start = std::nullopt,
                              std::optional<QDateTime> end = std::nullopt, QLocale locale = kChinese)
{
    ZyCalendarViewConfig config;
    config.selectionMode = mode;
    config.initialStart = std::move(start);
    config.initialEnd = std::move(end);
    config.locale = std::move(locale);
    return config;
}

// A calendar on screen at its usual size, with the keyboard focus, that
// records what it reports.
class ShownCalendar
{
public:
    explicit ShownCalendar(ZyCalendarViewConfig config)
        : view(std::move(config))
    {
        QObject::connect(&view, &ZyCalendarView::selectionChanged,
                         [this](const CalendarSelectionData &selection) { reports.append(selection); });
        view.resize(300, 330);
        view.show();
        view.activateWindow();
        QApplication::setActiveWindow(&view);
        view.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    CalendarGridPage *page(const char *key) const
    {
        return view.findChild<CalendarGridPage *>(QString::fromLatin1(key));
    }
    void clickCell(const char *key, int row, int column) const
    {
        CalendarGridPage *grid = page(key);
        ASSERT_NE(grid, nullptr);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(row, column).center().toPoint());
    }
    QString title() const
    {
        auto *button = view.findChild<ZyTextButton *>(QStringLiteral("calendar_title"));
        return button ? qobject_cast<QLabel *>(button->child())->text() : QString();
    }
    ZyTapSurface *control(const char *key) const { return view.findChild<ZyTapSurface *>(QString::fromLatin1(key)); }
    void press(Qt::Key key) { QTest::keyClick(&view, key); }

    ZyCalendarView view;
    QList<CalendarSelectionData> reports;
};

QList<QDateTime> daysOfMay(std::initializer_list<int> numbers)
{
    QList<QDateTime> result;
    for (const int day : numbers)
        result.append(midnight(2024, 5, day));
    return result;
}

std::optional<QDateTime> dayOfMay(int day)
{
    return day == 0 ? std::nullopt : std::optional(midnight(2024, 5, day));
}

TEST(CalendarPaging, FirstRowAndRowsAboveForMonthsStartingOnEachWeekday)
{
    const struct
    {
        QDate month;
        int firstDayOfWeek;
        int lead;
        // What forward cell 0 shows: the first day of the first row.
        QDate firstCell;
    } cases[] = {
        {{2024, 1, 1}, 1, 0, {2024, 1, 1}}, // a Monday
        {{2024, 10, 1}, 1, 1, {2024, 9, 30}}, // a Tuesday
        {{2024, 5, 1}, 1, 2, {2024, 4, 29}}, // a Wednesday
        {{2024, 2, 1}, 1, 3, {2024, 1, 29}}, // a Thursday
        {{2024, 3, 1}, 1, 4, {2024, 2, 26}}, // a Friday
        {{2024, 6, 1}, 1, 5, {2024, 5, 27}}, // a Saturday
        {{2024, 9, 1}, 1, 6, {2024, 8, 26}}, // a Sunday: six days of August first
        {{2024, 9, 1}, 7, 0, {2024, 9, 1}}, // Sunday first: the row begins with day 1
        {{2024, 1, 1}, 7, 1, {2023, 12, 31}}, {{2024, 10, 1}, 7, 2, {2024, 9, 29}}, {{2024, 5, 1}, 7, 3, {2024, 4, 28}},
        {{2024, 2, 1}, 7, 4, {2024, 1, 28}},  {{2024, 3, 1}, 7, 5, {2024, 2, 25}},  {{2024, 6, 1}, 7, 6, {2024, 5, 26}},
    };
    const CalendarYearWindow window = CalendarYearWindow::around(2024);
    for (const auto &test : cases) {
        SCOPED_TRACE((test.month.toString(Qt::ISODate) + QStringLiteral(" first day %1").arg(test.firstDayOfWeek))
                         .toStdString());
        const MonthGrid grid(test.month, test.firstDayOfWeek, window);
        EXPECT_EQ(grid.lead(), test.lead);
        EXPECT_EQ(grid.forwardCell(0), test.firstCell);
        EXPECT_EQ(grid.forwardCell(test.lead), test.month);
        EXPECT_EQ(grid.dayAt(0, 6), test.firstCell.addDays(6));
        // The backward grid counts from the origin upward: its cell 0 is the
        // left of the row just above, cell 6 the day before the first row,
        // cell 7 the left of the row above that.
        EXPECT_EQ(grid.backwardCell(0), test.firstCell.addDays(-7));
        EXPECT_EQ(grid.backwardCell(6), test.firstCell.addDays(-1));
        EXPECT_EQ(grid.backwardCell(7), test.firstCell.addDays(-14));
        EXPECT_EQ(grid.dayAt(-1, 0), grid.backwardCell(0));
        EXPECT_EQ(grid.dayAt(-2, 3), grid.backwardCell(10));
        // And back from a day to its cell, above and below the origin.
        EXPECT_EQ(grid.cellOf(test.firstCell.addDays(-1)), std::pair(-1, 6));
        EXPECT_EQ(grid.cellOf(test.firstCell.addDays(15)), std::pair(2, 1));
    }
}

TEST(CalendarPaging, GridsEndAtTheWindowEdges)
{
    const CalendarYearWindow window {1924, 2124};
    // January of the last year: one row, every day after 1 January empty.
    const MonthGrid last(QDate(2124, 1, 1), 1, window);
    EXPECT_EQ(last.forwardRows(), 1);
    EXPECT_EQ(last.dayAt(0, last.lead()), QDate(2124, 1, 1));
    EXPECT_EQ(last.dayAt(0, last.lead() + 1), std::nullopt);
    // January of the first year: nothing above, nothing before 1 January.
    const MonthGrid first(QDate(1924, 1, 1), 1, window);
    EXPECT_EQ(first.backwardRows(), 0);
    EXPECT_EQ(first.dayAt(-1, 6), std::nullopt);
    // 1 January 1924 is a Tuesday: the Monday before it is empty.
    EXPECT_EQ(first.lead(), 1);
    EXPECT_EQ(first.dayAt(0, 0), std::nullopt);
    EXPECT_EQ(first.dayAt(0, 1), QDate(1924, 1, 1));
    // A month in the middle reaches both edges.
    const MonthGrid middle(QDate(2024, 5, 1), 1, window);
    const int top = -middle.backwardRows();
    EXPECT_TRUE(middle.dayAt(top, 6).has_value());
    EXPECT_FALSE(middle.dayAt(top - 1, 6).has_value());
    EXPECT_EQ(middle.cellOf(QDate(1924, 1, 1)).first, top);
    EXPECT_EQ(middle.cellOf(QDate(2124, 1, 1)).first, middle.forwardRows() - 1);

    // Months: the whole last year is shown, three rows a year.
    const YearGrid months(2024, window);
    EXPECT_EQ(months.forwardRows(), 101 * 3);
    EXPECT_EQ(months.backwardRows(), 100 * 3);
    EXPECT_EQ(months.backwardCell(0), QDate(2023, 9, 1));
    EXPECT_EQ(months.backwardCell(3), QDate(2023, 12, 1));
    EXPECT_EQ(months.backwardCell(4), QDate(2023, 5, 1));
    EXPECT_EQ(months.monthAt(months.forwardRows() - 1, 3), QDate(2124, 12, 1));

    // Years: the backward grid keeps a row while any of its years is in the
    // window; the years before 1925 in it are placeholders.
    const DecadeGrid years(2020, CalendarYearWindow {1925, 2124});
    EXPECT_EQ(years.forwardRows(), (2124 - 2020 + 1 + 3) / 4);
    EXPECT_EQ(years.backwardCell(0), 2016);
    EXPECT_EQ(years.backwardCell(5), 2013);
    const int topYears = -years.backwardRows();
    EXPECT_EQ(years.yearAt(topYears, 0), std::nullopt); // 1924
    EXPECT_EQ(years.yearAt(topYears, 1), 1925);
    EXPECT_FALSE(years.yearAt(topYears - 1, 3).has_value());
}

TEST(ZyCalendarView, ClicksOnDayCellsFollowTheGridAboveAndBelowTheOrigin)
{
    FixedToday today;
    // September 2024 starts on a Sunday; British weeks start on Monday.
    ShownCalendar shown(configOf(SelectionMode::single, at(2024, 9, 10), std::nullopt, kBritish));
    EXPECT_EQ(shown.view.firstDayOfWeek(), 1);
    shown.clickCell("month_view", 0, 0);
    ASSERT_EQ(shown.reports.size(), 1);
    EXPECT_EQ(shown.reports.last().start(), midnight(2024, 8, 26));
    shown.clickCell("month_view", 1, 2);
    EXPECT_EQ(shown.reports.last().start(), midnight(2024, 9, 4));
    // One row up: the backward grid's first row ends the day before.
    shown.view.setScrollOffset(-40);
    shown.clickCell("month_view", -1, 6);
    EXPECT_EQ(shown.reports.last().start(), midnight(2024, 8, 25));
    EXPECT_EQ(shown.reports.last().days(), QList {midnight(2024, 8, 25)});

    // American weeks start on Sunday, so the first row is day 1's.
    ShownCalendar english(configOf(SelectionMode::single, at(2024, 9, 10), std::nullopt, kEnglish));
    EXPECT_EQ(english.view.firstDayOfWeek(), 7);
    english.clickCell("month_view", 0, 0);
    EXPECT_EQ(english.reports.last().start(), midnight(2024, 9, 1));
}

TEST(ZyCalendarView, ScrollingMovesTheVisibleDateAndTheTitle)
{
    FixedToday today;
    ShownCalendar shown(configOf(SelectionMode::single, at(2024, 5, 15)));
    const struct
    {
        double offset;
        QDateTime visible;
        QString title;
    } monthCases[] = {
        // One row on is still May: the visible date stays the anchor.
        {40, midnight(2024, 5, 1), QStringLiteral("2024年5月")},
        // Five rows: 45 days after 1 May.
        {200, midnight(2024, 6, 15), QStringLiteral("2024年6月")},
        // Back up to two rows above the origin: 27 April.
        {-80, midnight(2024, 4, 27), QStringLiteral("2024年4月")},
        // Back at the origin: 11 May, another month than April.
        {0, midnight(2024, 5, 11), QStringLiteral("2024年5月")},
    };
    for (const auto &test : monthCases) {
        SCOPED_TRACE(test.offset);
        shown.view.setScrollOffset(test.offset);
        EXPECT_EQ(shown.view.visibleDate(), test.visible);
        EXPECT_EQ(shown.title(), test.title);
    }

    shown.view.navigateToYear(at(2024, 5, 15));
    EXPECT_EQ(shown.view.visibleDate(), midnight(2024, 5, 1));
    shown.view.setScrollOffset(100);
    EXPECT_EQ(shown.title(), QStringLiteral("2024"));
    shown.view.setScrollOffset(205);
    EXPECT_EQ(shown.title(), QStringLiteral("2025"));
    EXPECT_EQ(shown.view.visibleDate(), midnight(2025, 5, 1));

    shown.view.tapTitle();
    ASSERT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::decade);
    EXPECT_EQ(shown.view.visibleDecade(), midnight(2020, 1, 1));
    shown.view.setScrollOffset(0);
    shown.view.setScrollOffset(350);
    EXPECT_EQ(shown.title(), QStringLiteral("2040 - 2049"));
    EXPECT_EQ(shown.view.visibleDate(), midnight(2040, 1, 1));
    // No scroll, no report.
    EXPECT_TRUE(shown.reports.isEmpty());
}

TEST(ZyCalendarView, TheWheelScrollsSmoothlyAndTracksTheVisibleDate)
{
    FixedToday today;
    ScopedManualTimers timers;
    ShownCalendar shown(configOf(SelectionMode::single, at(2024, 5, 15)));
    CalendarGridPage *page = shown.page("month_view");
    ASSERT_NE(page, nullptr);
    const QPointF middle = QRectF(page->rect()).center();
    const auto turn = [&](int angle) {
        QWheelEvent event(middle, page->mapToGlobal(middle), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &event);
    };
    turn(-120);
    timers.advance(50);
    EXPECT_GT(page->offset(), 0);
    EXPECT_LT(page->offset(), 40);
    timers.advance(500);
    EXPECT_DOUBLE_EQ(page->offset(), 40);
    // Four notches more while moving add up to five rows.
    turn(-240);
    timers.advance(30);
    turn(-240);
    timers.advance(500);
    EXPECT_DOUBLE_EQ(shown.view.scrollOffset(), 200);
    // The visible date moved on when the rows passed into June, and stays
    // while they stay in it.
    EXPECT_EQ(shown.view.visibleDate().date().month(), 6);
    EXPECT_EQ(shown.title(), QStringLiteral("2024年6月"));
}

TEST(ZyCalendarView, TapsSelectByTheSelectionMode)
{
    struct Tap
    {
        int day;
        // Whether the tap reports, and what: days of May, 0 for none.
        bool reports;
        QList<QDateTime> dates;
        int start;
        int end;
    };
    const struct
    {
        const char *name;
        SelectionMode mode;
        std::vector<Tap> taps;
    } cases[] = {
        {"single",
         SelectionMode::single,
         {{5, true, daysOfMay({5}), 5, 0},
          {5, true, {}, 0, 0},
          {7, true, daysOfMay({7}), 7, 0},
          {9, true, daysOfMay({9}), 9, 0}}},
        {"range",
         SelectionMode::range,
         {{10, false, {}, 0, 0},
          {4, true, daysOfMay({4, 10}), 4, 10},
          {12, false, {}, 0, 0},
          {12, true, daysOfMay({12, 12}), 12, 12},
          {20, false, {}, 0, 0}}},
        {"multiple",
         SelectionMode::multiple,
         {{5, true, daysOfMay({5}), 5, 0},
          {3, true, daysOfMay({3, 5}), 3, 5},
          {9, true, daysOfMay({3, 5, 9}), 3, 9},
          {3, true, daysOfMay({5, 9}), 5, 9}}},
        {"none", SelectionMode::none, {{5, false, {}, 0, 0}, {6, false, {}, 0, 0}}},
    };
    FixedToday today;
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ZyCalendarView view(configOf(test.mode));
        QList<CalendarSelectionData> reports;
        QObject::connect(&view, &ZyCalendarView::selectionChanged,
                         [&](const CalendarSelectionData &selection) { reports.append(selection); });
        for (const Tap &tap : test.taps) {
            SCOPED_TRACE(tap.day);
            const qsizetype before = reports.size();
            view.onDayTapped(midnight(2024, 5, tap.day));
            ASSERT_EQ(reports.size(), before + (tap.reports ? 1 : 0));
            if (tap.reports) {
                EXPECT_EQ(reports.last(), CalendarSelectionData(tap.dates, dayOfMay(tap.start), dayOfMay(tap.end)));
            }
        }
    }
    // A range shows its start after the first tap; taps in none change nothing.
    ZyCalendarView range(configOf(SelectionMode::range));
    range.onDayTapped(midnight(2024, 5, 10));
    EXPECT_EQ(range.selectedStart(), midnight(2024, 5, 10));
    EXPECT_EQ(range.selectedEnd(), std::nullopt);
    ZyCalendarView none(configOf(SelectionMode::none, at(2024, 5, 2)));
    none.onDayTapped(midnight(2024, 5, 3));
    EXPECT_EQ(none.selectedStart(), at(2024, 5, 2));
    EXPECT_TRUE(none.selectedDates().isEmpty());
}

TEST(ZyCalendarView, OwnerRebuildsReportOnlyChanges)
{
    FixedToday today;
    ShownCalendar shown(configOf(SelectionMode::range, at(2024, 5, 3), at(2024, 5, 8)));
    // Creation reports nothing.
    EXPECT_TRUE(shown.reports.isEmpty());
    shown.view.navigateToYear(at(2024, 5, 3));
    shown.view.setScrollOffset(210);
    const QDateTime visible = shown.view.visibleDate();

    // The same days again, in fresh values: nothing.
    shown.view.setConfig(configOf(SelectionMode::range, at(2024, 5, 3), at(2024, 5, 8)));
    EXPECT_TRUE(shown.reports.isEmpty());

    // A new end: reported at once, inside the rebuild.
    shown.view.setConfig(configOf(SelectionMode::range, at(2024, 5, 3), at(2024, 5, 20)));
    ASSERT_EQ(shown.reports.size(), 1);
    EXPECT_EQ(shown.reports.last(),
              CalendarSelectionData({at(2024, 5, 3), at(2024, 5, 20)}, at(2024, 5, 3), at(2024, 5, 20)));

    // The same instant as UTC is another value to the owner.
    const QDateTime utc = at(2024, 5, 3).toUTC();
    shown.view.setConfig(configOf(SelectionMode::range, utc, at(2024, 5, 20)));
    ASSERT_EQ(shown.reports.size(), 2);
    EXPECT_EQ(shown.reports.last().start()->timeSpec(), Qt::UTC);

    // A new mode starts from the initial day again.
    shown.view.setConfig(configOf(SelectionMode::multiple, at(2024, 5, 6), at(2024, 5, 20)));
    ASSERT_EQ(shown.reports.size(), 3);
    EXPECT_EQ(shown.reports.last(), CalendarSelectionData({at(2024, 5, 6)}, at(2024, 5, 6), std::nullopt));
    EXPECT_EQ(shown.view.selectedEnd(), std::nullopt);
    shown.view.setConfig(configOf(SelectionMode::single, at(2024, 5, 6)));
    ASSERT_EQ(shown.reports.size(), 4);
    EXPECT_EQ(shown.reports.last(), CalendarSelectionData({at(2024, 5, 6)}, at(2024, 5, 6), std::nullopt));
    // Cleared by the owner.
    shown.view.setConfig(configOf(SelectionMode::single));
    ASSERT_EQ(shown.reports.size(), 5);
    EXPECT_EQ(shown.reports.last(), CalendarSelectionData());

    // None of it moved the view.
    EXPECT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::year);
    EXPECT_EQ(shown.view.anchorMonth(), midnight(2024, 5, 1));
    EXPECT_EQ(shown.view.visibleDate(), visible);
}

TEST(ZyCalendarView, TitlesAndWeekdayRowsFollowTheLocale)
{
    FixedToday today;
    const struct
    {
        std::optional<QLocale> locale;
        QString month;
        QStringList weekdays;
    } cases[] = {
        // Chinese weeks start on Sunday; the labels lose their "周".
        {kChinese,
         QStringLiteral("2024年5月"),
         {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
          QStringLiteral("五"), QStringLiteral("六")}},
        {kEnglish,
         QStringLiteral("May 2024"),
         {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
          QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")}},
        {kBritish,
         QStringLiteral("May 2024"),
         {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
          QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")}},
        // Without a locale: the application's language, Chinese by default.
        {std::nullopt,
         QStringLiteral("2024年5月"),
         {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
          QStringLiteral("五"), QStringLiteral("六")}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.month.toStdString());
        ZyCalendarViewConfig config = configOf(SelectionMode::single, at(2024, 5, 15));
        config.locale = test.locale;
        ShownCalendar shown(config);
        EXPECT_EQ(shown.title(), test.month);
        EXPECT_EQ(shown.view.weekdayLabels(), test.weekdays);
        shown.view.tapTitle();
        EXPECT_EQ(shown.title(), QStringLiteral("2024"));
        shown.view.tapTitle();
        EXPECT_EQ(shown.title(), QStringLiteral("2020 - 2029"));
    }
}

TEST(ZyCalendarView, HeaderControlsByViewAndWindowEdge)
{
    FixedToday today;
    int clears = 0;
    ZyCalendarViewConfig config = configOf(SelectionMode::single, at(2024, 5, 15));
    config.onClear = [&] { ++clears; };
    ShownCalendar shown(config);
    ZyTapSurface *previous = shown.control("calendar_previous");
    ZyTapSurface *next = shown.control("calendar_next");
    ZyTapSurface *clear = shown.control("calendar_clear");
    ZyTapSurface *title = shown.control("calendar_title");
    ASSERT_TRUE(previous && next && clear && title);
    EXPECT_EQ(qobject_cast<ZyTextButton *>(clear)->child()->property("text").toString(), QStringLiteral("清空"));

    clickCentre(next);
    EXPECT_EQ(shown.view.visibleDate(), midnight(2024, 6, 1));
    clickCentre(previous);
    clickCentre(previous);
    EXPECT_EQ(shown.title(), QStringLiteral("2024年4月"));
    clickCentre(clear);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(shown.view.selectedStart(), at(2024, 5, 15));

    const struct
    {
        CalendarViewDisplayMode mode;
        QDateTime date;
        bool previousEnabled;
        bool nextEnabled;
    } edges[] = {
        {CalendarViewDisplayMode::month, midnight(1924, 1, 1), false, true},
        {CalendarViewDisplayMode::month, midnight(1924, 2, 1), true, true},
        {CalendarViewDisplayMode::month, midnight(2124, 1, 1), true, false},
        {CalendarViewDisplayMode::month, midnight(2123, 12, 1), true, true},
        {CalendarViewDisplayMode::year, midnight(1924, 6, 1), false, true},
        {CalendarViewDisplayMode::year, midnight(1925, 6, 1), true, true},
        {CalendarViewDisplayMode::year, midnight(2124, 6, 1), true, false},
    };
    for (const auto &edge : edges) {
        SCOPED_TRACE(edge.date.toString(Qt::ISODate).toStdString());
        if (edge.mode == CalendarViewDisplayMode::month)
            shown.view.navigateToMonth(edge.date);
        else
            shown.view.navigateToYear(edge.date);
        EXPECT_EQ(previous->isEnabled(), edge.previousEnabled);
        EXPECT_EQ(next->isEnabled(), edge.nextEnabled);
    }
    // In January of the last year every later day is empty, and the list
    // cannot scroll past it.
    shown.view.navigateToMonth(midnight(2124, 1, 1));
    shown.view.setScrollOffset(400);
    EXPECT_EQ(shown.view.scrollOffset(), 0);

    // The decade view: no arrows, no clear, a title that does nothing.
    shown.view.navigateToYear(midnight(2024, 5, 1));
    EXPECT_TRUE(clear->isVisibleTo(&shown.view));
    clickCentre(title);
    ASSERT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::decade);
    EXPECT_FALSE(previous->isVisibleTo(&shown.view));
    EXPECT_FALSE(next->isVisibleTo(&shown.view));
    EXPECT_FALSE(clear->isVisibleTo(&shown.view));
    EXPECT_FALSE(title->isEnabled());
    shown.view.tapTitle();
    EXPECT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::decade);

    // hideClear hides it in the month and year views too.
    config.hideClear = true;
    shown.view.setConfig(config);
    shown.view.navigateToMonth(midnight(2024, 5, 1));
    EXPECT_TRUE(next->isVisibleTo(&shown.view));
    EXPECT_FALSE(clear->isVisibleTo(&shown.view));
    shown.view.tapTitle();
    EXPECT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::year);
    EXPECT_FALSE(clear->isVisibleTo(&shown.view));
}

TEST(ZyCalendarView, YearArrowsStepFromTheYearInView)
{
    FixedToday today;
    ShownCalendar shown(configOf(SelectionMode::single, at(2024, 5, 15)));
    // The title leads to the year grid of the anchor's year.
    shown.view.tapTitle();
    ASSERT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::year);
    EXPECT_EQ(shown.title(), QStringLiteral("2024"));
    // Two years down (six rows of months), then "next".
    shown.view.setScrollOffset(420);
    EXPECT_EQ(shown.title(), QStringLiteral("2026"));
    clickCentre(shown.control("calendar_next"));
    EXPECT_EQ(shown.title(), QStringLiteral("2027"));
    EXPECT_EQ(shown.view.anchorMonth(), midnight(2027, 5, 1));
    EXPECT_EQ(shown.view.scrollOffset(), 0);
    shown.view.setScrollOffset(-420);
    EXPECT_EQ(shown.title(), QStringLiteral("2025"));
    shown.view.stepYear(-1);
    EXPECT_EQ(shown.title(), QStringLiteral("2024"));
}

TEST(ZyCalendarView, CellTapsNavigateBetweenViews)
{
    FixedToday today;
    ShownCalendar shown(configOf(SelectionMode::single, at(2024, 5, 15)));
    shown.view.tapTitle();
    // The year grid starts with January of the anchor year; row 2 column 1
    // is October.
    shown.clickCell("year_view", 2, 1);
    ASSERT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::month);
    EXPECT_EQ(shown.view.anchorMonth(), midnight(2024, 10, 1));
    EXPECT_EQ(shown.title(), QStringLiteral("2024年10月"));
    shown.view.tapTitle();
    shown.view.tapTitle();
    // The decade grid starts with 2020; the row above it ends with 2019.
    shown.view.setScrollOffset(-70);
    shown.clickCell("decades_view", -1, 3);
    ASSERT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::year);
    EXPECT_EQ(shown.view.anchorMonth(), midnight(2019, 1, 1));
    EXPECT_TRUE(shown.reports.isEmpty());
}

TEST(ZyCalendarView, KeyboardMovesTheFocusCellAndTapsIt)
{
    FixedToday today;
    const struct
    {
        const char *name;
        std::optional<QDateTime> selected;
        std::vector<Qt::Key> keys;
        QDate tapped;
        double offset;
    } cases[] = {
        {"starts at today", std::nullopt, {Qt::Key_Return}, {2024, 5, 15}, 0},
        {"starts at the selected day", at(2024, 5, 20), {Qt::Key_Right, Qt::Key_Space}, {2024, 5, 21}, 0},
        {"days and weeks", std::nullopt, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Enter}, {2024, 5, 24}, 0},
        {"back", std::nullopt, {Qt::Key_Left, Qt::Key_Up, Qt::Key_Return}, {2024, 5, 7}, 0},
        // The row of 19 June is the eighth: the list scrolls two rows on.
        {"scrolls down",
         std::nullopt,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         {2024, 6, 19},
         80},
        // Up to 15 March (seven rows up), then back to April, already in view.
        {"months",
         std::nullopt,
         {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return},
         {2024, 4, 15},
         -280},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ShownCalendar shown(configOf(SelectionMode::single, test.selected));
        for (const Qt::Key key : test.keys)
            shown.press(key);
        ASSERT_EQ(shown.reports.size(), 1);
        EXPECT_EQ(shown.reports.last().start(), midnight(test.tapped.year(), test.tapped.month(), test.tapped.day()));
        EXPECT_EQ(shown.view.scrollOffset(), test.offset);
    }

    // In the year and decade views the keys move over months and years, and
    // Enter opens what is focused.
    ShownCalendar shown(configOf(SelectionMode::single, at(2024, 5, 15)));
    shown.view.tapTitle();
    shown.press(Qt::Key_Right);
    shown.press(Qt::Key_Down);
    shown.press(Qt::Key_Return);
    ASSERT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::month);
    EXPECT_EQ(shown.view.anchorMonth(), midnight(2024, 10, 1));
    shown.view.tapTitle();
    shown.view.tapTitle();
    shown.press(Qt::Key_Left);
    shown.press(Qt::Key_Up);
    shown.press(Qt::Key_Space);
    ASSERT_EQ(shown.view.displayMode(), CalendarViewDisplayMode::year);
    EXPECT_EQ(shown.view.anchorMonth(), midnight(2019, 1, 1));
    EXPECT_TRUE(shown.reports.isEmpty());
}

TEST(ZyCalendarView, TheFocusRingShowsOnlyUnderKeyboardFocus)
{
    FixedToday today;
    ShownCalendar shown(configOf(SelectionMode::none));
    CalendarGridPage *page = shown.page("month_view");
    ASSERT_NE(page, nullptr);
    const QImage keyboard = paintedAlone(*page);
    shown.view.clearFocus();
    const QImage unfocused = paintedAlone(*page);
    EXPECT_NE(keyboard, unfocused);
    shown.view.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(paintedAlone(*page), unfocused);
    // A key shows it again, on the day it moved to.
    shown.press(Qt::Key_Right);
    EXPECT_NE(paintedAlone(*page), unfocused);
}

TEST(ZyCalendarView, DayCellsPaintSelectionRangeAndMonthFills)
{
    FixedToday today;
    ZyCalendarViewConfig config = configOf(SelectionMode::range, at(2024, 5, 6), at(2024, 5, 10));
    config.selectionColor = QColor(30, 90, 200);
    config.highlightToday = false;
    ShownCalendar shown(config);
    shown.view.clearFocus();
    CalendarGridPage *page = shown.page("month_view");
    ASSERT_NE(page, nullptr);
    const MonthGrid grid(QDate(2024, 5, 1), shown.view.firstDayOfWeek(), CalendarYearWindow::around(2024));
    const auto circleOf = [&](const QDate &day) {
        const auto [row, column] = grid.cellOf(day);
        return CalendarCells::dayCircle(page->cellRect(row, column));
    };
    QImage picture = paintedAlone(*page);
    // The left edge of a day's circle, clear of its texts.
    const auto fillOf = [&](const QDate &day) {
        const QRectF circle = circleOf(day);
        return picture.pixelColor(QPointF(circle.left() + 3, circle.center().y()).toPoint());
    };
    EXPECT_EQ(fillOf(QDate(2024, 5, 6)).rgb(), QColor(30, 90, 200).rgb());
    EXPECT_EQ(fillOf(QDate(2024, 5, 10)).rgb(), QColor(30, 90, 200).rgb());
    // Between the ends: the range tint over the faint month fill.
    const QColor between = fillOf(QDate(2024, 5, 8));
    EXPECT_NEAR(between.alpha(), 50 + 11 - 50 * 11 / 255, 3);
    EXPECT_GT(between.blue(), between.red());
    // Other days of May: the faint fill alone, today too while it is not
    // highlighted; April's: nothing.
    EXPECT_NEAR(fillOf(QDate(2024, 5, 20)).alpha(), CalendarCells::kMonthFillAlpha, 1);
    EXPECT_NEAR(fillOf(QDate(2024, 5, 15)).alpha(), CalendarCells::kMonthFillAlpha, 1);
    EXPECT_EQ(fillOf(QDate(2024, 4, 30)).alpha(), 0);

    // The pointer over a day adds the hover tint.
    const QPointF over = circleOf(QDate(2024, 5, 20)).center();
    QMouseEvent move(QEvent::MouseMove, over, page->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    picture = paintedAlone(*page);
    EXPECT_NEAR(fillOf(QDate(2024, 5, 20)).alpha(), 20 + 11 - 20 * 11 / 255, 3);
    EXPECT_NEAR(fillOf(QDate(2024, 5, 21)).alpha(), CalendarCells::kMonthFillAlpha, 1);
}

TEST(ZyCalendarView, FarInitialDaysWidenTheWindow)
{
    FixedToday today;
    const struct
    {
        QDateTime start;
        int minYear;
        int maxYear;
    } cases[] = {
        {at(1874, 3, 10), 1874, 2124},
        {at(2174, 3, 10), 1924, 2175},
        {at(2124, 7, 1), 1924, 2125},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.start.toString(Qt::ISODate).toStdString());
        ShownCalendar shown(configOf(SelectionMode::single, test.start));
        EXPECT_EQ(shown.view.minDisplayedYear(), test.minYear);
        EXPECT_EQ(shown.view.maxDisplayedYear(), test.maxYear);
        EXPECT_EQ(shown.view.anchorMonth(), midnight(test.start.date().year(), test.start.date().month(), 1));
        for (const char *key : {"month_view", "year_view", "decades_view"}) {
            SCOPED_TRACE(key);
            CalendarGridPage *page = shown.page(key);
            ASSERT_NE(page, nullptr);
            EXPECT_LE(page->firstRow(), 0);
            EXPECT_GE(page->lastRow(), 0);
        }
        // The anchor month's days are there to pick.
        shown.clickCell("month_view", 2, 3);
        ASSERT_EQ(shown.reports.size(), 1);
        EXPECT_TRUE(isSameMonth(*shown.reports.last().start(), test.start));
        // And its year in the year and decade grids.
        shown.view.tapTitle();
        EXPECT_EQ(shown.title(), QString::number(test.start.date().year()));
        shown.view.tapTitle();
        const int decade = test.start.date().year() / 10 * 10;
        EXPECT_EQ(shown.title(), QStringLiteral("%1 - %2").arg(decade).arg(decade + 9));
    }
}

} // namespace
