/*
 * Checks the text parser and formatter first without any view, then the date-and-time panel in a
 * plain window, then the same panel inside the pop-up. Both fixtures open the panel with a
 * callback that appends to `confirmed` and install a toast recorder, so a test can tell a
 * confirmed moment from a refused one. Most panel tests follow one path: typing, a list row, a
 * calendar day or the now link changes the text, and the confirm button or Enter parses that text.
 * Local times depend on the zone and the clock, so a test that fixes either does so before it
 * opens the panel.
 */
#include "widgets/calendar_date_picker/date_picker_fluent_dialog.h"

#include "common/clock.h"
#include "common/translation_service.h"
#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"
#include "support/local_times.h"
#include "support/recording_toasts.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"
#include "widgets/calendar_date_picker/date_time_ymd_hm_formatter.h"
#include "widgets/calendar_date_picker/zy_calendar_view.h"
#include "widgets/popup_widget.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Scroll offsets below are given as a row number times this height, so row 14 has its top at 14 ×
// 32 = 448.
constexpr int kFluentRow = DateTimeColumnList::kRowHeight;

// Goes through translate() so that the expected toast comes from a lookup of the message, not from
// a fixed string.
QString fluentInvalidFormatToast()
{
    return translate(QStringLiteral("请输入正确的时间格式"));
}

