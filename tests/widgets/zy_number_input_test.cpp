/*
 * Checks a number stepper with minus and plus buttons and a value box that opens a number dialog.
 * The stepper reports new values through a callback and leaves it to its owner to hand them back
 * with setValue(). Buttons respect the limits, while a number typed in the dialog is reported as
 * entered, apart from the cut to whole numbers. The dialog is replaced through a process-wide
 * presenter, so each test that installs one has to clear it again. The last test depends on that:
 * it runs the dialog function with no presenter and no window.
 */
#include "common/file_logger.h"
#include "support/await_task.h"
#include "support/click_sound_recorder.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_ink_well.h"
#include "widgets/zy_number_input.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTest>

#include <cmath>

namespace {

// The values a stepper reports, newest last.
struct Reports
{
    // The callback holds this object's address, so the Reports must outlive the stepper; the tests
    // declare it first.
    std::function<void(double)> sink()
    {
        return [this](double value) { values.append(value); };
    }
    QList<double> values;
};

// Answers every number dialog with `answer` and keeps the requests.
struct FakeNumberDialog
{
    explicit FakeNumberDialog(std::optional<double> answer)
    {
        // Answers without ever suspending, so the request is stored and the answer given within
        // the call itself.
        setNumberDialogPresenter([this, answer](NumberDialogRequest request) -> QCoro::Task<std::optional<double>> {
            requests.append(request);
            co_return answer;
        });
    }
    // The presenter points into this object, so it must not stay installed once the object is
    // gone.
    ~FakeNumberDialog() { setNumberDialogPresenter({}); }

    QList<NumberDialogRequest> requests;
};

TEST(ZyNumberInput, ButtonsStepWithinTheLimits)
{
    struct Case
    {
        const char *name;
        double value;
        double step;
        ZyNumberInput::Options options;
        double afterMinus;
        double afterPlus;
    };
    ZyNumberInput::Options wholeFromOne;
    wholeFromOne.integral = true;
    wholeFromOne.min = 1;
    ZyNumberInput::Options wholeUpToThree;
    wholeUpToThree.integral = true;
    wholeUpToThree.max = 3;
    ZyNumberInput::Options rate;
    rate.min = 0.01;
    ZyNumberInput::Options wholeHalfStep;
    wholeHalfStep.integral = true;
    const Case cases[] = {
        {"whole at its minimum", 1, 1, wholeFromOne, 1, 2},
        {"whole at its maximum", 3, 1, wholeUpToThree, 2, 3},
        {"real steps of 0.01", 0.05, 0.01, rate, 0.04, 0.06},
        {"real never below its minimum", 0.01, 0.01, rate, 0.01, 0.02},
        {"no limits go negative", 0, 2, {}, -2, 2},
        // A fractional step on a whole stepper adds as reals, cut to whole.
        {"whole with a fractional step", 2, 0.5, wholeHalfStep, 1, 2},
    };
    // The reported value is never handed back, so plus starts from the original value and not from
    // the result of minus: 0.05 gives 0.04 and then 0.06. For the fractional step, 2 - 0.5 = 1.5
    // is cut to 1 and 2.5 to 2.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Reports reports;
        ZyNumberInput input(test.value, reports.sink(), test.step, test.options);
        input.show();
        clickCentre(input.minusButton());
        clickCentre(input.plusButton());
        // A press at a limit still reports, with the unchanged value, so there are two entries in
        // every case.
        ASSERT_EQ(reports.values.size(), 2);
        EXPECT_NEAR(reports.values[0], test.afterMinus, 1e-12);
        EXPECT_NEAR(reports.values[1], test.afterPlus, 1e-12);
        // The tolerance above would accept a value a hair below the minimum; this check does not.
        // Without a minimum it compares against minus infinity and holds.
        EXPECT_GE(reports.values[0], test.options.min.value_or(-INFINITY));
    }
}

TEST(ZyNumberInput, RepeatedMinusOnARateNeverGoesBelowItsMinimum)
{
    ZyNumberInput::Options rate;
    rate.min = 0.01;
    double value = 0.05;
    ZyNumberInput input(
        value, [&value](double reported) { value = reported; }, 0.01, rate);
    input.show();
    // Here each report is handed back, so rounding errors can add up. Four presses lead from 0.05
    // to about 0.01, and the other four push against the minimum.
    for (int press = 0; press < 8; ++press) {
        clickCentre(input.minusButton());
        input.setValue(value);
        EXPECT_GE(value, 0.01);
    }
    EXPECT_DOUBLE_EQ(value, 0.01);
    EXPECT_EQ(input.valueText(), QStringLiteral("0.01"));
}

