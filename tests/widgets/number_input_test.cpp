/*
 * Drives a number field by keyboard, mouse, step buttons and the on-screen keypad, and reads the
 * result from the observable text that they all change. The fixture builds one page with the field
 * and a second text box, and records each reported change and each rebuild of the display. Keys go
 * to whichever widget has the focus, so `place` has to run before `press` or `type` can reach the
 * field. Setting the observable directly plays the part of the page, and such a change is not
 * reported back through onChanged.
 */
#include "widgets/number_input.h"

#include "support/click_sound_recorder.h"
#include "support/test_environment.h"
#include "widgets/focus_node.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// A page with the field and a text box to move the focus to; the page owns
// the value and the focus node, as the pages that use the field do.
class NumberInputPage : public ::testing::Test
{
protected:
    // Fills in the value, the focus node and the change recorder over whatever the caller passed,
    // so a test sets only what it is about. The field becomes a child of the page, which deletes
    // it.
    NumberCustomInput *place(NumberCustomInput::Options options)
    {
        options.value = &value;
        options.focusNode = &node;
        options.onChanged = [this](const QString &text) { changes.append(text); };
        if (!options.displayBuilder) {
            // Notes the text and focus of each rebuild, then hands over to the standard display,
            // so the field looks as usual.
            options.displayBuilder = [this](QWidget *, const QString &text, bool hasFocus) -> QWidget * {
                builds.append({text, hasFocus});
                return NumberCustomInput::textDisplay(QStringLiteral("0"))(nullptr, text, hasFocus);
            };
        }
        field = new NumberCustomInput(options);
        column->addWidget(field);
        page.show();
        page.activateWindow();
        // A widget has the focus only in an active window, so the window is activated before the
        // node asks for it.
        QApplication::setActiveWindow(&page);
        node.requestFocus();
        QApplication::processEvents();
        return field;
    }

    // Sends one key to whatever has the focus; whether anything took it.
    bool press(int key, const QString &text = QString(), Qt::KeyboardModifiers modifiers = {}, bool repeat = false)
    {
        // Without a focused widget nothing could take the key, which is the same answer as a
        // refusal.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return false;
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text, repeat);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, repeat);
        QApplication::sendEvent(target, &up);
        // Qt offers a key that a widget ignores to its parents, so false means that neither the
        // field nor the page took it. Only the press counts, not the release.
        return down.isAccepted();
    }

    // The key code is left unknown, so the field has nothing but the character to go by.
    void type(const QString &characters)
    {
        for (const QChar character : characters)
            press(Qt::Key_unknown, QString(character));
    }

    QWidget page;
    QVBoxLayout *column = new QVBoxLayout(&page);
    // A child of the page that is not in the layout; it serves as somewhere else for the focus to
    // go.
    QLineEdit *other = new QLineEdit(&page);
    Observable<QString> value;
    FocusNode node;
    QStringList changes;
    QList<QPair<QString, bool>> builds;
    NumberCustomInput *field = nullptr;
};

TEST_F(NumberInputPage, DigitsAndEverySeparatorTypeAsTheyShouldAndEachChangeIsReported)
{
    place({});
    ASSERT_TRUE(node.hasFocus());
    // A comma, a full stop and the full-width comma are all stored as a full stop.
    const struct
    {
        const char *typed;
        const char *expected;
    } cases[] = {
        {"1,5", "1.5"},
        {"2.5", "2.5"},
        {"3，0", "3.0"},
        // Not checked: several separators and leading zeros stand as typed.
        {"007..1", "007..1"},
    };
    for (const auto &testCase : cases) {
        value.set(QString());
        changes.clear();
        type(QString::fromUtf8(testCase.typed));
        EXPECT_EQ(value.get(), QString::fromUtf8(testCase.expected)) << testCase.typed;
        // One report for each character. The size is taken from the QString, because the
        // full-width comma is several bytes in UTF-8.
        EXPECT_EQ(changes.size(), QString::fromUtf8(testCase.typed).size()) << testCase.typed;
        EXPECT_EQ(changes.last(), QString::fromUtf8(testCase.expected)) << testCase.typed;
    }
    // The field shows what it holds, with its focus.
    EXPECT_EQ(builds.last(), qMakePair(QStringLiteral("007..1"), true));
}