// Builds a local time with milliseconds zero. The zone in force matters, so a ScopedTimeZone has
// to exist before this is called.
QDateTime fluentMoment(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Where a list comes to rest for a chosen row: its top, as far as it goes.
int fluentRestingOffset(const DateTimeColumnList *list, int value)
{
    // With rows of 32 in a list 290 high, hour 23 would want 23 × 32 = 736, but the bar ends at 24
    // × 32 − 290 = 478, so 478 is the answer. Hour 14 wants 448 and gets it.
    return std::min(value * kFluentRow, list->verticalScrollBar()->maximum());
}

// ---------------------------------------------------------------------------
// The text form and its parser, without any view.

struct FluentParseCase
{
    // Read as UTF-8; it also labels the case in a failure message.
    const char *text;
    // Empty when the parser has to refuse the text.
    std::optional<QDateTime> expected;
};

// Blanks around the text are forgiven, while a doubled blank in the middle, a missing leading zero
// or added seconds are not.
TEST(DateTimeYmdHmFormatter, ParsesOnlyWholeValidMomentsWithSecondsZero)
{
    const FluentParseCase cases[] = {
        {"2024-05-07 12:30", fluentMoment(2024, 5, 7, 12, 30)},
        {"2024-02-29 10:00", fluentMoment(2024, 2, 29, 10, 0)},
        {"  2024-05-07 00:00 \t", fluentMoment(2024, 5, 7, 0, 0)},
        {"2024-12-31 23:59", fluentMoment(2024, 12, 31, 23, 59)},
        // Days the month lacks, and numbers out of their range.
        {"2024-02-30 10:00", std::nullopt},
        {"2023-02-29 10:00", std::nullopt},
        {"2024-05-00 10:00", std::nullopt},
        {"2024-13-01 10:00", std::nullopt},
        {"2024-00-01 10:00", std::nullopt},
        {"2024-05-07 24:00", std::nullopt},
        {"2024-05-07 10:60", std::nullopt},
        // There is no year 0.
        {"0000-01-01 10:00", std::nullopt},
        // Anything but the exact form.
        {"2024-5-7 10:00", std::nullopt},
        {"2024-05-07 1:00", std::nullopt},
        {"2024-05-07T10:00", std::nullopt},
        {"2024-05-07  10:00", std::nullopt},
        {"2024-05-07 10:00:00", std::nullopt},
        {"2024-05-07", std::nullopt},
        {"2024-57", std::nullopt},
        {"", std::nullopt},
    };
    for (const FluentParseCase &test : cases) {
        SCOPED_TRACE(test.text);
        const std::optional<QDateTime> parsed = DateTimeYmdHmFormatter::parseDateTimeText(QString::fromUtf8(test.text));
        // Fatal on purpose: past this line both optionals are filled or both are empty, so the
        // `*test.expected` below can be read.
        ASSERT_EQ(parsed.has_value(), test.expected.has_value());
        if (!parsed)
            continue;
        EXPECT_EQ(*parsed, *test.expected);
        // QDateTime equality compares moments, so a UTC value for the same instant would pass the
        // line above. The time spec needs its own check.
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
        EXPECT_EQ(parsed->time().second(), 0);
        EXPECT_EQ(parsed->time().msec(), 0);
    }
    // Digits of other scripts are not ASCII digits.
    EXPECT_FALSE(DateTimeYmdHmFormatter::parseDateTimeText(QStringLiteral("２０２４-05-07 10:00")));
}

// Checks both edges of the gap: 01:59 is the last minute before it, 02:00 the first one missing
// and 03:00 the first one back.
TEST(DateTimeYmdHmFormatter, RefusesATimeTheClocksSkipInSpring)
{
    // Has to come before any parsing or fluentMoment() call, since both work in local time. In a
    // zone without this gap 02:30 would be an ordinary time.
    const ScopedTimeZone berlin("Europe/Berlin");
    // On 31 March 2024 Berlin's clocks go from 02:00 straight to 03:00.
    EXPECT_FALSE(DateTimeYmdHmFormatter::parseDateTimeText(QStringLiteral("2024-03-31 02:30")));
    EXPECT_FALSE(DateTimeYmdHmFormatter::parseDateTimeText(QStringLiteral("2024-03-31 02:00")));
    EXPECT_EQ(DateTimeYmdHmFormatter::parseDateTimeText(QStringLiteral("2024-03-31 03:00")),
              fluentMoment(2024, 3, 31, 3, 0));
    EXPECT_EQ(DateTimeYmdHmFormatter::parseDateTimeText(QStringLiteral("2024-03-31 01:59")),
              fluentMoment(2024, 3, 31, 1, 59));
    // In autumn 02:30 comes twice; it exists and is taken.
    const std::optional<QDateTime> autumn
        = DateTimeYmdHmFormatter::parseDateTimeText(QStringLiteral("2024-10-27 02:30"));
    ASSERT_TRUE(autumn);
    // Compares the time of day alone: two different moments carry this text, and the test leaves
    // open which of them the parser picks.
    EXPECT_EQ(autumn->time(), QTime(2, 30));
}

// Seconds are cut off, not rounded: 09:05:59 is written as 09:05. The year gets no leading zero,
// so 999 stays three digits long.
TEST(DateTimeYmdHmFormatter, WritesTheYearPlainAndTheRestInTwoDigits)
{
    EXPECT_EQ(DateTimeYmdHmFormatter::formatDateTime(fluentMoment(2024, 5, 7, 9, 5, 59)),
              QStringLiteral("2024-05-07 09:05"));
    EXPECT_EQ(DateTimeYmdHmFormatter::formatDateTime(fluentMoment(999, 1, 2, 3, 4)), QStringLiteral("999-01-02 03:04"));
    // This overload takes the day, hour and minute apart, so the caller needs no QDateTime to get
    // a text.
    EXPECT_EQ(DateTimeYmdHmFormatter::formatDateTime(QDate(2024, 12, 31), 23, 59), QStringLiteral("2024-12-31 23:59"));
}

// ---------------------------------------------------------------------------
// The panel on its own, in a shown and active window.

class DatePickerFluentDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { setToastPresenter(&toasts); }
    void TearDown() override
    {
        // The panel is a child of the window and goes with it. This happens while the toast
        // recorder is still installed and `confirmed`, which the panel's callback writes to, still
        // exists.
        window.reset();
        // The presenter points at a member of this fixture, so it is cleared before that member is
        // destroyed.
        setToastPresenter(nullptr);
    }

    // Opens the panel and waits until the lists have come to rest.
    DatePickerFluentDialog *open(std::optional<QDateTime> initialDate)
    {
        // A second call destroys the previous window together with its panel, so pointers from an
        // earlier open() are dead afterwards.
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Each confirmation is appended, so the size of `confirmed` counts the presses that went
        // through and the order shows which came first.
        dialog = new DatePickerFluentDialog(initialDate, [this](const QDateTime &value) { confirmed.append(value); });
        layout->addWidget(dialog);
        window->resize(DatePickerFluentDialog::kPanelWidth, 420);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. Without an active window the focus checks would mean little.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Pending events are handled first, so that scrolling started by showing the window is
        // already under way when the wait below looks at it.
        drainEvents();
        waitUntilAtRest();
        return dialog;
    }

    // A list that is still gliding would move its rows between the moment a rectangle is read and
    // the click on it.
    void waitUntilAtRest() const
    {
        EXPECT_TRUE(processEventsUntil(
            [this] { return !dialog->hourList()->isScrolling() && !dialog->minuteList()->isScrolling(); }));
    }

    // Null if the field's inner editor is not a QLineEdit.
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(dialog->field()->editor()); }

    // A click on the row of `value`, scrolled into view first.
    static void clickRow(DateTimeColumnList *list, int value)
    {
        // Row rectangles are in viewport coordinates, so the two can be compared directly and the
        // row's centre can serve as the click position.
        const QRect viewport = list->viewport()->rect();
        if (!viewport.contains(list->rowRect(value)))
            list->verticalScrollBar()->setValue(value * kFluentRow);
        // A failure here leaves only this helper without clicking; the calling test carries on.
        // Rows near the end can't reach the top, as the bar stops at its maximum, but they still
        // end up inside the view.
        ASSERT_TRUE(viewport.contains(list->rowRect(value)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(value).center());
    }

    ClickSoundRecorder sounds;
    RecordingToasts toasts;
    // Owns the panel through the widget tree; `dialog` is only a borrowed pointer, valid until the
    // window is reset or replaced.
    std::unique_ptr<QWidget> window;
    DatePickerFluentDialog *dialog = nullptr;
    // Confirmed moments, oldest first.
    QList<QDateTime> confirmed;
};