TEST(ZyNumberInput, ValueBoxShowsTheValueWithItsUnit)
{
    ZyNumberInput::Options percent;
    percent.unit = QStringLiteral("%");
    ZyNumberInput rate(1.5, {}, 0.1, percent);
    EXPECT_EQ(rate.valueText(), QStringLiteral("1.5%"));
    // Trailing zeros are dropped before the unit is added, so 2.0 reads "2%" and not "2.0%".
    rate.setValue(2.0);
    EXPECT_EQ(rate.valueText(), QStringLiteral("2%"));
    ZyNumberInput::Options six;
    six.decimals = 6;
    ZyNumberInput precise(0.1234567, {}, 0.01, six);
    EXPECT_EQ(precise.valueText(), QStringLiteral("0.123457"));
    // The box keeps its 40-point minimum width and the row is 32 high.
    precise.show();
    EXPECT_GE(precise.valueBox()->width(), 40);
    EXPECT_EQ(precise.height(), ZyNumberInput::kHeight);
    EXPECT_EQ(precise.minusButton()->size(), QSize(32, 32));
}

TEST(ZyNumberInput, TheDialogAnswerIsReportedAsTyped)
{
    struct Case
    {
        const char *name;
        double value;
        bool integral;
        std::optional<double> answer;
        std::optional<double> reported;
        std::optional<double> startValue;
    };
    // The maximum is 10 in all cases, yet 42.25 gets through: the limits bind the buttons, not the
    // dialog. A value of 0 is passed as no start value, so the user need not delete a zero first.
    const Case cases[] = {
        {"zero opens empty, a whole stepper cuts 2.7 to 2", 0, true, 2.7, 2, std::nullopt},
        {"a whole stepper cuts towards zero", 5, true, -2.7, -2, 5},
        {"beyond the maximum as typed", 3, false, 42.25, 42.25, 3},
        {"a dismissed dialog changes nothing", 3, false, std::nullopt, std::nullopt, 3},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ClickSoundRecorder recorder;
        FakeNumberDialog dialog(test.answer);
        Reports reports;
        ZyNumberInput::Options options;
        options.integral = test.integral;
        options.max = 10;
        options.title = QStringLiteral("预算");
        options.subtitle = QStringLiteral("请输入预算金额");
        options.calculator = true;
        options.decimals = 6;
        ZyNumberInput input(test.value, reports.sink(), 1, options);
        input.show();
        clickCentre(input.valueBox());
        EXPECT_EQ(recorder.sounds(), 1);
        // Guards the first() below, which must not be called on an empty list.
        ASSERT_EQ(dialog.requests.size(), 1);
        const NumberDialogRequest &request = dialog.requests.first();
        EXPECT_EQ(request.title, options.title);
        EXPECT_EQ(request.placeholder, options.subtitle);
        EXPECT_TRUE(request.calcutelate);
        EXPECT_EQ(request.digit, 6);
        EXPECT_EQ(request.def, test.startValue);
        if (test.reported)
            EXPECT_EQ(reports.values, QList<double>({*test.reported}));
        else
            EXPECT_TRUE(reports.values.isEmpty());
    }
}

TEST(ZyNumberInput, AnAnswerForAStepperGoneIsDropped)
{
    // The dialog answers after the stepper was closed.
    bool answered = false;
    // The coroutine reads its captures through the lambda object after it resumes, so the
    // presenter stays installed until the answer has been given.
    setNumberDialogPresenter([&](NumberDialogRequest) -> QCoro::Task<std::optional<double>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        answered = true;
        co_return 7.0;
    });
    Reports reports;
    auto input = std::make_unique<ZyNumberInput>(1, reports.sink(), 1);
    input->show();
    clickCentre(input->valueBox());
    // Destroys the stepper while the dialog is still waiting, so the answer arrives with no
    // stepper left to report it.
    input.reset();
    EXPECT_TRUE(processEventsUntil([&] { return answered; }));
    // The flag is set just before the answer is returned, so whatever follows the answer gets a
    // chance to run before the reports are checked.
    drainEvents();
    EXPECT_TRUE(reports.values.isEmpty());
    setNumberDialogPresenter({});
}

TEST(NumberDialog, WithoutAPresenterOrAWindowItLogsAndAnswersNothing)
{
    // With no window shown there is nothing to open the keypad over.
    ASSERT_EQ(zyRootContext(), nullptr);
    NumberDialogRequest request;
    request.title = QStringLiteral("字体大小");
    EXPECT_FALSE(awaitTask(showNumberDialog(request)).has_value());
    // Log lines may still be waiting in memory, so they are written out before the file is read.
    FileLogger::instance().flushLogs();
    QFile log(FileLogger::instance().getLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("字体大小")));
}

} // namespace
