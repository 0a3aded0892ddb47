// The wheel pickers: the looping time wheels, the month wheels that stop at
// their ends, the linked pair of the two-level choice and the one-wheel
// picker in its dialog.
#include "widgets/calendar_date_picker/double_cupertino_picker.h"
#include "widgets/calendar_date_picker/month_picker.h"
#include "widgets/calendar_date_picker/single_cupertino_picker.h"
#include "widgets/calendar_date_picker/time_picker.h"

#include "support/dialog_test_window.h"

#include "app/data_center.h"
#include "widgets/number_wheel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// Shows `widget` as an active window with the keyboard on `focus`.
template<class Widget> void showWithFocus(Widget &widget, QWidget *focus)
{
    // The width is fixed while the height follows the picker's own size hint, so the wheels get
    // the room they ask for.
    widget.resize(360, widget.sizeHint().height());
    widget.show();
    widget.activateWindow();
    // activateWindow() is only a request to the window system. Setting the active window in Qt as
    // well lets the focus below take hold, since a widget has keyboard focus only in an active
    // window.
    QApplication::setActiveWindow(&widget);
    focus->setFocus(Qt::TabFocusReason);
    // A fatal gtest assertion returns from the function it stands in, so this helper has to return
    // void, and a failure here ends the helper, not the calling test.
    ASSERT_TRUE(processEventsUntil([focus] { return focus->hasFocus(); }));
}

void setLanguage(const QString &language)
{
    // The profile is copied, changed in one field and written back whole, so its other settings
    // stay as they were. DataCenter is shared, so the language has to be set before the picker
    // that should use it is built.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.app_setting.language = language;
    DataCenter::instance().profile().set(profile);
}

TEST(TimePicker, TheWheelsLoopAndEachTurnReportsTheNewTime)
{
    QList<QTime> reported;
    // The start has 30 seconds, which the picker drops: time() is 23:59 below. Building the picker
    // reports nothing, as the first key press brings the count to exactly 1.
    TimePicker picker(QTime(23, 59, 30), [&](QTime time) { reported.append(time); });
    showWithFocus(picker, picker.hourWheel());
    EXPECT_EQ(picker.time(), QTime(23, 59));
    EXPECT_EQ(picker.hourWheel()->textOf(7), QStringLiteral("07"));

    QTest::keyClick(picker.hourWheel(), Qt::Key_Down);
    EXPECT_EQ(picker.hourWheel()->value(), 0);
    ASSERT_EQ(reported.size(), 1);
    // The hour wraps from 23 to 0 and the minute stays at 59.
    EXPECT_EQ(reported.last(), QTime(0, 59));

    // Tab goes on to the minute wheel, which loops too and keeps the hour.
    QTest::keyClick(picker.hourWheel(), Qt::Key_Tab);
    ASSERT_TRUE(picker.minuteWheel()->hasFocus());
    QTest::keyClick(picker.minuteWheel(), Qt::Key_Down);
    // The minute wraps from 59 to 0 without carrying into the hour: 0:59 becomes 0:00, not 1:00.
    EXPECT_EQ(reported.last(), QTime(0, 0));
    QTest::keyClick(picker.minuteWheel(), Qt::Key_Up);
    // Up has wrapped the minute from 0 back to 59, and PageUp then goes five entries at once, to
    // 54.
    QTest::keyClick(picker.minuteWheel(), Qt::Key_PageUp);
    EXPECT_EQ(reported.last(), QTime(0, 54));
    QTest::keyClick(picker.minuteWheel(), Qt::Key_Home);
    EXPECT_EQ(picker.time(), QTime(0, 0));
    // One report for each of the five turns: one on the hour wheel, then Down, Up, PageUp and Home
    // on the minute wheel.
    EXPECT_EQ(reported.size(), 5);
}

