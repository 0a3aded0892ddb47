/*
 * Drives the number keypad in two ways: through showNumberDialog(), whose coroutine task delivers
 * the answer, and as a bare NumberDialogWidget that is sent key events directly or given a
 * callback. In the dialog cases openedKeypad() waits until the keypad is settled and focused, keys
 * or clicks then change its entry, and Enter, OK or a dismissal completes the task. Looped dialog
 * cases also wait until the window is clear before opening the next one. Toasts go to a recorder
 * that the fixture installs for the length of each test.
 */
#include "widgets/dialogs/number_dialog.h"

#include "support/dialog_test_window.h"

#include "app/zy_context_extensions.h"
#include "support/click_sound_recorder.h"
#include "support/recording_toasts.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/focus_node.h"
#include "widgets/place_theme.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>

namespace {

// Types `keys` where the keyboard focus is, as a keyboard would: each
// character with its own text; "\b" is Backspace, "\x7f" Delete, "\r" Enter
// and "\x1b" Escape.
void typeKeys(const QString &keys)
{
    // Focus is looked up again for each character, because a key may close the dialog and move the
    // keyboard elsewhere. The characters after it then go to whatever has focus by then.
    for (const QChar character : keys) {
        QWidget *focus = QApplication::focusWidget();
        // A fatal assertion in a helper returns from the helper only. With no focus widget the
        // rest of `keys` is dropped, the failure is recorded, and the calling test carries on.
        ASSERT_NE(focus, nullptr);
        // The control characters are also below 0x80, so they have to be matched before the plain
        // ASCII branch, which would otherwise send them as ordinary characters.
        if (character == u'\b')
            QTest::keyClick(focus, Qt::Key_Backspace);
        else if (character == u'\x7f')
            QTest::keyClick(focus, Qt::Key_Delete);
        else if (character == u'\r')
            QTest::keyClick(focus, Qt::Key_Return);
        else if (character == u'\x1b')
            QTest::keyClick(focus, Qt::Key_Escape);
        else if (character.unicode() < 0x80)
            QTest::keyClick(focus, char(character.unicode()));
        else
            // Full-width marks and the multiplication and division signs
            // come from input methods with no key of their own.
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// Sends one key event to `target` and tells whether it was taken.
bool sendKey(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text,
             bool isRepeat = false)
{
    // sendEvent() delivers synchronously, so the accepted flag can be read as soon as it returns.
    // The target needs neither focus nor a visible window, which lets bare keypads be tested
    // without a dialog.
    QKeyEvent event(type, key, modifiers, text, isRepeat);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Builds the request the cases share. Leaving out `def` means no start value and so an empty
// entry; request(false, 8) starts from 8 without operators. `digit` shapes the start value only,
// not what is typed later.
NumberDialogRequest request(bool calculator = false, std::optional<double> def = std::nullopt, int digit = 2)
{
    NumberDialogRequest asked;
    asked.title = QStringLiteral("金额");
    asked.placeholder = QStringLiteral("请输入金额");
    asked.def = def;
    asked.calcutelate = calculator;
    asked.digit = digit;
    return asked;
}

// Holds the surroundings of one test. Members are destroyed in reverse order, so the window goes
// first, with any dialog still open in it, while the two recorders still exist.
class NumberDialogKeypad : public ::testing::Test
{
protected:
    // The presenter is process-wide and is handed the address of a member. TearDown() runs before
    // the fixture is destroyed, so the pointer is withdrawn while `toasts` is still alive.
    void SetUp() override { setToastPresenter(&toasts); }
    void TearDown() override { setToastPresenter(nullptr); }

    // The keypad of the dialog just opened, once it has the keyboard.
    NumberDialogWidget *openedKeypad()
    {
        // Gives null when no route is open or when its content is some other widget, so callers
        // assert on the result before using it.
        ZyDialogRoute *route = window.settledTop();
        auto *view = route ? qobject_cast<NumberDialogWidget *>(route->content()) : nullptr;
        // The outcome of this wait is not passed on: the keypad is returned even if focus never
        // arrives. A test that depends on focus checks it itself.
        if (view)
            processEventsUntil([view] { return view->focusNode()->hasFocus(); });
        return view;
    }

    ClickSoundRecorder sounds;
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(NumberDialogKeypad, EntryStartsFromTheDefaultWrittenWithItsDigits)
{
    struct Case
    {
        std::optional<double> def;
        int digit;
        const char *entry;
    };
    // Only as many decimals as needed are written, so 12.5 does not become "12.50" and 3 stays
    // "3". Rounding happens at `digit` places: 1.239 gives "1.24", and 2.5 with no decimals gives
    // "3", the half going up.
    const Case cases[] = {
        {12.5, 2, "12.5"}, {3, 2, "3"}, {1.239, 2, "1.24"}, {2.5, 0, "3"}, {std::nullopt, 2, ""},
    };
    for (const Case &test : cases) {
        // The entry is filled by the constructor, so it can be read without showing the widget or
        // running the event loop.
        const NumberDialogWidget keypad(request(false, test.def, test.digit));
        EXPECT_EQ(keypad.entry().get(), QString::fromUtf8(test.entry)) << test.entry;
    }
}

TEST_F(NumberDialogKeypad, TypedKeysAnswerTheEvaluatedEntryUnrounded)
{
    struct Case
    {
        const char *name;
        bool calculator;
        const char *keys;
        const char *entry;
        double answer;
    };
    // The request asks for 2 digits, yet 1.234 is answered in full. In the last row the first two
    // deletions find nothing; then "12" loses its 2, "13" loses its 3, and the 4 makes "14". The
    // literals are split there because a hex escape takes in every hex digit that follows: "\x7f4"
    // would be one character.
    const Case cases[] = {
        {"more decimals than digit", false, "1.234", "1.234", 1.234},
        {"operators ignored outside calculator mode", false, "1+2-3*4/5", "12345", 12345},
        {"a trailing minus is dropped", true, "12+3-", "12+3-", 15},
        {"the usual precedence", true, "1+2*3", "1+2*3", 7},
        {"multiplication and division signs", true, "2×3÷4", "2*3/4", 1.5},
        {"full-width comma", false, "1，5", "1.5", 1.5},
        {"full stop", false, "2。5", "2.5", 2.5},
        {"comma", false, "7,5", "7.5", 7.5},
        {"backspace and delete, also on an empty entry", false,
         "\b\x7f"
         "12\b3\x7f"
         "4",
         "14", 14},
    };
    for (const Case &test : cases) {
        // The dialog opens from this call on, before anything awaits the task. That is why the
        // keypad can be found and typed into while the answer is still pending.
        QCoro::Task<std::optional<double>> asked = showNumberDialog(request(test.calculator));
        NumberDialogWidget *keypad = openedKeypad();
        ASSERT_NE(keypad, nullptr) << test.name;
        ASSERT_TRUE(keypad->focusNode()->hasFocus()) << test.name;
        typeKeys(QString::fromUtf8(test.keys));
        EXPECT_EQ(keypad->entry().get(), QString::fromUtf8(test.entry)) << test.name;
        // The entry is checked before Enter is sent, because the keypad belongs to a dialog that
        // closes once the answer is accepted.
        typeKeys(QStringLiteral("\r"));
        const std::optional<double> answer = awaitTask(std::move(asked));
        ASSERT_TRUE(answer.has_value()) << test.name;
        EXPECT_DOUBLE_EQ(*answer, test.answer) << test.name;
        // Lets the closed dialog leave the window first, so that the next round's openedKeypad()
        // finds the new route and not the old one.
        window.waitUntilClear();
    }
    EXPECT_TRUE(toasts.messages.isEmpty());
}

TEST_F(NumberDialogKeypad, KeysWithoutTextCountByTheKeyAndOthersArePassedOn)
{
    struct Case
    {
        const char *name;
        bool calculator;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        // The expected accepted flag. An event that is not taken stays free for the widgets around
        // the keypad, so keys it has no use for must not be swallowed.
        bool taken;
        const char *entry;
        bool isRepeat = false;
    };
    // With an empty text the key code decides, and the comma key gives a point. A text wins over
    // the code, so Key_A carrying "4" types 4. The key-up row matters because a release carries
    // the same text as its press: counting both would type each digit twice.
    const Case cases[] = {
        {"number pad digit", false, QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, "", true, "7"},
        {"number pad decimal", false, QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, "", true, "."},
        {"number pad comma", false, QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, "", true, "."},
        {"number pad enter confirms", false, QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "", true, ""},
        {"number pad plus for a calculator", true, QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, "", true, "+"},
        {"slash key for a calculator", true, QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, "", true, "/"},
        {"plus outside calculator mode", false, QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+", false, ""},
        {"minus outside calculator mode", false, QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-", false, ""},
        {"a letter", true, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", false, ""},
        {"the text goes first", false, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "4", true, "4"},
        {"a held key types", false, QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5", true, "5", true},
        {"key-up", false, QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, "5", false, ""},
    };
    for (const Case &test : cases) {
        std::optional<std::optional<double>> reported;
        NumberDialogWidget keypad(request(test.calculator), [&](std::optional<double> value) { reported = value; });
        EXPECT_EQ(sendKey(&keypad, test.type, test.key, test.modifiers, QString::fromUtf8(test.text), test.isRepeat),
                  test.taken)
            << test.name;
        EXPECT_EQ(keypad.entry().get(), QString::fromUtf8(test.entry)) << test.name;
    }
}

TEST_F(NumberDialogKeypad, CalculatorShowsTheLiveResultOnlyForAnExpressionThatEvaluates)
{
    struct Case
    {
        bool calculator;
        const char *keys;
        const char *result;
    };
    // A result is shown once there is an operator and the entry evaluates, so a plain "12" shows
    // nothing. A trailing minus is dropped, which makes "12+3-" 15, but a trailing "*" leaves the
    // entry without a value, as does division by zero. Whole results keep ".0".
    const Case cases[] = {
        {true, "10/4", "= 2.5"},   {true, "1+2", "= 3.0"},
        {true, "12+3-", "= 15.0"}, {true, "0.1+0.2", "= 0.30000000000000004"},
        {true, "12+3*", ""},       {true, "12", ""},
        {true, "1/0", ""},         {false, "12", ""},
    };
    for (const Case &test : cases) {
        NumberDialogWidget keypad(request(test.calculator), [](std::optional<double>) {});
        // Each character travels as the event's text with an unknown key code, so what is typed
        // depends on the text alone. The events go straight to the keypad, which is never shown
        // here.
        for (const QChar character : QString::fromUtf8(test.keys))
            sendKey(&keypad, QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        EXPECT_EQ(keypad.liveResult(), QString::fromUtf8(test.result)) << test.keys;
    }

    struct Written
    {
        double value;
        const char *text;
    };
    // The text holds enough digits to read the same double back, and whole numbers get ".0". Very
    // large and very small values change to an exponent: 123456789012 and 0.000001 are still
    // written out, while 1e21 and 1.5e-7 are not. The exponent has no leading zero.
    const Written written[] = {
        {3, "3.0"},      {-0.5, "-0.5"},     {123456789012, "123456789012.0"},
        {1e21, "1e+21"}, {1.5e-7, "1.5e-7"}, {0.000001, "0.000001"},
        {0, "0.0"},
    };
    for (const Written &test : written)
        EXPECT_EQ(NumberDialogWidget::roundTripText(test.value), QString::fromUtf8(test.text)) << test.text;
}

TEST_F(NumberDialogKeypad, AnEntryThatDoesNotEvaluateToastsAndKeepsTheDialogOpen)
{
    QCoro::Task<std::optional<double>> asked = showNumberDialog(request(true));
    NumberDialogWidget *keypad = openedKeypad();
    ASSERT_NE(keypad, nullptr);
    // OK is pressed while the entry is still empty, which counts as an entry that does not
    // evaluate and brings the first toast.
    clickCentre(keypad->okButton());
    typeKeys(QStringLiteral("12+3*"));
    EXPECT_TRUE(keypad->liveResult().isEmpty());
    typeKeys(QStringLiteral("\r"));
    QApplication::processEvents();
    // This constructor makes a list of two equal strings: one toast from OK on the empty entry,
    // one from Enter on "12+3*". The events were processed just before, so a close that had been
    // set off would show in the checks below.
    EXPECT_EQ(toasts.messages, QStringList(2, QStringLiteral("请输入正确金额")));
    ASSERT_EQ(window.routes().size(), 1);
    EXPECT_FALSE(window.top()->isClosing());
    EXPECT_EQ(keypad->entry().get(), QStringLiteral("12+3*"));
    // Removing the "*" leaves "12+3". The refused attempts have neither cleared the entry nor
    // finished the task, so OK now answers 15.
    typeKeys(QStringLiteral("\b"));
    clickCentre(keypad->okButton());
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<double>(15));
}

TEST_F(NumberDialogKeypad, EscapeCancelAndAClickOutsideAnswerNothing)
{
    // Typing the 5 first shows that Escape and Cancel answer nothing even when a valid number
    // stands in the entry. The barrier case must not type, since a touched entry keeps the dialog
    // open. std::function lets the lambda that captures `this` share an array with the others.
    const std::function<void(NumberDialogWidget *)> dismissals[] = {
        [](NumberDialogWidget *) { typeKeys(QStringLiteral("5\x1b")); },
        [](NumberDialogWidget *keypad) {
            typeKeys(QStringLiteral("5"));
            clickCentre(keypad->cancelButton());
        },
        // Untouched, a click beside the card dismisses it.
        [this](NumberDialogWidget *) { window.clickBarrier(); },
    };
    for (const auto &dismiss : dismissals) {
        QCoro::Task<std::optional<double>> asked = showNumberDialog(request(false, 8));
        NumberDialogWidget *keypad = openedKeypad();
        ASSERT_NE(keypad, nullptr);
        dismiss(keypad);
        EXPECT_EQ(awaitTask(std::move(asked)), std::nullopt);
        window.waitUntilClear();
    }
    // The page's field has the keyboard back.
    EXPECT_TRUE(window.pageField->hasFocus());
}

TEST_F(NumberDialogKeypad, AClickOutsideKeepsWhatWasTypedAndTheKeysGoOn)
{
    QCoro::Task<std::optional<double>> asked = showNumberDialog(request(false, 8));
    NumberDialogWidget *keypad = openedKeypad();
    ASSERT_NE(keypad, nullptr);
    typeKeys(QStringLiteral("5"));
    window.clickBarrier();
    QCoreApplication::processEvents();
    // top() is the route at this moment and settledTop() the one left after settling. Equal and
    // not null means that the click has not started to close the dialog.
    ASSERT_EQ(window.top(), window.settledTop());
    ASSERT_NE(window.top(), nullptr);
    EXPECT_FALSE(asked.isReady());
    EXPECT_EQ(keypad->entry().get(), QStringLiteral("5"));
    // The keyboard stays with the keypad: typing goes on at once.
    typeKeys(QStringLiteral("2\r"));
    // The 5 replaced the start value 8 and the 2 was appended to it, which gives 52. Had the click
    // outside selected the entry again, the answer would be 2.
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<double>(52));
}

TEST_F(NumberDialogKeypad, TheStartValueStandsSelectedSoTypingReplacesIt)
{
    struct Case
    {
        const char *name;
        std::optional<double> def;
        const char *keys;
        // Ctrl+A after the keys, then these.
        const char *afterSelectAll;
        double answer;
    };
    // "\x1c" is a marker of this table, which the loop below turns into the End key; typeKeys()
    // does not know it. End drops the selection and keeps the number, so 15 and a 0 give 150.
    // Backspace and Delete remove the selected value whole, so 15, Backspace and 7 give 7, not 17.
    const Case cases[] = {
        {"typing replaces the start value", 15, "18", "", 18},
        {"a whole count", 1, "2", "", 2},
        {"backspace clears the selected value", 15, "\b7", "", 7},
        {"delete clears it too", 3.5,
         "\x7f"
         "4",
         "", 4},
        {"after the first key the entry grows", 15, "12", "", 12},
        {"ctrl+a selects it again", 15, "12", "9", 9},
        {"an arrow key puts the caret after it", 15,
         "\x1c"
         "0",
         "", 150},
        {"no start value: the keys append", std::nullopt, "12", "", 12},
    };
    for (const Case &test : cases) {
        QCoro::Task<std::optional<double>> asked = showNumberDialog(request(false, test.def));
        NumberDialogWidget *keypad = openedKeypad();
        ASSERT_NE(keypad, nullptr) << test.name;
        EXPECT_EQ(keypad->isEntrySelected(), test.def.has_value()) << test.name;
        for (const QChar key : QString::fromUtf8(test.keys)) {
            if (key == u'\x1c')
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            else
                typeKeys(QString(key));
        }
        // Each row has at least one key, and the first one ends the selection, whether it types,
        // deletes or moves the caret. From then on digits are appended.
        EXPECT_FALSE(keypad->isEntrySelected()) << test.name;
        // Tests the first character, so an empty string skips the step. With "9" the typed 12 is
        // selected again and replaced as a whole, which answers 9 and not 129.
        if (*test.afterSelectAll) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            EXPECT_TRUE(keypad->isEntrySelected()) << test.name;
            typeKeys(QString::fromUtf8(test.afterSelectAll));
        }
        typeKeys(QStringLiteral("\r"));
        EXPECT_EQ(awaitTask(std::move(asked)), std::optional<double>(test.answer)) << test.name;
        window.waitUntilClear();
    }
}

TEST_F(NumberDialogKeypad, TheKeypadKeysReplaceTheSelectedValueAsTheKeyboardDoes)
{
    QCoro::Task<std::optional<double>> asked = showNumberDialog(request(false, 15));
    NumberDialogWidget *keypad = openedKeypad();
    ASSERT_NE(keypad, nullptr);
    clickCentre(keypad->key(QStringLiteral("1")));
    clickCentre(keypad->key(QStringLiteral("8")));
    EXPECT_EQ(keypad->entry().get(), QStringLiteral("18"));
    // A click on the number puts the caret after it, to add to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has just selected "18" and this click must undo that. Backspace then removes only the
    // 8, and the 5 makes 15. Were the number still selected, Backspace would clear it and the
    // answer would be 5.
    clickCentre(keypad->findChild<QWidget *>(QStringLiteral("NumberDisplay")));
    EXPECT_FALSE(keypad->isEntrySelected());
    clickCentre(keypad->key(QStringLiteral("⌫")));
    typeKeys(QStringLiteral("5"));
    clickCentre(keypad->okButton());
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<double>(15));
}

TEST_F(NumberDialogKeypad, TheSelectedStartValueIsDrawnHighlighted)
{
    for (const bool dark : {false, true}) {
        // The appearance is set before the dialog is opened, so the keypad is built and painted in
        // it from the start.
        useDarkAppearance(dark);
        QCoro::Task<std::optional<double>> asked = showNumberDialog(request(false, 15));
        NumberDialogWidget *keypad = openedKeypad();
        ASSERT_NE(keypad, nullptr);
        auto *display = keypad->findChild<QWidget *>(QStringLiteral("NumberDisplay"));
        ASSERT_NE(display, nullptr);
        const QImage selected = display->grab().toImage();
        // End removes the selection without changing the number, so the two pictures differ by the
        // highlight and the caret, not by their digits.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        const QImage caret = display->grab().toImage();
        // Behind the number, above its digits (within the line's height),
        // and only there: the display's edge keeps its fill.
        const QPoint aboveDigits(selected.width() / 2, selected.height() / 2 - 14);
        EXPECT_NE(selected.pixelColor(aboveDigits), caret.pixelColor(aboveDigits)) << dark;
        EXPECT_EQ(selected.pixelColor(display->width() / 2, 2), caret.pixelColor(display->width() / 2, 2)) << dark;
        typeKeys(QStringLiteral("\x1b"));
        // The start value is not an answer by itself: Escape gives nothing although 15 stood in
        // the entry.
        EXPECT_EQ(awaitTask(std::move(asked)), std::nullopt);
        window.waitUntilClear();
    }
}

TEST_F(NumberDialogKeypad, KeypadKeysTypeAndOperatorKeysComeOnlyWithTheCalculator)
{
    const QStringList operators {QStringLiteral("÷"), QStringLiteral("×"), QStringLiteral("+"), QStringLiteral("-")};
    for (const bool calculator : {false, true}) {
        QCoro::Task<std::optional<double>> asked = showNumberDialog(request(calculator));
        NumberDialogWidget *keypad = openedKeypad();
        ASSERT_NE(keypad, nullptr);
        EXPECT_EQ(window.top()->frame()->width(), NumberDialogWidget::kCardWidth);
        // key() gives null for a label that has no key, so comparing with null tells whether the
        // operator column was built.
        for (const QString &label : operators)
            EXPECT_EQ(keypad->key(label) != nullptr, calculator) << label.toStdString();
        // Four rows of equally wide keys, the operators' column beside them.
        ZyCupertinoButton *seven = keypad->key(QStringLiteral("7"));
        ZyCupertinoButton *backspace = keypad->key(QStringLiteral("⌫"));
        ASSERT_NE(seven, nullptr);
        ASSERT_NE(backspace, nullptr);
        EXPECT_GE(seven->height(), NumberDialogWidget::kKeyHeight);
        EXPECT_EQ(seven->width(), backspace->width());
        EXPECT_LT(seven->y(), backspace->y());
        if (calculator) {
            EXPECT_GT(keypad->key(QStringLiteral("-"))->x(), backspace->x());
        }
        EXPECT_EQ(seven->cursor().shape(), Qt::PointingHandCursor);

        // The first ⌫ meets an empty entry and changes nothing. With the calculator the last two
        // take back the 5 and the point, leaving 7/2*3+1-0, which is 11.5. Without it the second ⌫
        // takes the 8, so 9 follows the point: 456.9.
        const QStringList presses = calculator
            ? QStringList {"⌫", "7", "÷", "2", "×", "3", "+", "1", "-", "0", ".", "5", "⌫", "⌫"}
            : QStringList {"⌫", "4", "5", "6", ".", "8", "⌫", "9"};
        for (const QString &label : presses)
            clickCentre(keypad->key(label));
        EXPECT_EQ(keypad->entry().get(), calculator ? QStringLiteral("7/2*3+1-0") : QStringLiteral("456.9"));
        // The keys leave the keyboard with the keypad.
        EXPECT_TRUE(keypad->focusNode()->hasFocus());
        clickCentre(keypad->okButton());
        EXPECT_EQ(awaitTask(std::move(asked)), std::optional<double>(calculator ? 11.5 : 456.9));
        window.waitUntilClear();
    }
    // Every click sounds once, also a ⌫ with nothing to delete: 14 presses with the calculator, 8
    // without, and OK once in each round make 24.
    EXPECT_EQ(sounds.sounds(), 24);
}

TEST_F(NumberDialogKeypad, EmbeddedKeypadReportsThroughItsCallbackAndClosesNothing)
{
    QList<std::optional<double>> reports;
    // The callback is what makes the keypad report instead of closing the dialog around it. It
    // writes to `reports` by reference, so that list has to outlive the keypad's last report.
    auto *keypad
        = new NumberDialogWidget(request(true, 2.5), [&](std::optional<double> value) { reports.append(value); });
    ZyDialogOptions options;
    options.showHeader = false;
    QCoro::Task<std::optional<QVariant>> hosted = showZyDialog(window.get(), keypad, options);
    ASSERT_NE(window.settledTop(), nullptr);
    ASSERT_TRUE(processEventsUntil([keypad] { return keypad->focusNode()->hasFocus(); }));

    // An operator carries on from the selected start value where a digit would replace it: "*2"
    // makes 2.5*2, reported as 5.
    typeKeys(QStringLiteral("*2\r"));
    clickCentre(keypad->cancelButton());
    typeKeys(QStringLiteral("\x1b"));
    typeKeys(QStringLiteral("+\r"));
    QApplication::processEvents();
    // Cancel and Escape each report an empty value and leave the entry alone, so the "+" that
    // follows is a trailing operator, is dropped, and 5 is reported again. The extra parentheses
    // keep the macro from splitting the list at its commas.
    EXPECT_EQ(reports, (QList<std::optional<double>> {5.0, std::nullopt, std::nullopt, 5.0}));
    reports.clear();
    // A trailing "*" cannot be evaluated, so Enter brings a toast and the callback is not called.
    typeKeys(QStringLiteral("*\r"));
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请输入正确金额")});
    ASSERT_EQ(window.routes().size(), 1);
    EXPECT_FALSE(window.top()->isClosing());

    // None of the keypad's own buttons has closed the host, so the test closes it here. The 1 it
    // passes is what the hosting task answers.
    closeZyDialog(keypad, QVariant(1));
    EXPECT_EQ(awaitTask(std::move(hosted)), std::optional<QVariant>(1));
}

TEST_F(NumberDialogKeypad, KeysAndButtonsAreFilledAsTheirRolesSay)
{
    for (const bool dark : {false, true}) {
        useDarkAppearance(dark);
        NumberDialogWidget keypad(request(true), [](std::optional<double>) {});
        // No dialog lays this keypad out, so it takes its preferred size by hand before it is
        // painted.
        keypad.resize(keypad.sizeHint());
        // Read without any hover wash, wherever the pointer is.
        QCursor::setPos(-1000, -1000);
        // show() then runs polishing and layout without putting a window on the screen. Without
        // that step the parts would not yet have the places at which the colours are read.
        keypad.setAttribute(Qt::WA_DontShowOnScreen);
        keypad.show();
        QApplication::processEvents();
        const QImage picture = paintedAlone(keypad);
        // Away from the labels, at the left edge.
        const auto fillOf
            = [&](QWidget *part) { return picture.pixelColor(part->mapTo(&keypad, QPoint(6, part->height() / 2))); };
        // The keys stand apart from the card: on the page colour, or on the
        // button grey where the dark page and card are both black.
        const QColor keyFill
            = dark ? ZyContextExtensions::buttonBackground(&keypad) : standardThemeAt(&keypad).pageBackground;
        // Checked first because the comparisons below would prove little if key and card had the
        // same colour: a key painted without any fill would pass too.
        EXPECT_NE(keyFill, standardThemeAt(&keypad).cardFill) << dark;
        EXPECT_EQ(fillOf(keypad.key(QStringLiteral("7"))), keyFill) << dark;
        EXPECT_EQ(fillOf(keypad.findChild<QWidget *>(QStringLiteral("NumberDisplay"))), keyFill) << dark;
        EXPECT_EQ(fillOf(keypad.okButton()), ZyContextExtensions::foregroundColor(&keypad)) << dark;
        EXPECT_EQ(keypad.findChild<QWidget *>(QStringLiteral("NumberDialogCard"))->width(),
                  NumberDialogWidget::kCardWidth);
    }
}

} // namespace