TEST_F(DatePickerFluentDialogTest, LaysOutTheFieldOverThePanelWithinThePopupsRoom)
{
    open(fluentMoment(2024, 5, 7, 21, 30));
    ZyTextField *field = dialog->field();
    EXPECT_EQ(field->size(), QSize(DatePickerFluentDialog::kFieldWidth, DatePickerFluentDialog::kFieldHeight));
    // The field sits at the right edge, 8 above the 450-wide panel.
    const QRect fieldRect(field->mapTo(dialog, QPoint()), field->size());
    // Found by object name, so renaming the object in the panel breaks this test.
    auto *panel = dialog->findChild<QWidget *>(QStringLiteral("DateTimePanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), DatePickerFluentDialog::kPanelWidth);
    // fieldRect is in the dialog's coordinates and geometry() in those of the panel's parent, so
    // this comparison relies on the panel being a direct child of the dialog.
    EXPECT_EQ(fieldRect.right(), panel->geometry().right());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A field at 0 with
    // height 40 has its bottom at 39, and a panel starting at 48 gives 48 − 39 − 1 = 8.
    EXPECT_EQ(panel->geometry().top() - fieldRect.bottom() - 1, 8);

    // Calendar, line and time column share the panel's width; the lists are
    // 290 high with their hh:mm label of 40 above them.
    ZyCalendarView *calendar = dialog->calendar();
    EXPECT_LE(calendar->width(), DatePickerFluentDialog::kCalendarMaxWidth);
    EXPECT_GE(calendar->height(), DatePickerFluentDialog::kCalendarMinHeight);
    DateTimeColumnList *hours = dialog->hourList();
    DateTimeColumnList *minutes = dialog->minuteList();
    EXPECT_EQ(hours->height(), DatePickerFluentDialog::kListHeight);
    EXPECT_EQ(minutes->height(), DatePickerFluentDialog::kListHeight);
    EXPECT_EQ(hours->width(), minutes->width());
    // Maps the point just past the last column, so it equals the panel's width when the minutes
    // end flush with the right edge.
    const int listsRight = minutes->mapTo(panel, QPoint(minutes->width(), 0)).x();
    EXPECT_EQ(listsRight, panel->width());
    // The right side is the calendar's last column, so the hours have to start beyond it and the
    // two can't overlap.
    EXPECT_GT(hours->mapTo(panel, QPoint()).x(), calendar->mapTo(panel, QPoint()).x() + calendar->width() - 1);
    auto *label = dialog->findChild<QWidget *>(QStringLiteral("TimeLabel"));
    ASSERT_TRUE(label);
    // The distance from top to top equals the label's height, which leaves no gap between the
    // label and the list.
    EXPECT_EQ(hours->mapTo(dialog, QPoint()).y() - label->mapTo(dialog, QPoint()).y(),
              DatePickerFluentDialog::kTimeLabelHeight);
    EXPECT_EQ(hours->count(), 24);
    EXPECT_EQ(minutes->count(), 60);

    // Everything fits the 450 by 420 pop-up with its pointed tab.
    EXPECT_LE(dialog->sizeHint().width(), 450);
    // The pop-up gives up part of its 420 to the pointed tab, so the panel has to fit in what
    // remains.
    EXPECT_LE(dialog->sizeHint().height(), 420 - int(PopupWidget::kTabRoom));
    // One painted view per list, not a widget per row.
    EXPECT_TRUE(hours->viewport()->findChildren<QWidget *>().isEmpty());
}

TEST_F(DatePickerFluentDialogTest, OpensOnTheCurrentMomentWithTheFieldFocusedAndTheListsScrolled)
{
    // Set before opening, because with no initial date the panel starts from the current time.
    const ScopedFixedClock clock(fluentMoment(2024, 8, 15, 14, 45, 10));
    open(std::nullopt);
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-08-15 14:45"));
    // The value keeps the 10 seconds that the text leaves out.
    EXPECT_EQ(dialog->dateTime(), fluentMoment(2024, 8, 15, 14, 45, 10));
    EXPECT_EQ(dialog->hour(), 14);
    EXPECT_EQ(dialog->minute(), 45);
    EXPECT_EQ(dialog->hourList()->chosen(), 14);
    EXPECT_EQ(dialog->minuteList()->chosen(), 45);

    // The field holds the keyboard with its text selected, ready to be typed over.
    EXPECT_TRUE(dialog->field()->isFocused());
    // Checks the real keyboard focus, not just what the field reports about itself.
    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(editor()->selectedText(), dialog->text());

    ZyCalendarView *calendar = dialog->calendar();
    EXPECT_EQ(calendar->displayMode(), CalendarViewDisplayMode::month);
    EXPECT_EQ(calendar->anchorMonth().date(), QDate(2024, 8, 1));
    ASSERT_TRUE(calendar->selectedStart());
    EXPECT_EQ(calendar->selectedStart()->date(), QDate(2024, 8, 15));
    EXPECT_EQ(calendar->config().selectionMode, CalendarViewSelectionMode::single);
    EXPECT_TRUE(calendar->config().highlightToday);
    EXPECT_TRUE(calendar->config().hideClear);

    // The chosen rows come to the top: 14 × 32 and 45 × 32.
    EXPECT_EQ(dialog->hourList()->scrollOffset(), 14 * kFluentRow);
    // Both offsets are plain multiples because neither list hits its end: 448 is below 478 for the
    // hours, and 1440 is below 60 × 32 − 290 = 1630 for the minutes. Hour 15 would want 480 and be
    // held back.
    EXPECT_EQ(dialog->minuteList()->scrollOffset(), 45 * kFluentRow);
}

TEST_F(DatePickerFluentDialogTest, ALateHourScrollsAsFarAsTheListGoes)
{
    open(fluentMoment(2024, 5, 7, 23, 59));
    DateTimeColumnList *hours = dialog->hourList();
    EXPECT_EQ(hours->scrollOffset(), hours->verticalScrollBar()->maximum());
    // 24 × 32 − 290 = 478. From there the view covers 478 to 767, and hour 23 lies at 736 to 767.
    EXPECT_EQ(hours->verticalScrollBar()->maximum(), 24 * kFluentRow - DatePickerFluentDialog::kListHeight);
    // Minute 59 would want 59 × 32 = 1888 and stops at 1630.
    EXPECT_EQ(dialog->minuteList()->scrollOffset(), fluentRestingOffset(dialog->minuteList(), 59));
    // The last rows lie fully inside the list.
    EXPECT_TRUE(hours->viewport()->rect().contains(hours->rowRect(23)));
}

struct FluentTypingStep
{
    // The key or character sent in this step.
    const char *typed; // "\b": Backspace
    // The whole text expected after the step, in the field and in the dialog alike.
    const char *shown;
};

// The steps build on each other, so their order matters. A separator appears together with the
// digit after it: "2024" has no dash yet, and the next 0 makes it "2024-0".
TEST_F(DatePickerFluentDialogTest, TypedDigitsAreFormattedAsTheyComeAndTheCaretStaysAtTheEnd)
{
    // Opening selects the whole text, so the first typed digit replaces the old date instead of
    // being added to it.
    open(fluentMoment(2024, 1, 1, 8, 0));
    const FluentTypingStep steps[] = {
        {"2", "2"},
        {"0", "20"},
        {"2", "202"},
        {"4", "2024"},
        {"0", "2024-0"},
        {"5", "2024-05"},
        {"0", "2024-05-0"},
        {"7", "2024-05-07"},
        {"1", "2024-05-07 1"},
        {"2", "2024-05-07 12"},
        {"3", "2024-05-07 12:3"},
        {"0", "2024-05-07 12:30"},
        // A thirteenth digit is dropped, and so is anything but a digit.
        {"9", "2024-05-07 12:30"},
        {"x", "2024-05-07 12:30"},
        // Deleting steps back over the separators.
        {"\b", "2024-05-07 12:3"},
        {"\b", "2024-05-07 12"},
        {"\b", "2024-05-07 1"},
        {"\b", "2024-05-07"},
        {"a", "2024-05-07"},
        {"-", "2024-05-07"},
        {"1", "2024-05-07 1"},
    };
    QLineEdit *line = editor();
    for (const FluentTypingStep &step : steps) {
        SCOPED_TRACE(step.typed);
        if (QString::fromUtf8(step.typed) == QStringLiteral("\b"))
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, QString::fromUtf8(step.typed));
        EXPECT_EQ(dialog->text(), QString::fromUtf8(step.shown));
        EXPECT_EQ(line->text(), QString::fromUtf8(step.shown));
        // The text is rewritten while it is being typed; a caret left at its old place would put
        // the next digit before a newly added separator.
        EXPECT_EQ(line->cursorPosition(), line->text().size());
        EXPECT_FALSE(line->hasSelectedText());
    }
    // Typing alone changes neither the lists nor the value.
    EXPECT_EQ(dialog->hour(), 8);
    // The typed text is taken over on confirming, so until then the value is still the one the
    // panel was opened with.
    EXPECT_EQ(dialog->dateTime(), fluentMoment(2024, 1, 1, 8, 0));
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(DatePickerFluentDialogTest, APastedDateKeepsOnlyItsDigitsAndThenDoesNotConfirm)
{
    open(fluentMoment(2024, 1, 1, 8, 0));
    QApplication::clipboard()->setText(QStringLiteral("2024/5/7"));
    QLineEdit *line = editor();
    // The whole text is selected on opening; the paste replaces it.
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    // The digits of 2024/5/7 are 202457. They are grouped from the left, so the month position
    // gets 57 and no day is left.
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-57"));
    EXPECT_EQ(line->cursorPosition(), 7);

    clickCentre(dialog->confirmButton());
    // Comparing the whole list also proves that one press gives one toast.
    EXPECT_EQ(toasts.messages, QStringList {fluentInvalidFormatToast()});
    EXPECT_TRUE(confirmed.isEmpty());
    // The refused text stays for correcting; the value is untouched.
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-57"));
    EXPECT_EQ(dialog->dateTime(), fluentMoment(2024, 1, 1, 8, 0));
}

TEST_F(DatePickerFluentDialogTest, AChosenHourKeepsTheDayAndMinuteAndConfirmsWithSecondsZero)
{
    open(fluentMoment(2024, 5, 7, 21, 30, 45));
    // The hours rest at 478 when opened on 21, and row 9 starts at 9 × 32 = 288, so clickRow()
    // scrolls back before it clicks.
    clickRow(dialog->hourList(), 9);
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-07 09:30"));
    EXPECT_EQ(dialog->hour(), 9);
    EXPECT_EQ(dialog->hourList()->chosen(), 9);
    // The seconds of the value stay until it is confirmed.
    EXPECT_EQ(dialog->dateTime(), fluentMoment(2024, 5, 7, 9, 30, 45));
    // The calendar was handed the new value and keeps its day selected.
    ASSERT_TRUE(dialog->calendar()->config().initialStart);
    // The 45 seconds travel along, which shows the calendar receives the value itself and not one
    // read back from the text.
    EXPECT_EQ(*dialog->calendar()->config().initialStart, fluentMoment(2024, 5, 7, 9, 30, 45));
    ASSERT_TRUE(dialog->calendar()->selectedStart());
    EXPECT_EQ(dialog->calendar()->selectedStart()->date(), QDate(2024, 5, 7));

    clickCentre(dialog->confirmButton());
    // Fatal, because first() must not be called on an empty list.
    ASSERT_EQ(confirmed.size(), 1);
    // The confirmed moment has the text's precision: the value held 09:30:45, the text said 09:30,
    // and 09:30:00 comes out.
    EXPECT_EQ(confirmed.first(), fluentMoment(2024, 5, 7, 9, 30, 0));
    EXPECT_EQ(confirmed.first().time().msec(), 0);
    EXPECT_TRUE(toasts.messages.isEmpty());

    // A minute works the same way; each press confirms once more.
    clickRow(dialog->minuteList(), 5);
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-07 09:05"));
    EXPECT_EQ(dialog->minute(), 5);
    // Confirming in between has not disturbed the hour chosen earlier.
    EXPECT_EQ(dialog->hourList()->chosen(), 9);
    clickCentre(dialog->confirmButton());
    ASSERT_EQ(confirmed.size(), 2);
    EXPECT_EQ(confirmed.last(), fluentMoment(2024, 5, 7, 9, 5, 0));
}

TEST_F(DatePickerFluentDialogTest, AnHourTheClocksSkipIsShownAsChosenButRefused)
{
    // Comes before open() so that the initial 01:30 and everything derived from it are Berlin
    // times.
    const ScopedTimeZone berlin("Europe/Berlin");
    open(fluentMoment(2024, 3, 31, 1, 30, 20));
    clickRow(dialog->hourList(), 2);
    // The text shows what was chosen; the value stays a real moment of that
    // day, so the calendar keeps the day selected.
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-03-31 02:30"));
    // Only validity and the day are pinned down here; the hour the value holds for the missing
    // 02:30 is left open.
    EXPECT_TRUE(dialog->dateTime().isValid());
    EXPECT_EQ(dialog->dateTime().date(), QDate(2024, 3, 31));
    ASSERT_TRUE(dialog->calendar()->selectedStart());
    EXPECT_EQ(dialog->calendar()->selectedStart()->date(), QDate(2024, 3, 31));

    clickCentre(dialog->confirmButton());
    EXPECT_EQ(toasts.messages, QStringList {fluentInvalidFormatToast()});
    EXPECT_TRUE(confirmed.isEmpty());

    // One more hour and the text reads 03:30, which exists. The refused choice has left nothing
    // behind that blocks the next one.
    clickRow(dialog->hourList(), 3);
    clickCentre(dialog->confirmButton());
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first(), fluentMoment(2024, 3, 31, 3, 30));
}

TEST_F(DatePickerFluentDialogTest, TheLastEditWinsBetweenTypingAndTapping)
{
    open(fluentMoment(2024, 5, 7, 21, 30));
    // Replaces the selected opening text and reads as 2024-06-01 10:15.
    QTest::keyClicks(editor(), QStringLiteral("202406011015"));
    // Typing leaves the lists alone; confirming takes the typed moment.
    EXPECT_EQ(dialog->hourList()->chosen(), 21);
    clickCentre(dialog->confirmButton());
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.last(), fluentMoment(2024, 6, 1, 10, 15));
    // Confirming a typed text moves the lists to it: 21:30 before the press, 10:15 after.
    EXPECT_EQ(dialog->hourList()->chosen(), 10);
    EXPECT_EQ(dialog->minuteList()->chosen(), 15);

    // A tap after typing rewrites the typed text.
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("20991231"));
    clickRow(dialog->minuteList(), 40);
    // The tap drops the typed 2099-12-31 altogether. Day and hour come from the last confirmed
    // moment, 1 June at 10, and only the minute is new.
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-06-01 10:40"));
    clickCentre(dialog->confirmButton());
    EXPECT_EQ(confirmed.last(), fluentMoment(2024, 6, 1, 10, 40));
}