TEST(MonthPicker, TheWheelsStopAtTheirEndsAndReportDayOneAtMidnight)
{
    // One key press on one of the two wheels, with the month it should report.
    struct Step
    {
        bool onYears;
        Qt::Key key;
        QDate reported; // invalid: nothing reported
    };
    // The steps of a case build on each other in one picker. In the last one, May 2024 goes to
    // June, then to June 2025, Home takes the month back to January 2025, and End takes the year
    // to 2099 with January kept. End in the second case reports nothing because the year is
    // already the last.
    const struct
    {
        QDateTime start;
        QList<Step> steps;
    } cases[] = {
        {QDateTime(QDate(1900, 1, 20), QTime(8, 30)),
         {{true, Qt::Key_Up, {}}, {false, Qt::Key_Up, {}}, {false, Qt::Key_Down, QDate(1900, 2, 1)}}},
        // Past December the month wheel stops; the year stays.
        {QDateTime(QDate(2099, 12, 31), QTime(23, 59)),
         {{false, Qt::Key_Down, {}}, {true, Qt::Key_End, {}}, {true, Qt::Key_Up, QDate(2098, 12, 1)}}},
        {QDateTime(QDate(2024, 5, 17), QTime(14, 30)),
         {{false, Qt::Key_Down, QDate(2024, 6, 1)},
          {true, Qt::Key_Down, QDate(2025, 6, 1)},
          {false, Qt::Key_Home, QDate(2025, 1, 1)},
          {true, Qt::Key_End, QDate(2099, 1, 1)}}},
    };
    for (const auto &c : cases) {
        QList<QDateTime> reported;
        // The callback holds a reference to the list, so the list is declared first and outlives
        // the picker.
        MonthPicker picker(c.start, [&](const QDateTime &month) { reported.append(month); });
        showWithFocus(picker, picker.yearWheel());
        for (const Step &step : c.steps) {
            // The size before the key tells a repeated report from no report; comparing only the
            // last entry would miss a second one with the same month.
            const qsizetype before = reported.size();
            NumberWheel *wheel = step.onYears ? picker.yearWheel() : picker.monthWheel();
            QTest::keyClick(wheel, step.key);
            if (!step.reported.isValid()) {
                EXPECT_EQ(reported.size(), before) << c.start.toString().toStdString() << " " << step.key;
                continue;
            }
            ASSERT_EQ(reported.size(), before + 1) << c.start.toString().toStdString() << " " << step.key;
            EXPECT_EQ(reported.last(), QDateTime(step.reported, QTime(0, 0))) << c.start.toString().toStdString();
        }
        // The picker's own state has to agree with what it last told its listener. With no report
        // it would still stand on day one of the starting month at midnight, not on the starting
        // day.
        EXPECT_EQ(picker.month(),
                  reported.isEmpty() ? QDateTime(QDate(c.start.date().year(), c.start.date().month(), 1), QTime(0, 0))
                                     : reported.last());
    }
}

TEST(MonthPicker, YearsAndMonthsAreNamedInTheApplicationsLanguage)
{
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
    // The language is set before each picker is built, so this test does not depend on the setting
    // another test left behind.
    setLanguage(QStringLiteral("zh_CN"));
    {
        MonthPicker picker(start);
        EXPECT_EQ(picker.yearWheel()->textOf(2024), QStringLiteral("2024年"));
        // The value of this month wheel is the calendar month from 1 to 12, so 5 is May, unlike a
        // zero-based index.
        EXPECT_EQ(picker.monthWheel()->textOf(5), QStringLiteral("5月"));
        // The years run from 1900 to 2099 inclusive, which makes 200 entries.
        EXPECT_EQ(picker.yearWheel()->count(), 200);
    }
    setLanguage(QStringLiteral("en_US"));
    MonthPicker picker(start);
    EXPECT_EQ(picker.yearWheel()->textOf(2024), QStringLiteral("2024"));
    EXPECT_EQ(picker.monthWheel()->textOf(5), QStringLiteral("May"));
    EXPECT_EQ(picker.monthWheel()->textOf(12), QStringLiteral("Dec"));
    // A year before the wheel starts at its first year.
    EXPECT_EQ(MonthPicker(QDateTime(QDate(1850, 3, 1), QTime(0, 0))).month(),
              QDateTime(QDate(1900, 3, 1), QTime(0, 0)));
}

