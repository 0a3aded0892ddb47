// Editing a repeat rule on the repeat-cycle sheet: the tab of the rule's
// unit, the count wheel or the day chips, the tip, and what confirm and
// dismissal hand back to the opener.
#include "widgets/sheet/recycle_date_sheet.h"

#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "widgets/number_wheel.h"
#include "widgets/tip_view.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <functional>
#include <memory>

namespace {

// Builds both the stored rules and the expected answers, so the order of the values counts when
// two rules are compared.
RecycleDate cycleRule(RecycleUnit unit, QList<int> values)
{
    return RecycleDate {unit, std::move(values)};
}

// Collects in the order of the chips, not of the taps: tapping 15, 1, 32 reads back as 1, 15, 32.
// On a tab with the count wheel there are no chips and the list is empty.
QList<int> cycleChosenChips(const RecycleDateSheet &sheet)
{
    QList<int> chosen;
    for (const RecycleChip *each : sheet.chips()) {
        if (each->isChosen())
            chosen.append(each->value());
    }
    return chosen;
}

// Gives null when no chip carries the value. cycleTapChips() hands the result straight to
// clickCentre(), so a case may only name values its tab offers: 1 to 7 for weekdays, 1 to 32 for
// month days.
RecycleChip *cycleChip(const RecycleDateSheet &sheet, int value)
{
    for (RecycleChip *candidate : sheet.chips()) {
        if (candidate->value() == value)
            return candidate;
    }
    return nullptr;
}

// Returns an action for the case table. The values are captured by copy because the action runs
// long after this call has returned, and each chip is looked up just before its click, so no
// pointer is held from one tap to the next.
std::function<void(RecycleDateSheet &)> cycleTapChips(QList<int> values)
{
    return [values](RecycleDateSheet &sheet) {
        for (const int value : values)
            clickCentre(cycleChip(sheet, value));
    };
}

// Tabs are given by index, in the order day, week, month, quarter, year from 0 to 4. The button is
// fetched anew for each click.
std::function<void(RecycleDateSheet &)> cycleTapTabs(QList<int> tabs)
{
    return [tabs](RecycleDateSheet &sheet) {
        for (const int tab : tabs)
            clickCentre(sheet.tabButton(tab));
    };
}

// The keys go directly to the wheel, whatever has the focus. Only the day, quarter and year tabs
// have a wheel, so the action fits only cases that are on one of them.
std::function<void(RecycleDateSheet &)> cyclePressOnWheel(QList<Qt::Key> keys)
{
    return [keys](RecycleDateSheet &sheet) {
        for (const Qt::Key key : keys)
            QTest::keyClick(sheet.numberWheel(), key);
    };
}

// The tip of a chip tab on which no day is chosen.
const QString kCyclePickDates = QStringLiteral("请选择日期（可多选）");
// Follows the monthly tip after a line break; the weekly tips in the table go without it.
const QString kCycleLastDayLine = QStringLiteral("\n若当月没有29/30/31日时，则在该月最后一天记录");

// Each case opens the sheet on a stored rule, acts on it, compares the tab, editor and tip with
// the table, and then leaves through confirm or Escape. The cases cover stored values that need
// correcting as well as edits by hand.
TEST(RecycleDateSheet, EditsACopyOfTheRuleAndAnswersWhatItShows)
{
    // The cases are filled in by position, so a field added or moved here has to be added or moved
    // in every entry below.
    const struct
    {
        const char *what;
        RecycleDate stored;
        // May be empty, for cases that look at the stored rule just as the sheet opens it.
        std::function<void(RecycleDateSheet &)> act;
        int tab;
        // The word beside the count wheel; empty on the chip tabs.
        QString unitWord;
        // Read only when unitWord is set; the chip cases put 0 in both. The minimum is not listed
        // because it is 1 for every unit.
        int wheelValue, wheelMaximum;
        // The chosen values in chip order. Wheel cases leave it empty, and the loop then checks
        // that the sheet has no chips at all.
        QList<int> chips;
        // Empty: not looked at.
        QString tip;
        // None: confirm is refused with the toast.
        std::optional<QList<int>> answer;
        // Leaves by Escape in place of confirm. A dismissed case also has no answer, so this flag
        // is what separates it from a refused confirm: the loop looks for the toast only when it
        // is false.
        bool dismissed;
    } cases[] = {
        {"yearly every 2",
         cycleRule(RecycleUnit::year, {2}),
         {},
         4,
         QStringLiteral("年"),
         2,
         10,
         {},
         QStringLiteral("自开始日期起，每2年记录一笔账单（例：开始日期为2023-02-02，下笔账单生成时间为2025-02-02）"),
         QList<int> {2},
         false},
        {"weekly to monthly and back chooses nothing",
         cycleRule(RecycleUnit::week, {1, 5}),
         cycleTapTabs({2, 1}),
         1,
         {},
         0,
         0,
         {},
         kCyclePickDates,
         std::nullopt,
         false},
        {"the current tab starts afresh too",
         cycleRule(RecycleUnit::month, {3}),
         cycleTapTabs({2}),
         2,
         {},
         0,
         0,
         {},
         kCyclePickDates,
         std::nullopt,
         false},
        {"chips 15, 1, month end",
         cycleRule(RecycleUnit::month, {}),
         cycleTapChips({15, 1, 32}),
         2,
         {},
         0,
         0,
         {1, 15, 32},
         QStringLiteral("每月1日,15日,最后一天都会记录一笔账单；") + kCycleLastDayLine,
         QList<int> {1, 15, 32},
         false},
        {"weekdays toggled, then dismissed",
         cycleRule(RecycleUnit::week, {1, 3}),
         cycleTapChips({1, 7}),
         1,
         {},
         0,
         0,
         {3, 7},
         QStringLiteral("每周三,日都会记录一笔账单；"),
         std::nullopt,
         true},
        {"every quarter",
         cycleRule(RecycleUnit::quarter, {1}),
         {},
         3,
         QStringLiteral("季度"),
         1,
         10,
         {},
         QStringLiteral("自开始日期起，每季度记录一笔账单（例：开始日期为2023-02-02，下笔账单生成时间为2023-05-02）"),
         QList<int> {1},
         false},
        {"every 2 quarters",
         cycleRule(RecycleUnit::quarter, {2}),
         {},
         3,
         QStringLiteral("季度"),
         2,
         10,
         {},
         QStringLiteral("自开始日期起，每2季度记录一笔账单（例：开始日期为2023-02-02，下笔账单生成时间为2023-08-02）"),
         QList<int> {2},
         false},
        {"days stop at 365",
         cycleRule(RecycleUnit::day, {360}),
         cyclePressOnWheel({Qt::Key_End, Qt::Key_Down}),
         0,
         QStringLiteral("天"),
         365,
         365,
         {},
         QStringLiteral("自开始日期起，每365天记录一笔账单"),
         QList<int> {365},
         false},
        {"quarters stop at 10",
         cycleRule(RecycleUnit::quarter, {9}),
         cyclePressOnWheel({Qt::Key_Down, Qt::Key_Down}),
         3,
         QStringLiteral("季度"),
         10,
         10,
         {},
         {},
         QList<int> {10},
         false},
        {"years stop at 1",
         cycleRule(RecycleUnit::year, {2}),
         cyclePressOnWheel({Qt::Key_Up, Qt::Key_Up}),
         4,
         QStringLiteral("年"),
         1,
         10,
         {},
         {},
         QList<int> {1},
         false},
        {"200 days, then quarterly starts at 1",
         cycleRule(RecycleUnit::day, {7}),
         [](RecycleDateSheet &sheet) {
             // Sets a count that the quarter wheel, which ends at 10, could not hold. The tip is
             // read before the tab changes, to see that it follows the wheel.
             sheet.numberWheel()->setValue(200);
             EXPECT_EQ(sheet.tip(), QStringLiteral("自开始日期起，每200天记录一笔账单"));
             // The quarter wheel starts at 1; the 200 is neither carried over nor cut to 10.
             clickCentre(sheet.tabButton(3));
         },
         3,
         QStringLiteral("季度"),
         1,
         10,
         {},
         {},
         QList<int> {1},
         false},
        // Stored rules that the sheet could not show as they are.
        {"a day rule without values",
         cycleRule(RecycleUnit::day, {}),
         {},
         0,
         QStringLiteral("天"),
         1,
         365,
         {},
         QStringLiteral("自开始日期起，每1天记录一笔账单"),
         QList<int> {1},
         false},
        {"a day rule of 0",
         cycleRule(RecycleUnit::day, {0, 4}),
         {},
         0,
         QStringLiteral("天"),
         1,
         365,
         {},
         {},
         QList<int> {1},
         false},
        {"a quarterly rule of 40",
         cycleRule(RecycleUnit::quarter, {40}),
         {},
         3,
         QStringLiteral("季度"),
         10,
         10,
         {},
         {},
         QList<int> {10},
         false},
        {"weekdays outside 1 to 7 and repeats",
         cycleRule(RecycleUnit::week, {0, 3, 9, 3}),
         {},
         1,
         {},
         0,
         0,
         {3},
         QStringLiteral("每周三都会记录一笔账单；"),
         QList<int> {3},
         false},
        {"month days outside 1 to 32",
         cycleRule(RecycleUnit::month, {32, 40, 1}),
         {},
         2,
         {},
         0,
         0,
         {1, 32},
         {},
         QList<int> {1, 32},
         false},
    };

    // One window and one recorder serve all the cases, so each case has to leave the window clear
    // and start with an empty list of messages.
    DialogTestWindow window;
    RecordingToasts toasts;
    setToastPresenter(&toasts);
    // A failed assertion leaves the loop early: the presenter must not
    // outlive the recorder.
    const std::unique_ptr<RecordingToasts, void (*)(RecordingToasts *)> uninstall(
        &toasts, [](RecordingToasts *) { setToastPresenter(nullptr); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QCoro::Task<std::optional<RecycleDate>> shown = RecycleDateSheet::show(window.get(), c.stored);
        auto *sheet = window.settledView<RecycleDateSheet>();
        ASSERT_NE(sheet, nullptr);
        // Calling an empty std::function throws, so cases without an action are passed over.
        if (c.act)
            c.act(*sheet);

        EXPECT_EQ(sheet->tabIndex(), c.tab);
        // Goes through all the tabs, so a second tab still marked as current fails too.
        for (int tab = 0; tab < RecycleDateSheet::kTabCount; ++tab)
            EXPECT_EQ(sheet->tabButton(tab)->isCurrent(), tab == c.tab) << tab;
        // The unit word tells the two kinds of editor apart: with one the sheet must have a wheel
        // and no chips, without one it must have chips and no wheel.
        if (c.unitWord.isEmpty()) {
            EXPECT_EQ(sheet->numberWheel(), nullptr);
            // Stored values that have no chip are dropped and repeats count once: {0, 3, 9, 3} on
            // the weekly tab shows only 3, and {32, 40, 1} on the monthly tab shows 1 and 32.
            EXPECT_EQ(cycleChosenChips(*sheet), c.chips);
        } else {
            ASSERT_NE(sheet->numberWheel(), nullptr);
            EXPECT_TRUE(sheet->chips().isEmpty());
            // Only the first stored value counts, and it is brought into the wheel's range: day
            // {0, 4} shows 1, quarter {40} shows 10, and a day rule without values shows 1.
            EXPECT_EQ(sheet->numberWheel()->value(), c.wheelValue);
            EXPECT_EQ(sheet->numberWheel()->minimum(), 1);
            EXPECT_EQ(sheet->numberWheel()->maximum(), c.wheelMaximum);
            EXPECT_EQ(sheet->unitLabel()->text(), c.unitWord);
        }
        if (!c.tip.isEmpty()) {
            ASSERT_NE(sheet->tipView(), nullptr);
            EXPECT_EQ(sheet->tipView()->text(), c.tip);
            EXPECT_EQ(sheet->tipView()->closeControl(), nullptr) << "the tip cannot be closed";
        }

        // The recorder still holds the toasts of earlier cases. Cleared here, just before leaving,
        // the list compared below can contain only what this confirm showed.
        toasts.messages.clear();
        std::optional<RecycleDate> answer;
        if (c.dismissed) {
            window.pressEscape();
            answer = awaitTask(std::move(shown));
        } else {
            clickCentre(sheet->confirmButton());
            if (!c.answer) {
                EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请选择至少一个日期")});
                EXPECT_TRUE(isInZyDialog(sheet)) << "a refused confirm leaves the sheet open";
                // A refused confirm leaves the task unfinished, so Escape has to end it before it
                // is awaited below.
                window.pressEscape();
            }
            answer = awaitTask(std::move(shown));
        }
        // The unit is taken from the tab shown at the end, not from the stored rule: the case that
        // starts as every 7 days and ends on tab 3 must answer quarter {1}.
        if (c.answer)
            EXPECT_EQ(answer, std::optional<RecycleDate>(cycleRule(RecycleDateSheet::unitOf(c.tab), *c.answer)));
        else
            EXPECT_EQ(answer, std::nullopt);
        window.waitUntilClear();
    }
}

TEST(RecycleDateSheet, TheKeyboardReachesEveryTabChipWheelAndConfirm)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<RecycleDate>> shown
        = RecycleDateSheet::show(window.get(), cycleRule(RecycleUnit::week, {}));
    auto *sheet = window.settledView<RecycleDateSheet>();
    ASSERT_NE(sheet, nullptr);
    // Sends each key to whatever has the focus, so a control that does not take the focus properly
    // breaks the sequence. The focus is asked for again on every press, since Tab moves it.
    const auto press = [](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    };
    // Starts with the focus on the first tab button, so the list passed in begins with the control
    // after it. A full walk ends on the last entry, the confirm button, and the steps after a walk
    // count on that.
    const auto expectTabWalk = [&](const QList<QWidget *> &order) {
        sheet->tabButton(0)->setFocus(Qt::TabFocusReason);
        for (QWidget *next : order) {
            press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }
    };
    // Built again for every walk, because the editor changes with the tab. Weekly gives 4 tabs, 7
    // chips and confirm, 12 stops; monthly gives 37 with its 32 chips; daily gives 6 with the
    // wheel.
    const auto walkOf = [&] {
        QList<QWidget *> order;
        for (int tab = 1; tab < RecycleDateSheet::kTabCount; ++tab)
            order.append(sheet->tabButton(tab));
        if (sheet->numberWheel())
            order.append(sheet->numberWheel());
        for (RecycleChip *each : sheet->chips())
            order.append(each);
        order.append(sheet->confirmButton());
        return order;
    };

    // Weekly: the tabs, the seven weekdays, confirm; Space toggles a chip.
    expectTabWalk(walkOf());
    // From the confirm button, one step back is the last weekday chip.
    press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), cycleChip(*sheet, 7));
    press(Qt::Key_Space);
    // Moves on to chip 6 and ticks it after 7, yet the rule lists {6, 7}: the values are kept in
    // ascending order, not in the order of ticking.
    press(Qt::Key_Backtab);
    press(Qt::Key_Space);
    EXPECT_EQ(sheet->rule().values, (QList<int> {6, 7}));
    // The focus is still on chip 6, so the same key takes its tick away again.
    press(Qt::Key_Space);
    EXPECT_EQ(sheet->rule().values, (QList<int> {7}));

    // Enter on a tab picks it; the new editor's controls join the walk.
    sheet->tabButton(2)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(sheet->tabIndex(), 2);
    // The days 1 to 31 and the month end, whose value is 32.
    ASSERT_EQ(sheet->chips().size(), 32);
    expectTabWalk(walkOf());

    sheet->tabButton(0)->setFocus(Qt::TabFocusReason);
    // Key_Enter is the keypad's key, where the step before used Key_Return; both must pick a tab.
    press(Qt::Key_Enter);
    ASSERT_NE(sheet->numberWheel(), nullptr);
    expectTabWalk(walkOf());
    press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), sheet->numberWheel());
    // The wheel starts at 1 after the change of tab, and PageDown moves it by five, to 6.
    press(Qt::Key_PageDown);
    EXPECT_EQ(sheet->tip(), QStringLiteral("自开始日期起，每6天记录一笔账单"));
    // Enter on the wheel confirms.
    press(Qt::Key_Return);
    // The sheet was opened on a weekly rule, but the answer has the unit of the tab that was
    // picked and the count from the wheel.
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<RecycleDate>(cycleRule(RecycleUnit::day, {6})));
}