TEST_F(DatePickerFluentDialogTest, CalendarDaysMoveTheDateAndTheSelectedDayAgainChangesNothing)
{
    open(fluentMoment(2024, 5, 7, 21, 30, 45));
    ZyCalendarView *calendar = dialog->calendar();

    // Tapping the selected day clears the calendar's selection only.
    calendar->onDayTapped(midnight(2024, 5, 7));
    // The calendar treats the second tap as deselecting, but the panel must not lose its date over
    // it, as the next two checks show.
    EXPECT_FALSE(calendar->selectedStart());
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-07 21:30"));
    EXPECT_EQ(dialog->dateTime(), fluentMoment(2024, 5, 7, 21, 30, 45));

    // Another day takes the listed hour and minute.
    calendar->onDayTapped(midnight(2024, 5, 9));
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-09 21:30"));
    EXPECT_EQ(dialog->dateTime().date(), QDate(2024, 5, 9));
    // Hour and minute are checked one by one; the seconds of the value after a change of day are
    // left open.
    EXPECT_EQ(dialog->dateTime().time().hour(), 21);
    EXPECT_EQ(dialog->dateTime().time().minute(), 30);

    clickCentre(dialog->confirmButton());
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first(), fluentMoment(2024, 5, 9, 21, 30));
}