// The credit card's repayment day: monthly on a day or at the month's end,
// or a number of days after the statement.
QList<PickerData<int>> repaymentEntries()
{
    // An entry consists of its value, its text and its children; the picker reports values, while
    // its wheels count positions.
    PickerData<int> monthly {0, QStringLiteral("每月"), {}};
    for (int day = 1; day <= 28; ++day)
        monthly.children.append({day, QStringLiteral("%1日").arg(day), {}});
    // The value 32 lies outside the days 1 to 28, so it cannot be mistaken for one of them. It is
    // the 29th child, at index 28.
    monthly.children.append({32, QStringLiteral("月末"), {}});
    PickerData<int> afterStatement {1, QStringLiteral("出账日后"), {}};
    // This list is one entry longer than the monthly one, so its last index, 29, does not exist
    // there; the test below relies on that.
    for (int days = 1; days <= 30; ++days)
        afterStatement.children.append({days, QStringLiteral("%1天").arg(days), {}});
    return {monthly, afterStatement};
}

TEST(DoubleCupertinoPicker, TheRightWheelFollowsTheLeftEntrysChildren)
{
    QList<QList<int>> reported;
    DoubleCupertinoPicker<int> picker(
        {0, 15}, repaymentEntries(), [&](QList<int> values) { reported.append(values); }, QStringLiteral("还款日"));
    showWithFocus(picker, picker.leftWheel());
    EXPECT_EQ(picker.leftIndex(), 0);
    // The value 15 is the 15th child, so its index is 14.
    EXPECT_EQ(picker.rightIndex(), 14);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(picker.values(), (QList<int> {0, 15}));
    EXPECT_EQ(picker.rightWheel()->count(), 29);

    QTest::keyClick(picker.leftWheel(), Qt::Key_Down);
    // The right index stays at 14 when the list changes, and in both lists that position holds the
    // value 15.
    EXPECT_EQ(reported.last(), (QList<int> {1, 15}));
    EXPECT_EQ(picker.rightWheel()->count(), 30);
    EXPECT_EQ(picker.rightWheel()->textOf(29), QStringLiteral("30天"));
    QTest::keyClick(picker.leftWheel(), Qt::Key_Tab);
    ASSERT_TRUE(picker.rightWheel()->hasFocus());
    QTest::keyClick(picker.rightWheel(), Qt::Key_End);
    EXPECT_EQ(picker.rightIndex(), 29);
    EXPECT_EQ(reported.last(), (QList<int> {1, 30}));

    // Back to "每月", which has 29 children: the right wheel goes to the
    // last, "月末", and the pair is reported once.
    const qsizetype before = reported.size();
    QTest::keyClick(picker.leftWheel(), Qt::Key_Up);
    EXPECT_EQ(reported.size(), before + 1);
    // The right wheel keeps its position as far as the new list allows: index 29 is cut to 28,
    // whose value is 32. The number 30 is not looked up, as the monthly list has no such value.
    EXPECT_EQ(reported.last(), (QList<int> {0, 32}));
    EXPECT_EQ(picker.rightIndex(), 28);
    EXPECT_EQ(picker.rightWheel()->value(), 28);
    EXPECT_EQ(picker.rightWheel()->count(), 29);
    EXPECT_EQ(picker.rightWheel()->textOf(28), QStringLiteral("月末"));
}

TEST(DoubleCupertinoPicker, AStartingPairNotInTheListsStartsAtTheFirstEntries)
{
    // The right value is looked up among the children of the left entry that was chosen. In {7,
    // 30} the unknown 7 falls back to the monthly entry, which has no 30, so the right side falls
    // back too; in {1, 30} the same 30 is found at index 29. An empty list counts as unknown on
    // both sides.
    const struct
    {
        QList<int> start;
        int left, right;
    } cases[] = {
        {{7, 99}, 0, 0}, {{1, 99}, 1, 0}, {{7, 30}, 0, 0}, {{1, 30}, 1, 29}, {{}, 0, 0},
    };
    for (const auto &c : cases) {
        DoubleCupertinoPicker<int> picker(c.start, repaymentEntries(), {}, QStringLiteral("还款日"));
        EXPECT_EQ(picker.leftIndex(), c.left) << ::testing::PrintToString(c.start);
        EXPECT_EQ(picker.rightIndex(), c.right) << ::testing::PrintToString(c.start);
        EXPECT_EQ(picker.leftWheel()->value(), c.left) << ::testing::PrintToString(c.start);
        EXPECT_EQ(picker.rightWheel()->value(), c.right) << ::testing::PrintToString(c.start);
    }
}