// Pins the labels and sizes of the tabs, both kinds of chips, the wheel and the confirm button.
// The weekly rule shows the weekday chips first; the clicks then bring up the month chips and the
// wheel.
TEST(RecycleDateSheet, ChipsAndTabsHaveTheirLook)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<RecycleDate>> shown
        = RecycleDateSheet::show(window.get(), cycleRule(RecycleUnit::week, {2}));
    auto *sheet = window.settledView<RecycleDateSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_LE(sheet->width(), 400);
    QStringList labels;
    for (const RecycleChip *each : sheet->chips()) {
        labels << each->label();
        EXPECT_EQ(each->height(), 30);
    }
    EXPECT_EQ(labels, QStringList({"周一", "周二", "周三", "周四", "周五", "周六", "周日"}));
    QStringList tabLabels;
    for (int tab = 0; tab < RecycleDateSheet::kTabCount; ++tab) {
        tabLabels << sheet->tabButton(tab)->label();
        EXPECT_EQ(sheet->tabButton(tab)->size(), QSize(RecycleDateSheet::kTabWidth, RecycleDateSheet::kTabHeight));
    }
    EXPECT_EQ(tabLabels, QStringList({"每N天", "每周", "每月", "每季度", "每年"}));
    EXPECT_EQ(sheet->confirmButton()->height(), 40);
    // Measured against the sheet's own width, as that is only bounded above: on a sheet 400 wide
    // the button is 376.
    EXPECT_EQ(sheet->confirmButton()->width(), sheet->width() - 24);

    clickCentre(sheet->tabButton(2));
    QStringList monthLabels;
    // The chips are asked for again after the click, since the monthly tab has its own set.
    for (const RecycleChip *each : sheet->chips())
        monthLabels << each->label();
    EXPECT_EQ(monthLabels.size(), 32);
    EXPECT_EQ(monthLabels.first(), QStringLiteral("1"));
    // Positions count from 0, so 30 is the 31st day, and the month end follows it as the last
    // chip.
    EXPECT_EQ(monthLabels.at(30), QStringLiteral("31"));
    EXPECT_EQ(monthLabels.last(), QStringLiteral("月末"));
    clickCentre(sheet->tabButton(0));
    EXPECT_EQ(sheet->numberWheel()->size(), QSize(50, 120));
    // Ends the pending task while the window still exists; a dismissal answers with no rule.
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
}

} // namespace
