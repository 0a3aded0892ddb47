// Picking a lunar day on the year, month and day wheels: where the leap
// month sits in the list, what a year or month change does to the kept
// indexes, and the solar day that comes back.
#include "widgets/calendar_date_picker/lunar_date_picker.h"

#include "support/dialog_test_window.h"
#include "widgets/number_wheel.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// The 9:30 matters: a result at midnight shows that the lunar picker drops the time of day, and a
// result at 9:30 shows that the solar sheet keeps it.
QDateTime lunarTestDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 30));
}

// Reads the texts by index in wheel order, so a leap month comes out as an entry of its own and
// every month after it stands one place later.
QStringList lunarMonthTexts(const LunarDatePicker &picker)
{
    QStringList texts;
    for (int index = 0; index < picker.monthCount(); ++index)
        texts << picker.monthWheel()->textOf(index);
    return texts;
}

TEST(LunarDatePicker, StartsOnTheMonthEntryOfTheDayLeapMonthsIncluded)
{
    // Indexes count from 0 and the year is the lunar one. 9 February 2024 still belongs to lunar
    // 2023: the leap month moves 腊月 from index 11 to 12, and its 30th day is day index 29. 24 May
    // 2020 is the second day of the leap fourth month, hence day index 1.
    const struct
    {
        const char *what;
        QDateTime date;
        int year, monthIndex, dayIndex, monthCount;
        QString monthText;
    } cases[] = {
        // 2023 doubles its second month: 正月, 二月, 闰二月, 三月 ...
        {"third month after a leap second", lunarTestDay(2023, 4, 20), 2023, 3, 0, 13, QStringLiteral("三月")},
        {"the leap second month itself", lunarTestDay(2023, 3, 22), 2023, 2, 0, 13, QStringLiteral("闰二月")},
        {"the regular month before the leap", lunarTestDay(2023, 2, 20), 2023, 1, 0, 13, QStringLiteral("二月")},
        {"leap fourth month of 2020", lunarTestDay(2020, 5, 24), 2020, 4, 1, 13, QStringLiteral("闰四月")},
        {"fifth month after it", lunarTestDay(2020, 6, 21), 2020, 5, 0, 13, QStringLiteral("五月")},
        {"leap sixth month of 2025", lunarTestDay(2025, 7, 25), 2025, 6, 0, 13, QStringLiteral("闰六月")},
        {"seventh month after it", lunarTestDay(2025, 8, 23), 2025, 7, 0, 13, QStringLiteral("七月")},
        {"a year without leap month", lunarTestDay(2024, 6, 6), 2024, 4, 0, 12, QStringLiteral("五月")},
        {"New Year's Eve of 2023", lunarTestDay(2024, 2, 9), 2023, 12, 29, 13, QStringLiteral("腊月")},
    };
    for (const auto &c : cases) {
        LunarDatePicker picker(c.date);
        EXPECT_EQ(picker.year(), c.year) << c.what;
        EXPECT_EQ(picker.monthIndex(), c.monthIndex) << c.what;
        EXPECT_EQ(picker.dayIndex(), c.dayIndex) << c.what;
        EXPECT_EQ(picker.monthCount(), c.monthCount) << c.what;
        // The wheels show the state.
        EXPECT_EQ(picker.yearWheel()->value(), c.year) << c.what;
        // The month and day wheels hold a zero-based index as their value, while the year wheel
        // holds the year number itself.
        EXPECT_EQ(picker.monthWheel()->value(), c.monthIndex) << c.what;
        EXPECT_EQ(picker.dayWheel()->value(), c.dayIndex) << c.what;
        EXPECT_EQ(picker.monthWheel()->count(), c.monthCount) << c.what;
        EXPECT_EQ(picker.monthWheel()->textOf(c.monthIndex), c.monthText) << c.what;
        // And it confirms the day it started on.
        EXPECT_EQ(picker.selectedDate(), QDateTime(c.date.date(), QTime(0, 0))) << c.what;
    }
}