// The wheel of the dialog on top, under which its OK button sits.
SingleCupertinoPicker *shownWheel(const DialogTestWindow &window)
{
    // Gives null when no dialog is on top as well as when the dialog has no such wheel, so one
    // check by the caller covers both.
    ZyDialogRoute *route = window.settledTop();
    return route ? route->findChild<SingleCupertinoPicker *>() : nullptr;
}

TEST(SingleCupertinoPicker, TheDialogCompletesWithTheLastIndexShown)
{
    const QStringList items {QStringLiteral("现金"), QStringLiteral("储蓄卡"), QStringLiteral("信用卡"),
                             QStringLiteral("网络账户")};
    DialogTestWindow window;

    // Dismissed without a turn: the starting index.
    QCoro::Task<int> untouched = showSingleCupertinoPicker(window.get(), items, QStringLiteral("账户类型"), 2);
    ASSERT_NE(shownWheel(window), nullptr);
    window.pressEscape();
    // The plain call returns an index in any case, so a dismissal cannot be told from a choice by
    // its result.
    EXPECT_EQ(awaitTask(std::move(untouched)), 2);
    window.waitUntilClear();

    // Turned past the end (it loops) and closed by its close mark.
    QCoro::Task<int> turned = showSingleCupertinoPicker(window.get(), items, QStringLiteral("账户类型"), 3);
    auto *picker = shownWheel(window);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(processEventsUntil([picker] { return picker->wheel()->hasFocus(); }));
    QTest::keyClick(picker->wheel(), Qt::Key_Down);
    QTest::keyClick(picker->wheel(), Qt::Key_Down);
    // Four texts, starting on the last: the first step wraps from 3 to 0, the second goes to 1.
    EXPECT_EQ(picker->index(), 1);
    clickCentre(picker->findChild<QWidget *>(QStringLiteral("PickerCloseButton")));
    EXPECT_EQ(awaitTask(std::move(turned)), 1);
    window.waitUntilClear();

    // Without looping the wheel stops at the last text.
    QCoro::Task<int> stopped = showSingleCupertinoPicker(window.get(), items, QStringLiteral("账户类型"), 3, false);
    picker = shownWheel(window);
    ASSERT_NE(picker, nullptr);
    // The last argument, false, turns looping off, so this step leaves the index at 3. A click on
    // the barrier then ends the dialog with that index, just as Escape and the close mark do.
    QTest::keyClick(picker->wheel(), Qt::Key_Down);
    window.clickBarrier();
    EXPECT_EQ(awaitTask(std::move(stopped)), 3);
    window.waitUntilClear();

    // The OK button under the wheel takes the entry turned to, and so does
    // Enter; the wheel dialog of an editor tells a taken entry from a
    // dismissed one.
    QCoro::Task<int> chosen = showSingleCupertinoPicker(window.get(), items, QStringLiteral("账户类型"), 0);
    picker = shownWheel(window);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(processEventsUntil([picker] { return picker->wheel()->hasFocus(); }));
    QTest::keyClick(picker->wheel(), Qt::Key_Down);
    // The button is searched for from the dialog route, because it sits under the picker and is
    // not one of its children.
    auto *ok = window.settledTop()->findChild<QWidget *>(QStringLiteral("WheelChoiceOk"));
    ASSERT_NE(ok, nullptr);
    clickCentre(ok);
    EXPECT_EQ(awaitTask(std::move(chosen)), 1);
    window.waitUntilClear();

    // Both rounds turn the wheel from 1 to 2 and get index 2 back, even after Escape. Only the
    // confirmed flag differs, so a caller that should ignore a dismissal has to check it and not
    // the index.
    for (const bool takes : {true, false}) {
        QCoro::Task<SingleCupertinoChoice> choosing = chooseOnSingleCupertinoPicker(
            window.get(), items, QStringLiteral("账户类型"), 1, false, QStringLiteral("Test"));
        picker = shownWheel(window);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(processEventsUntil([picker] { return picker->wheel()->hasFocus(); }));
        QTest::keyClick(picker->wheel(), Qt::Key_Down);
        if (takes)
            QTest::keyClick(picker->wheel(), Qt::Key_Return);
        else
            window.pressEscape();
        const SingleCupertinoChoice choice = awaitTask(std::move(choosing));
        EXPECT_EQ(choice.index, 2);
        EXPECT_EQ(choice.confirmed, takes);
        window.waitUntilClear();
    }
}

} // namespace