TEST_F(DatePickerFluentDialogTest, NowSetsEverythingAndBringsTheCalendarBackToThisMonth)
{
    // Not const, since the test moves this clock forward later on.
    ScopedFixedClock clock(fluentMoment(2024, 8, 15, 7, 12, 33));
    open(fluentMoment(2023, 1, 20, 21, 30));
    ZyCalendarView *calendar = dialog->calendar();
    // Wander off: another year, then the decade grid.
    calendar->navigateToYear(QDateTime(QDate(2031, 1, 1), QTime(0, 0)));
    // One step further out than the year view, so the link has both a display mode and a month to
    // bring back.
    calendar->tapTitle();
    ASSERT_EQ(calendar->displayMode(), CalendarViewDisplayMode::decade);
    // Puts the hours at the very top, away from both the old and the new resting place, so the
    // list really has to travel.
    dialog->hourList()->verticalScrollBar()->setValue(0);

    // Moved from 07:12 to 14:45 after opening, so a panel that remembered its opening time would
    // fail here.
    clock.set(fluentMoment(2024, 8, 15, 14, 45, 10));
    clickCentre(dialog->nowLink());
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-08-15 14:45"));
    EXPECT_EQ(dialog->hour(), 14);
    EXPECT_EQ(dialog->minute(), 45);
    EXPECT_EQ(dialog->hourList()->chosen(), 14);
    EXPECT_EQ(dialog->minuteList()->chosen(), 45);
    EXPECT_EQ(calendar->displayMode(), CalendarViewDisplayMode::month);
    EXPECT_EQ(calendar->anchorMonth().date(), QDate(2024, 8, 1));
    ASSERT_TRUE(calendar->selectedStart());
    EXPECT_EQ(calendar->selectedStart()->date(), QDate(2024, 8, 15));

    // The lists glide until the chosen rows are at the top.
    EXPECT_TRUE(processEventsUntil([this] {
        // The offset and the end of the movement are both awaited, since a list can pass the right
        // offset while it is still gliding.
        return dialog->hourList()->scrollOffset() == 14 * kFluentRow
            && dialog->minuteList()->scrollOffset() == 45 * kFluentRow && !dialog->hourList()->isScrolling()
            && !dialog->minuteList()->isScrolling();
    }));

    clickCentre(dialog->confirmButton());
    ASSERT_EQ(confirmed.size(), 1);
    // The seconds of the clock, 10 here, are dropped on confirming as they are for any other
    // moment.
    EXPECT_EQ(confirmed.first(), fluentMoment(2024, 8, 15, 14, 45));
}