TEST_F(NumberInputPage, TheLogicalKeyGivesTheDigitWhenTheCharacterDoesNot)
{
    place({});
    const struct
    {
        int key;
        const char *text;
        Qt::KeyboardModifiers modifiers;
        const char *appended;
    } cases[] = {
        {Qt::Key_7, "", Qt::NoModifier, "7"},
        // A layout whose digit row types symbols without Shift.
        {Qt::Key_2, "é", Qt::NoModifier, "2"},
        {Qt::Key_3, "3", Qt::KeypadModifier, "3"},
        {Qt::Key_Period, "", Qt::KeypadModifier, "."},
        {Qt::Key_Comma, "", Qt::KeypadModifier, "."},
    };
    for (const auto &testCase : cases) {
        // Set while the field already has the focus, so the 1 is not selected and the next key is
        // added to it.
        value.set(QStringLiteral("1"));
        EXPECT_TRUE(press(testCase.key, QString::fromUtf8(testCase.text), testCase.modifiers)) << testCase.key;
        EXPECT_EQ(value.get(), QStringLiteral("1") + QString::fromUtf8(testCase.appended)) << testCase.key;
    }
}

TEST_F(NumberInputPage, LettersAreSwallowedBackspaceDeletesAndOtherKeysPassOn)
{
    place({});
    value.set(QStringLiteral("12"));
    changes.clear();
    // Accepted without changing anything, so a letter typed into the field does not reach the page
    // as a shortcut.
    EXPECT_TRUE(press(Qt::Key_A, QStringLiteral("a")));
    EXPECT_TRUE(press(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_EQ(value.get(), QStringLiteral("12"));
    EXPECT_TRUE(changes.isEmpty());

    EXPECT_TRUE(press(Qt::Key_Backspace));
    EXPECT_EQ(value.get(), QStringLiteral("1"));
    EXPECT_TRUE(press(Qt::Key_Backspace));
    // The third Backspace finds an empty text. It is still taken, but as nothing changes it adds
    // no report to the two below.
    EXPECT_TRUE(press(Qt::Key_Backspace));
    EXPECT_EQ(value.get(), QString());
    EXPECT_EQ(changes, (QStringList {QStringLiteral("1"), QString()}));

    // Holding a key does not repeat it.
    EXPECT_FALSE(press(Qt::Key_5, QStringLiteral("5"), {}, true));
    // The repeated key was neither taken nor typed.
    EXPECT_EQ(value.get(), QString());

    // Arrows, Enter and function keys are the page's.
    EXPECT_FALSE(press(Qt::Key_Left));
    EXPECT_FALSE(press(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_FALSE(press(Qt::Key_F2));

    // Tab moves on, and keys then reach the next control only.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(node.hasFocus());
    // The field must not go on listening once the focus has left it.
    QTest::keyClicks(other, QStringLiteral("9"));
    EXPECT_EQ(value.get(), QString());
    EXPECT_EQ(other->text(), QStringLiteral("9"));
}

TEST_F(NumberInputPage, AClickOnTheNumberTakesTheFocusAndRedrawsIt)
{
    place({});
    other->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(node.hasFocus());
    // Losing the focus rebuilds the display too, this time without it.
    EXPECT_FALSE(builds.last().second);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_TRUE(node.hasFocus());
    EXPECT_TRUE(field->hasFocusFlag());
    EXPECT_TRUE(builds.last().second);
    type(QStringLiteral("4"));
    EXPECT_EQ(value.get(), QStringLiteral("4"));
}

TEST_F(NumberInputPage, AStoredValueStandsSelectedSoTheFirstKeyReplacesIt)
{
    struct Case
    {
        const char *name;
        // After the click that gives the focus: "c" a second click, "a"
        // Ctrl+A, "e" End, "b" Backspace, a digit types itself.
        const char *steps;
        const char *stored;
    };
    // The stored value is 1 in each case. For b3, Backspace empties the selected text and 3 is
    // typed into it. For c2 the second click drops the selection, so 2 is added to make 12. For
    // 2a7, the 2 replaces the 1, Ctrl+A selects the 2 and the 7 replaces that.
    const Case cases[] = {
        {"a typed quantity replaces the stored one", "2", "2"},
        {"then the keys add", "25", "25"},
        {"backspace clears the selected value", "b3", "3"},
        {"a second click puts the caret after it", "c2", "12"},
        {"end does the same", "e2", "12"},
        {"ctrl+a selects it again", "2a7", "7"},
    };
    for (const Case &test : cases) {
        // One field serves all the cases; placing it again would put a second one on the page.
        if (!field)
            place({});
        // The focus has to leave first, because the selection comes with the click that brings it
        // back. The value is set while the field is not focused.
        other->setFocus();
        value.set(QStringLiteral("1"));
        QApplication::processEvents();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(node.hasFocus()) << test.name;
        EXPECT_TRUE(field->isTextSelected()) << test.name;
        for (const char step : std::string_view(test.steps)) {
            if (step == 'c')
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
            else if (step == 'a')
                press(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
            else if (step == 'e')
                press(Qt::Key_End);
            else if (step == 'b')
                press(Qt::Key_Backspace);
            else
                type(QString(QChar::fromLatin1(step)));
        }
        EXPECT_EQ(value.get(), QString::fromUtf8(test.stored)) << test.name;
        // Each case ends with a digit, and typing ends the selection.
        EXPECT_FALSE(field->isTextSelected()) << test.name;
    }
}

TEST_F(NumberInputPage, TheOnScreenKeypadReplacesTheSelectedValueAsTheKeyboardDoes)
{
    place({});
    // The keypad gets the same observable as the field, so both edit one text.
    auto *keypad = new NumericKeyboard(value);
    column->addWidget(keypad);
    other->setFocus();
    value.set(QStringLiteral("1"));
    QApplication::processEvents();
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(field->isTextSelected());
    // The keypad takes the focus with the click on its key and keeps the
    // selection, so the key replaces the value.
    ZyTextButton *two = keypad->key(u'2');
    ASSERT_NE(two, nullptr);
    QTest::mouseClick(two, Qt::LeftButton, {}, two->rect().center());
    EXPECT_EQ(value.get(), QStringLiteral("2"));
    // The first key used up the selection, so the second one is added.
    QTest::mouseClick(two, Qt::LeftButton, {}, two->rect().center());
    EXPECT_EQ(value.get(), QStringLiteral("22"));
    // Leaving for another field ends the selection.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    // The keypad had the focus, so this click brings it to the field again and selects the 22.
    EXPECT_TRUE(field->isTextSelected());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(field->isTextSelected());
}

TEST_F(NumberInputPage, ButtonsFollowTheBoundsByTheValueOfTheText)
{
    NumberCustomInput::Options options;
    options.withButtons = true;
    options.lowerBound = 1;
    options.upperBound = 5;
    place(options);
    // Text that is no number behaves like a value at or below the lower bound, with minus off and
    // plus on. Above the upper bound, 7 can still be stepped down.
    const struct
    {
        const char *text;
        bool minus;
        bool plus;
    } cases[] = {
        {"1", false, true}, {"", false, true},  {"abc", false, true}, {"1.2.3", false, true},
        {"3", true, true},  {"5", true, false}, {"7", true, false},
    };
    for (const auto &testCase : cases) {
        value.set(QString::fromUtf8(testCase.text));
        EXPECT_EQ(field->minusButton()->isEnabled(), testCase.minus) << testCase.text;
        EXPECT_EQ(field->plusButton()->isEnabled(), testCase.plus) << testCase.text;
    }
}

TEST_F(NumberInputPage, StepsAddOneWithoutClampingAndWriteAtMostTwoDecimals)
{
    ClickSoundRecorder sounds;
    NumberCustomInput::Options options;
    options.withButtons = true;
    options.upperBound = 5;
    options.lowerBound = 0;
    place(options);
    value.set(QStringLiteral("2.50"));
    changes.clear();
    QTest::mouseClick(field->plusButton(), Qt::LeftButton);
    // 2.50 + 1 is written without the trailing zero.
    EXPECT_EQ(value.get(), QStringLiteral("3.5"));
    value.set(QStringLiteral("4.5"));
    QTest::mouseClick(field->plusButton(), Qt::LeftButton);
    // The bounds decide whether a step may start, not where it ends: 4.5 is below 5, so the step
    // goes ahead and lands on 5.5. The button is then off and another click does nothing.
    EXPECT_EQ(value.get(), QStringLiteral("5.5"));
    EXPECT_FALSE(field->plusButton()->isEnabled());
    QTest::mouseClick(field->plusButton(), Qt::LeftButton);
    EXPECT_EQ(value.get(), QStringLiteral("5.5"));
    // The values set by the test itself are missing here; just the steps were reported.
    EXPECT_EQ(changes, (QStringList {QStringLiteral("3.5"), QStringLiteral("5.5")}));

    // The keyboard steps too, within the same bounds, and the focus stays
    // with the field after a click on a button.
    EXPECT_TRUE(node.hasFocus());
    value.set(QStringLiteral("0"));
    // At the lower bound the key is still taken, so the page does not act on it, but the value
    // stays.
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(value.get(), QStringLiteral("0"));
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(value.get(), QStringLiteral("1"));
    value.set(QStringLiteral("0.25"));
    EXPECT_TRUE(press(Qt::Key_Down));
    // 0.25 is above the bound of 0, so a step is allowed and ends below it, as with the buttons.
    EXPECT_EQ(value.get(), QStringLiteral("-0.75"));
}

TEST_F(NumberInputPage, WidthFollowsTheContentInStepsOfTwentyAndFramesInTheDivider)
{
    NumberCustomInput::Options options;
    options.height = 50;
    options.withButtons = true;
    place(options);
    EXPECT_EQ(field->height(), 50);
    EXPECT_EQ(field->minusButton()->size(), QSize(50, 50));
    const int narrow = field->sizeHint().width();
    EXPECT_EQ(narrow % 20, 0);
    EXPECT_GE(narrow, 100);
    value.set(QStringLiteral("123456789012345"));
    const int wide = field->sizeHint().width();
    EXPECT_EQ(wide % 20, 0);
    EXPECT_GT(wide, narrow);
    // Two buttons of 50 and the display have to fit side by side.
    EXPECT_GE(wide, 100 + field->display()->sizeHint().width());

    // The braces make this an object; with round brackets it would declare a function.
    NumberCustomInput bare(NumberCustomInput::Options {});
    EXPECT_EQ(bare.sizeHint(), QSize(NumberCustomInput::kMinimumWidth, 30));
    // Without withButtons there is no button, so callers have to expect null.
    EXPECT_EQ(bare.minusButton(), nullptr);
}

// The field is destroyed while it holds the focus, and the node, which lives longer, has to notice
// that.
TEST(NumberInputWindow, AFocusedFieldGoesWithItsWindow)
{
    // The page's node outlives the window, as in the forms that keep one
    // node per field.
    FocusNode node;
    // Held by pointer so that the test can destroy the window halfway through.
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    NumberCustomInput::Options options;
    options.focusNode = &node;
    // A QPointer turns null when its object is deleted, which shows that the field went with the
    // window.
    QPointer<NumberCustomInput> field = new NumberCustomInput(options);
    column->addWidget(field);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    node.requestFocus();
    ASSERT_TRUE(processEventsUntil([&node] { return node.hasFocus(); }));
    window.reset();
    EXPECT_TRUE(field.isNull());
    EXPECT_FALSE(node.hasFocus());
    // Runs whatever events are still queued, so a late one that touches the deleted field would
    // show up within this test.
    QApplication::processEvents();
}

} // namespace