TEST(LunarDatePicker, WheelLabelsNameYearsMonthsAndDays)
{
    LunarDatePicker leapYear(lunarTestDay(2023, 4, 20));
    EXPECT_EQ(lunarMonthTexts(leapYear),
              QStringList({"正月", "二月", "闰二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月",
                           "冬月", "腊月"}));
    // The name after the number belongs to the year asked for, not to the one selected: the picker
    // stands on 2023 here. Counting from 甲子 in year 4, 2024 is 2020 years on; 2020 mod 10 is 0 (甲)
    // and 2020 mod 12 is 4 (辰).
    EXPECT_EQ(leapYear.yearWheel()->textOf(2024), QStringLiteral("2024 甲辰"));
    EXPECT_EQ(leapYear.yearWheel()->textOf(2023), QStringLiteral("2023 癸卯"));
    EXPECT_EQ(leapYear.dayWheel()->textOf(0), QStringLiteral("初一"));
    EXPECT_EQ(leapYear.dayWheel()->textOf(20), QStringLiteral("廿一"));

    LunarDatePicker plainYear(lunarTestDay(2024, 6, 6));
    EXPECT_EQ(
        lunarMonthTexts(plainYear),
        QStringList({"正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "冬月", "腊月"}));
    // 2024's fifth month has 30 days, its first 29.
    EXPECT_EQ(plainYear.dayCount(), 30);
    EXPECT_EQ(plainYear.dayWheel()->textOf(29), QStringLiteral("三十"));
    // Setting the wheel's value from code goes the same way as a turn by the user: the picker
    // takes the new month, and the day wheel shrinks from 30 entries to 29.
    plainYear.monthWheel()->setValue(0);
    EXPECT_EQ(plainYear.dayCount(), 29);
    EXPECT_EQ(plainYear.dayWheel()->count(), 29);
}

TEST(LunarDatePicker, YearChangeKeepsTheIndexesInsideEveryYear)
{
    // A year change cuts the month index to at most 11 and the day index to at most 27, whatever
    // the new year would allow. The third case shows it: lunar 2025 has 13 entries, yet index 12
    // still becomes 11, which is 冬月 there because the leap sixth month comes before it. Day index
    // 28 becomes 27 in the same way. What is kept is the position, not the month's name.
    const struct
    {
        const char *what;
        QDateTime date;
        int toYear;
        int monthIndex, dayIndex;
        QString monthText, dayText;
    } cases[] = {
        // Index 5 is 五月 after 2020's leap fourth month, 六月 in 2024.
        {"the index stays, the month changes", lunarTestDay(2020, 6, 21), 2024, 5, 0, QStringLiteral("六月"),
         QStringLiteral("初一")},
        // 腊月 is index 12 with a leap month and 11 without; day 30 becomes 廿八.
        {"腊月 and day 30 into a plain year", lunarTestDay(2024, 2, 9), 2024, 11, 27, QStringLiteral("腊月"),
         QStringLiteral("廿八")},
        {"day 29 becomes 廿八 too", lunarTestDay(2024, 2, 8), 2025, 11, 27, QStringLiteral("冬月"),
         QStringLiteral("廿八")},
        {"day 28 stays", lunarTestDay(2024, 2, 7), 2022, 11, 27, QStringLiteral("腊月"), QStringLiteral("廿八")},
    };
    for (const auto &c : cases) {
        LunarDatePicker picker(c.date);
        picker.yearWheel()->setValue(c.toYear);
        EXPECT_EQ(picker.year(), c.toYear) << c.what;
        EXPECT_EQ(picker.monthIndex(), c.monthIndex) << c.what;
        EXPECT_EQ(picker.dayIndex(), c.dayIndex) << c.what;
        // The wheels are compared as well as the picker, because a cut index has to be written
        // back to them; otherwise they would show another day than the one confirmed.
        EXPECT_EQ(picker.monthWheel()->value(), c.monthIndex) << c.what;
        EXPECT_EQ(picker.dayWheel()->value(), c.dayIndex) << c.what;
        EXPECT_EQ(picker.monthWheel()->textOf(picker.monthWheel()->value()), c.monthText) << c.what;
        EXPECT_EQ(picker.dayWheel()->textOf(picker.dayWheel()->value()), c.dayText) << c.what;
        EXPECT_EQ(picker.monthCount(), LunarDatePicker::monthCountOf(c.toYear)) << c.what;
    }
}

TEST(LunarDatePicker, AMonthTooShortForTheDayMovesItToItsLastDay)
{
    // The 30th of 2023's second month; the leap month after it has 29 days.
    LunarDatePicker picker(lunarTestDay(2023, 3, 21));
    // The start has to be day index 29, the last of a 30-day month, or the month change below
    // would have nothing to cut.
    ASSERT_EQ(picker.dayIndex(), 29);
    // Index 2 is the leap month. Unlike a year change, a month change cuts the day only as far as
    // the new month's length needs: 29 becomes 28, not 27.
    picker.monthWheel()->setValue(2);
    EXPECT_EQ(picker.dayCount(), 29);
    EXPECT_EQ(picker.dayIndex(), 28);
    EXPECT_EQ(picker.dayWheel()->value(), 28);
    EXPECT_EQ(picker.selectedDate(), QDateTime(QDate(2023, 4, 19), QTime(0, 0)));
    // Back in a 30-day month the day stays where it was moved.
    picker.monthWheel()->setValue(1);
    // The month offers 30 days again, but the picker does not remember the earlier 30th, so the
    // index remains 28.
    EXPECT_EQ(picker.dayCount(), 30);
    EXPECT_EQ(picker.dayIndex(), 28);
}

TEST(LunarDatePicker, TheYearWheelIsBoundedAndTheOtherWheelsLoop)
{
    LunarDatePicker picker(lunarTestDay(2024, 6, 6));
    EXPECT_EQ(picker.yearWheel()->minimum(), LunarDatePicker::kFirstYear);
    EXPECT_EQ(picker.yearWheel()->maximum(), LunarDatePicker::kLastYear);
    // 2024 has no leap month, so 11 is its last month index and the next step down has to wrap to
    // 0.
    picker.monthWheel()->setValue(11);
    QTest::keyClick(picker.monthWheel(), Qt::Key_Down);
    EXPECT_EQ(picker.monthIndex(), 0) << "腊月 → 正月";
    // The picker started on the first day of a month and the month changes left day index 0 alone,
    // so one step up wraps to the end. The expected index comes from dayCount(), as the length
    // depends on the month.
    QTest::keyClick(picker.dayWheel(), Qt::Key_Up);
    EXPECT_EQ(picker.dayIndex(), picker.dayCount() - 1) << "初一 → the month's last day";

    // Days before and after the offered years start on their ends.
    LunarDatePicker early(lunarTestDay(1850, 5, 1));
    EXPECT_EQ(early.year(), LunarDatePicker::kFirstYear);
    // A day before the range does not keep its month and day: 1 May 1850 becomes the first day of
    // lunar 1900, which is 31 January 1900.
    EXPECT_EQ(early.selectedDate().date(), QDate(1900, 1, 31));
    LunarDatePicker late(lunarTestDay(2150, 5, 1));
    EXPECT_EQ(late.year(), LunarDatePicker::kLastYear);
    EXPECT_EQ(late.yearWheel()->value(), LunarDatePicker::kLastYear);
    EXPECT_TRUE(late.selectedDate().isValid());
}

TEST(LunarDatePicker, ConfirmingNewYearsDayGivesItsSolarMidnight)
{
    LunarDatePicker picker(lunarTestDay(2023, 8, 16));
    QSignalSpy confirmed(&picker, &LunarDatePicker::confirmed);
    // The wheels are set from year to day because a year or month change can still move the finer
    // indexes; a day set first could be cut afterwards.
    picker.yearWheel()->setValue(2024);
    picker.monthWheel()->setValue(0);
    picker.dayWheel()->setValue(0);
    clickCentre(picker.confirmButton());
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first().first().toDateTime(), QDateTime(QDate(2024, 2, 10), QTime(0, 0)));
}

TEST(LunarDatePickerDialog, KeysTurnTheWheelsAndEnterAnswersEscapeDismisses)
{
    DialogTestWindow window;
    // The call opens the dialog and returns a task that stays pending until the dialog is
    // answered, so the test can work the wheels in between. The flag true asks for the lunar
    // picker. 22 January 2023 is a lunar New Year's Day, so month and day both start at index 0.
    QCoro::Task<std::optional<QDateTime>> shown = showCustomDatePicker(window.get(), true, lunarTestDay(2023, 1, 22));
    auto *picker = window.settledView<LunarDatePicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_LE(picker->width(), 400);
    EXPECT_EQ(picker->yearWheel()->height(), LunarDatePicker::kWheelsHeight);
    // Focus arrives through the event loop, and the Tab steps below start from whichever widget
    // has it.
    ASSERT_TRUE(processEventsUntil([&] { return picker->yearWheel()->hasFocus(); }));

    // Tab runs year, month, day, then the two buttons.
    QTest::keyClick(picker->yearWheel(), Qt::Key_Down);
    EXPECT_EQ(picker->year(), 2024);
    const QList<QWidget *> order
        = {picker->monthWheel(), picker->dayWheel(), picker->cancelButton(), picker->confirmButton()};
    for (QWidget *next : order) {
        // The key goes to the widget that has focus now, not to a named one, so each round depends
        // on the step before it and a break in the chain shows at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // Two steps back from the confirm button pass the cancel button and end on the day wheel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), picker->dayWheel());
    QTest::keyClick(picker->dayWheel(), Qt::Key_End);
    // Return answers from the wheel itself, without the confirm button having focus. End has put
    // the day at index 28, and 10 February plus 28 days is 9 March 2024.
    QTest::keyClick(picker->dayWheel(), Qt::Key_Return);
    // 2024's first month has 29 days: 廿九 is 9 March.
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QDateTime>(QDateTime(QDate(2024, 3, 9), QTime(0, 0))));
    window.waitUntilClear();

    QCoro::Task<std::optional<QDateTime>> dismissed
        = showCustomDatePicker(window.get(), true, lunarTestDay(2023, 1, 22));
    // The picker has to be on screen before Escape is sent, or the key would not test its
    // dismissal.
    ASSERT_NE(window.settledView<LunarDatePicker>(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
    window.waitUntilClear();

    QCoro::Task<std::optional<QDateTime>> cancelled
        = showCustomDatePicker(window.get(), true, lunarTestDay(2023, 1, 22));
    // The pointer is looked up again because the earlier one belonged to the first dialog, which
    // has been closed.
    picker = window.settledView<LunarDatePicker>();
    ASSERT_NE(picker, nullptr);
    clickCentre(picker->cancelButton());
    EXPECT_EQ(awaitTask(std::move(cancelled)), std::nullopt);
}

TEST(LunarDatePickerDialog, TheSolarCalendarIsTheDateSheetWithoutTime)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<QDateTime>> shown = showCustomDatePicker(window.get(), false, lunarTestDay(2024, 5, 8));
    auto *sheet = window.settledView<DatePickerSheetView>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->showTime());
    EXPECT_EQ(sheet->timeButton(), nullptr);
    // The flag false has to lead to the sheet alone, with no lunar picker in the window.
    EXPECT_EQ(window.settledView<LunarDatePicker>(), nullptr);
    // Without time the first day tap answers.
    sheet->tapDay(QDate(2024, 5, 20));
    // The answer joins the tapped day with the 9:30 of the start, whereas the lunar picker answers
    // at midnight.
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QDateTime>(lunarTestDay(2024, 5, 20)));
}

} // namespace