TEST_F(DatePickerFluentDialogTest, ArrowsMoveTheChosenRowAndEnterOrSpaceChooseIt)
{
    open(fluentMoment(2024, 5, 7, 21, 30));
    DateTimeColumnList *hours = dialog->hourList();
    hours->setFocus(Qt::TabFocusReason);
    // Each step starts from the row the last one left, the first from 21. The ends hold without
    // wrapping: Down on 23 stays at 23 and Up on 0 stays at 0. PageDown takes 0 to 8, one row less
    // than the nine whole rows that fit into 290.
    struct
    {
        Qt::Key key;
        int hour;
    } const steps[] = {
        {Qt::Key_Down, 22}, {Qt::Key_Down, 23}, {Qt::Key_Down, 23},    {Qt::Key_Up, 22},
        {Qt::Key_Home, 0},  {Qt::Key_Up, 0},    {Qt::Key_PageDown, 8}, {Qt::Key_End, 23},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.key);
        QTest::keyClick(hours, step.key);
        EXPECT_EQ(hours->chosen(), step.hour);
        EXPECT_EQ(dialog->hour(), step.hour);
        // The arguments after the hour ask for two digits in base 10 filled with zeros, so 8 is
        // expected as 08.
        EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-07 %1:30").arg(step.hour, 2, 10, QLatin1Char('0')));
        // The chosen row stays in sight.
        EXPECT_TRUE(hours->viewport()->rect().contains(hours->rowRect(step.hour)));
    }

    // After typing, Enter or Space puts the listed time back into the text.
    editor()->selectAll();
    // Changes the text only; the value stays on 7 May and the lists stay on 23:30, where the steps
    // above ended.
    QTest::keyClicks(editor(), QStringLiteral("202406011015"));
    DateTimeColumnList *minutes = dialog->minuteList();
    minutes->setFocus(Qt::TabFocusReason);
    // Choosing the row that is already chosen still rewrites the text, although neither list
    // changes.
    QTest::keyClick(minutes, Qt::Key_Space);
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-07 23:30"));
    // Sent straight to the editor while the minutes keep the focus. It spoils the text, so that
    // Return has something to restore.
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-07 23:30"));
    // Enter in a list chooses; it does not confirm.
    EXPECT_TRUE(confirmed.isEmpty());
}

// ---------------------------------------------------------------------------
// The panel in the pop-up the bill editor opens it in.

class DatePickerFluentDialogPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        // Owned by the window, so the fixture doesn't delete it.
        anchor = new QWidget(window.get());
        anchor->setGeometry(20, 60, 120, 30);
        anchor->show();
    }
    void TearDown() override
    {
        // The pop-up goes first, while the anchor, the window and the list its callback writes to
        // are all still there.
        popup.reset();
        setToastPresenter(nullptr);
    }

    // Replaces any earlier pop-up, so panels returned by former calls are gone. Returns null if no
    // panel is found, which the tests check before they use it.
    DatePickerFluentDialog *open(const QDateTime &initial)
    {
        popup = std::make_unique<PopupWidget>(
            window.get(), QSizeF(450, 420), [this, initial](QWidget *, std::function<void()> dismiss) -> QWidget * {
                // `initial` and `dismiss` are captured by value, because the callback runs long
                // after open() has returned.
                return new DatePickerFluentDialog(initial, [this, dismiss](const QDateTime &value) {
                    // Recorded before dismiss() begins to take down the pop-up the panel lives in.
                    confirmed.append(value);
                    dismiss();
                });
            });
        popup->setClosesOnDrag(false);
        popup->show(anchor);
        EXPECT_TRUE(popup->isShowing());
        drainEvents();
        return popup->card() ? popup->card()->findChild<DatePickerFluentDialog *>() : nullptr;
    }

    // Asks anew at each call, so keys go to whichever widget holds the keyboard at that moment.
    static QWidget *focus() { return QApplication::focusWidget(); }

    ClickSoundRecorder sounds;
    RecordingToasts toasts;
    DialogTestWindow window {QSize(800, 700)};
    QWidget *anchor = nullptr;
    std::unique_ptr<PopupWidget> popup;
    QList<QDateTime> confirmed;
};

TEST_F(DatePickerFluentDialogPopupTest, TypedDigitsAndEnterConfirmOnce)
{
    DatePickerFluentDialog *dialog = open(fluentMoment(2023, 11, 2, 8, 15));
    ASSERT_TRUE(dialog);
    // The keys below are sent to the focused widget, so they reach the text only if the pop-up has
    // handed the keyboard to its field.
    ASSERT_EQ(focus(), dialog->field()->editor());
    QTest::keyClicks(focus(), QStringLiteral("202405071230"));
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-05-07 12:30"));
    QTest::keyClick(focus(), Qt::Key_Return);
    // Exactly one entry: Enter must not confirm through the field and then again through a button.
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first(), fluentMoment(2024, 5, 7, 12, 30));
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(DatePickerFluentDialogPopupTest, EnterOnABadTextToastsAndKeepsTheFieldFocused)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // Opened on the day before the change, so the value checked further down can't be mistaken for
    // the typed one.
    DatePickerFluentDialog *dialog = open(fluentMoment(2024, 3, 30, 8, 15));
    ASSERT_TRUE(dialog);
    // A moment inside the hour the clocks skip.
    QTest::keyClicks(focus(), QStringLiteral("202403310230"));
    QTest::keyClick(focus(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(toasts.messages, QStringList {fluentInvalidFormatToast()});
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_TRUE(popup->isShowing());
    EXPECT_EQ(focus(), dialog->field()->editor());
    EXPECT_EQ(dialog->text(), QStringLiteral("2024-03-31 02:30"));
    // The refused text is on show, but the value has not moved from 30 March.
    EXPECT_EQ(dialog->dateTime(), fluentMoment(2024, 3, 30, 8, 15));

    // Corrected in place, it goes through.
    QTest::keyClick(focus(), Qt::Key_Backspace);
    QTest::keyClick(focus(), Qt::Key_Backspace);
    QTest::keyClick(focus(), Qt::Key_Backspace);
    // Three deletions take "2024-03-31 02:30" back to "2024-03-31 0", and 330 completes it to
    // 03:30, the same day after the gap.
    QTest::keyClicks(focus(), QStringLiteral("330"));
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first(), fluentMoment(2024, 3, 31, 3, 30));
}

// Every round opens a new pop-up, since Escape has closed the last one.
TEST_F(DatePickerFluentDialogPopupTest, EscapeClosesThePopupUnconfirmedFromEveryControl)
{
    // From the field, a list, the calendar and the buttons alike.
    const auto targets = [](DatePickerFluentDialog *dialog) {
        // Takes the dialog as an argument because its controls are new in each round. The loop
        // below counts to 6, so its bound has to follow this list.
        return QList<QWidget *> {dialog->field()->editor(), dialog->hourList(), dialog->minuteList(),
                                 dialog->calendar(),        dialog->nowLink(),  dialog->confirmButton()};
    };
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        DatePickerFluentDialog *dialog = open(fluentMoment(2023, 11, 2, 8, 15));
        ASSERT_TRUE(dialog);
        // Leaves a date without a time in the field. Confirming it would raise a toast, so the
        // empty toast list at the end shows that Escape doesn't even try.
        QTest::keyClicks(focus(), QStringLiteral("20240507"));
        QWidget *target = targets(dialog).at(index);
        // The calendar may hand its focus to a part of its own.
        target->setFocus(Qt::TabFocusReason);
        QWidget *focused = focus();
        ASSERT_TRUE(focused == target || target->isAncestorOf(focused));
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(popup->isShowing());
        // Lets the closing finish before the next round replaces the pop-up.
        drainEvents();
    }
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_TRUE(toasts.messages.isEmpty());
}

TEST_F(DatePickerFluentDialogPopupTest, TabReachesEveryControlInOrder)
{
    DatePickerFluentDialog *dialog = open(fluentMoment(2023, 11, 2, 8, 15));
    ASSERT_TRUE(dialog);
    QWidget *start = focus();
    ASSERT_EQ(start, dialog->field()->editor());
    QList<QWidget *> visited {start};
    // The 40 only keeps the loop finite in case Tab never comes back to the field.
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        if (focus() == start)
            break;
        visited.append(focus());
    }
    // Without a full round the positions below would describe a path that was cut short.
    ASSERT_EQ(focus(), start) << "Tab went round";
    const qsizetype hours = visited.indexOf(dialog->hourList());
    const qsizetype minutes = visited.indexOf(dialog->minuteList());
    const qsizetype now = visited.indexOf(dialog->nowLink());
    const qsizetype confirm = visited.indexOf(dialog->confirmButton());
    // indexOf() gives −1 for a widget Tab did not reach and 0 is the editor itself, so this also
    // proves that the hours were visited.
    ASSERT_GT(hours, 0);
    EXPECT_EQ(minutes, hours + 1);
    EXPECT_EQ(now, minutes + 1);
    EXPECT_EQ(confirm, now + 1);
    // The confirm button is the last stop before Tab returns to the field, which the Shift+Tab
    // further down relies on.
    EXPECT_EQ(confirm, visited.size() - 1);
    // Whatever the calendar offers comes between the field and the hours.
    for (qsizetype index = 1; index < hours; ++index) {
        QWidget *stop = visited.at(index);
        // The calendar's own stops are not counted, so it may gain or lose some without breaking
        // this test.
        EXPECT_TRUE(stop == dialog->calendar() || dialog->calendar()->isAncestorOf(stop)) << index;
    }
    // Enter on "确定" reached by Tab confirms the shown text.
    QTest::keyClick(focus(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focus(), dialog->confirmButton());
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_EQ(confirmed.size(), 1);
    // Nothing was edited on the way round, so the opening moment comes back: moving the focus
    // alone changes no value.
    EXPECT_EQ(confirmed.first(), fluentMoment(2023, 11, 2, 8, 15));
}

} // namespace
