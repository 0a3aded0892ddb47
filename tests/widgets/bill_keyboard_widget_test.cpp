/*
 * Drives the bill keypad as a host would and checks the expression it edits, the callbacks it
 * fires and the faces it shows. Tests that need a live widget first write the settings into the
 * global profile, then build a Keypad, which shows it in a window and logs its callbacks as
 * strings. Keys arrive as mouse clicks, direct calls or key events, and results are read from the
 * controller's express and the log. The profile is process-wide, so settings carry over from one
 * test to the next.
 */
#include "widgets/bill_keyboard_widget.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "support/click_sound_recorder.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// The profile is replaced as a whole, so it is read first and just these three settings change.
// Nothing restores the old values afterwards, so a test has to set what it depends on before it
// builds a keypad.
void setBillSetting(int dialpad, bool calc, bool vibrate = true)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.dialpad = dialpad;
    profile.bill_setting.calc = calc;
    profile.bill_setting.vibrate = vibrate;
    DataCenter::instance().profile().replace(profile);
}

// A shown keypad in a window beside a text field, recording what it tells
// its host.
struct Keypad
{
    // The four host callbacks are overwritten here; what a test can pass in is the rest, such as
    // keyFilter or autoMode. The callbacks capture this, so a Keypad has to stay at one address,
    // and its unique_ptr and declared destructor rule out copies and moves.
    explicit Keypad(BillKeyboardOptions options = {})
    {
        setToastPresenter(&toasts);
        options.onChanged = [this](const QString &text) { log.append(QStringLiteral("changed:") + text); };
        options.onSave = [this] { log.append(QStringLiteral("save")); };
        options.onAgain = [this] { log.append(QStringLiteral("again")); };
        options.onError = [this] { log.append(QStringLiteral("error")); };
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        column->addWidget(field);
        keypad = new BillKeyboardWidget(controller, std::move(options), window.get());
        column->addWidget(keypad);
        window->resize(400, 320);
        window->show();
        QApplication::setActiveWindow(window.get());
        keypad->setFocus();
        QApplication::processEvents();
    }
    // toasts is a member, so the presenter has to be taken back before it is destroyed; otherwise
    // the global pointer would be left dangling.
    ~Keypad() { setToastPresenter(nullptr); }

    void tap(QChar key) const
    {
        // The button is looked up for each tap because | and = swap the face. A key missing from
        // the current face gives nullptr; ASSERT_NE then ends tap alone, and the calling test runs
        // on.
        ZyTextButton *button = keypad->key(key);
        ASSERT_NE(button, nullptr) << QString(key).toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Keys on screen by their key text; "C~" holds C.
    void play(const QString &keys) const
    {
        // For "C~", index 0 sees the tilde at 1, holds C and steps past the tilde, so "~" itself
        // is not tapped. The size check comes first so that the last key does not look beyond the
        // string.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i + 1 < keys.size() && keys[i + 1] == u'~') {
                keypad->onKeyLongPress(keys[i]);
                ++i;
            } else {
                tap(keys[i]);
            }
        }
    }

    // Declared before window and so destroyed after it: the dying keypad still clears restoreFocus
    // on its controller. The log and toasts that the callbacks and the presenter use outlive the
    // widgets in the same way.
    BillKeyboardController controller;
    QStringList log;
    RecordingToasts toasts;
    std::unique_ptr<QWidget> window;
    QLineEdit *field = nullptr;
    BillKeyboardWidget *keypad = nullptr;
};

TEST(BillKeyboardWidget, KeySequencesGiveTheseExpressions)
{
    setBillSetting(1, true);
    const struct
    {
        const char *start;
        const char *keys; // "|" opens the calculator; "~" after a key holds it
        const char *express;
        int toasts;
        int errors;
    } cases[] = {
        {"", "C", "", 0, 0},
        {"", "12.5", "12.5", 0, 0},
        {"", "5|+-", "5-", 0, 0}, // + or - after + or - replaces it
        {"", "5|*+", "5*+", 0, 0}, // * is never replaced and + follows it
        {"", "|+", "+", 0, 0}, // an operator may start the expression
        {"", "|-+", "+", 0, 0},
        {"", "|1.2.3", "1.2.3", 0, 0}, // no rule on points: the host judges
        {"12+", "|=", "12+", 0, 0}, // "=" checks a trimmed copy and stores nothing new
        {"12*", "|=", "12*", 1, 1},
        {"", "|=", "", 0, 0},
        {"(1+2", "|=", "(1+2", 1, 1},
        {"(1+2)*3", "|=", "(1+2)*3", 0, 0},
        {"98", "C", "9", 0, 0},
        {"98", "C~", "", 0, 0},
    };
    for (const auto &c : cases) {
        Keypad pad;
        pad.controller.express = QString::fromUtf8(c.start);
        pad.play(QString::fromUtf8(c.keys));
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(pad.controller.express, QString::fromUtf8(c.express));
        EXPECT_EQ(pad.toasts.messages.size(), c.toasts);
        if (c.toasts) {
            EXPECT_EQ(pad.toasts.messages.first(), QStringLiteral("计算表达式错误"));
        }
        EXPECT_EQ(pad.log.count(QStringLiteral("error")), c.errors);
        // Every key that got through tells the host, C on nothing included.
        EXPECT_EQ(pad.log.last(), QStringLiteral("changed:") + QString::fromUtf8(c.express));
    }
}

TEST(BillKeyboardWidget, EqualsReturnsToThePadAndSaveAndAgainTellTheHostFirst)
{
    setBillSetting(1, true);
    Keypad pad;
    pad.controller.express = QStringLiteral("7");
    pad.tap(u'|');
    EXPECT_TRUE(pad.keypad->isCalculator());
    EXPECT_EQ(pad.keypad->key(u'A'), nullptr) << "the calculator has no A";
    pad.tap(u'=');
    EXPECT_FALSE(pad.keypad->isCalculator());
    pad.log.clear();
    pad.tap(u'S');
    pad.tap(u'A');
    EXPECT_EQ(pad.log, (QStringList {QStringLiteral("save"), QStringLiteral("changed:7"), QStringLiteral("again"),
                                     QStringLiteral("changed:7")}));
    pad.tap(u'|');
    pad.log.clear();
    // The calculator's save key is the lower-case s, not the pad's S, yet it gives the same two
    // entries in the same order.
    pad.tap(u's');
    EXPECT_EQ(pad.log, (QStringList {QStringLiteral("save"), QStringLiteral("changed:7")}));
}

TEST(BillKeyboardWidget, FilterSwallowsKeysAndAHeldCButTheTickStays)
{
    setBillSetting(1, true, true);
    for (const bool refuseClear : {false, true}) {
        ClickSoundRecorder feedback;
        BillKeyboardOptions options;
        // false swallows the key, nullopt lets it take its usual way. The return type is spelled
        // out because a lambda cannot deduce a common type from these two returns.
        options.keyFilter = [refuseClear](const QString &key) -> std::optional<bool> {
            if (key == QStringLiteral("5"))
                return false;
            if (key == QStringLiteral("C") && refuseClear)
                return false;
            return std::nullopt;
        };
        Keypad pad(options);
        pad.controller.express = QStringLiteral("12");
        // Counting starts once the pad is built: the tap on 5 makes one tick and the held C the
        // second, whether or not the filter refuses it.
        feedback.events.clear();
        pad.keypad->onKeyTap(u'5');
        EXPECT_EQ(pad.controller.express, QStringLiteral("12"));
        EXPECT_TRUE(pad.log.isEmpty()) << "a swallowed key tells the host nothing";
        EXPECT_EQ(feedback.events.count(QStringLiteral("tick")), 1) << "the tick comes before the filter";
        pad.keypad->onKeyLongPress(u'C');
        // A held C asks the filter as a tap does, so a combined payment's
        // amount cannot be cleared by holding the key.
        EXPECT_EQ(pad.controller.express, refuseClear ? QStringLiteral("12") : QString()) << refuseClear;
        EXPECT_EQ(feedback.events.count(QStringLiteral("tick")), 2);
    }
}

TEST(BillKeyboardWidget, NoTickWithoutVibration)
{
    setBillSetting(1, true, false);
    ClickSoundRecorder feedback;
    Keypad pad;
    feedback.events.clear();
    pad.keypad->onKeyTap(u'1');
    pad.keypad->onKeyLongPress(u'1');
    EXPECT_EQ(feedback.events.count(QStringLiteral("tick")), 0);
}

// The mapping is static and takes a bare event, so no widget or setting is needed. Delete carries
// no text, so its key code has to decide, while the three Key_unknown rows differ in nothing but
// their text.
TEST(BillKeyboardWidget, HardwareKeysMapOntoKeys)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        // The character of the pad key, or nullopt for a key that has none. A typed S gives
        // nullopt even though S is what Return maps to, so typing that letter does not save.
        std::optional<QChar> mapped;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, "\r", u'S'},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", u'S'},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", u'C'},
        {Qt::Key_Delete, Qt::NoModifier, "", u'C'},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", u'+'},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", u'-'},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "*", u'*'},
        {Qt::Key_Slash, Qt::KeypadModifier, "/", u'/'},
        {Qt::Key_Period, Qt::KeypadModifier, ".", u'.'},
        {Qt::Key_7, Qt::KeypadModifier, "7", u'7'},
        {Qt::Key_0, Qt::NoModifier, "0", u'0'},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, "(", u'('},
        {Qt::Key_ParenRight, Qt::ShiftModifier, ")", u')'},
        {Qt::Key_Plus, Qt::ShiftModifier, "+", u'+'},
        {Qt::Key_Minus, Qt::NoModifier, "-", u'-'},
        {Qt::Key_Period, Qt::NoModifier, ".", u'.'},
        {Qt::Key_unknown, Qt::NoModifier, "。", u'.'}, // full-width stop of a Chinese input
        {Qt::Key_unknown, Qt::NoModifier, "（", u'('},
        {Qt::Key_unknown, Qt::NoModifier, "）", u')'},
        {Qt::Key_Equal, Qt::NoModifier, "=", std::nullopt},
        {Qt::Key_A, Qt::NoModifier, "a", std::nullopt},
        {Qt::Key_S, Qt::ShiftModifier, "S", std::nullopt},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", std::nullopt},
        {Qt::Key_Left, Qt::NoModifier, "", std::nullopt},
        {Qt::Key_F5, Qt::NoModifier, "", std::nullopt},
    };
    for (const auto &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(BillKeyboardWidget::mapHardwareKeyToBillKey(event), c.mapped) << c.text << " " << c.key;
    }
}

TEST(BillKeyboardWidget, TypedKeysEditSaveAndYieldToTextFields)
{
    setBillSetting(1, true);
    Keypad pad;
    QWidget *keypad = pad.keypad;
    QTest::keyClick(keypad, Qt::Key_3);
    QKeyEvent stop(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("。"));
    QApplication::sendEvent(keypad, &stop);
    QTest::keyClick(keypad, Qt::Key_5);
    EXPECT_EQ(pad.controller.express, QStringLiteral("3.5"));
    // A held Backspace repeats; the release does nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(keypad, &repeat);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(keypad, &release);
    EXPECT_EQ(pad.controller.express, QStringLiteral("3."));
    QTest::keyClick(keypad, Qt::Key_Equal);
    EXPECT_EQ(pad.controller.express, QStringLiteral("3.")) << "the equals sign has no key";
    pad.log.clear();
    QTest::keyClick(keypad, Qt::Key_Return);
    EXPECT_TRUE(pad.log.contains(QStringLiteral("save")));
    pad.keypad->onKeyTap(u'|');
    pad.log.clear();
    QTest::keyClick(keypad, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(pad.log.contains(QStringLiteral("save"))) << "Enter saves from the calculator too";

    pad.field->setFocus();
    QApplication::processEvents();
    // Sent to the keypad although the field has the focus. A new QKeyEvent starts out accepted, so
    // the cleared flag shows that the keypad turned it down.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QApplication::sendEvent(keypad, &typed);
    EXPECT_FALSE(typed.isAccepted()) << "a text field has the focus";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    EXPECT_EQ(pad.field->text(), QStringLiteral("7"));
    EXPECT_EQ(pad.controller.express, QStringLiteral("3."));
}

TEST(BillKeyboardWidget, AutoModeShowsTheSaveBarAndIgnoresKeysUntilOpened)
{
    setBillSetting(1, true);
    BillKeyboardOptions options;
    options.autoMode = true;
    Keypad pad(options);
    // Collapsed, the keypad has no digit key to find, and a typed 4 is dropped, not kept for
    // later: once the pad is open, a second 4 gives "4" and not "44".
    ASSERT_TRUE(pad.keypad->isCollapsed());
    EXPECT_EQ(pad.keypad->key(u'1'), nullptr);
    ASSERT_NE(pad.keypad->saveBarSave(), nullptr);
    QTest::keyClick(pad.keypad, Qt::Key_4);
    EXPECT_TRUE(pad.controller.express.isEmpty());
    QTest::mouseClick(pad.keypad->saveBarSave(), Qt::LeftButton, {}, pad.keypad->saveBarSave()->rect().center());
    // The save bar logs save with no changed entry after it, unlike the S key. The exact list also
    // shows that the dropped 4 told the host nothing.
    EXPECT_EQ(pad.log, QStringList {QStringLiteral("save")});
    QTest::mouseClick(pad.keypad->saveBarOpen(), Qt::LeftButton, {}, pad.keypad->saveBarOpen()->rect().center());
    EXPECT_FALSE(pad.keypad->isCollapsed());
    ASSERT_NE(pad.keypad->key(u'4'), nullptr);
    QTest::keyClick(pad.keypad, Qt::Key_4);
    EXPECT_EQ(pad.controller.express, QStringLiteral("4"));
}

TEST(BillKeyboardWidget, FacesFollowTheDialpadAndCalcSettings)
{
    // The strings list the faces row by row, three keys to a row on the pad and four on the
    // calculator. Of the values tried, 2 alone puts 7, 8 and 9 on top; 0 and 3 give the same order
    // as 1.
    EXPECT_EQ(BillKeyboardWidget::padKeys(1), QStringLiteral("123456789A0."));
    EXPECT_EQ(BillKeyboardWidget::padKeys(0), QStringLiteral("123456789A0."));
    EXPECT_EQ(BillKeyboardWidget::padKeys(2), QStringLiteral("789456123A0."));
    EXPECT_EQ(BillKeyboardWidget::calculatorKeys(2), QStringLiteral("789(456*123+.0C-"));
    EXPECT_EQ(BillKeyboardWidget::calculatorKeys(3), QStringLiteral("123(456*789+.0C-"));

    for (const int dialpad : {1, 2}) {
        setBillSetting(dialpad, true);
        Keypad pad;
        const QChar top = dialpad == 2 ? u'7' : u'1';
        const QChar bottom = dialpad == 2 ? u'1' : u'7';
        // Keys may sit in different containers, so positions are compared in the keypad's own
        // coordinates.
        EXPECT_LT(pad.keypad->key(top)->mapTo(pad.keypad, QPoint()).y(),
                  pad.keypad->key(bottom)->mapTo(pad.keypad, QPoint()).y());
        ZyTextButton *save = pad.keypad->key(u'S');
        EXPECT_EQ(save->height(), 2 * pad.keypad->key(u'1')->height() + 6) << "S spans two rows";
        // Four fifths for the digits beside the calculator toggle.
        EXPECT_NEAR(double(pad.keypad->key(u'C')->width()), (pad.keypad->width() - 24) / 5.0 * 1.0, 8);
        pad.tap(u'|');
        EXPECT_LT(pad.keypad->key(top)->mapTo(pad.keypad, QPoint()).y(),
                  pad.keypad->key(bottom)->mapTo(pad.keypad, QPoint()).y());
    }

    setBillSetting(1, false);
    // Without the calculator there is no | key, and + and - are halves of a split key. The first
    // click makes "8+", the second turns it into "8-", by the same replacing rule as on the
    // calculator.
    Keypad split;
    EXPECT_EQ(split.keypad->key(u'|'), nullptr);
    ZyTextButton *plus = split.keypad->splitHalf(u'+');
    ASSERT_NE(plus, nullptr);
    split.controller.express = QStringLiteral("8");
    QTest::mouseClick(plus, Qt::LeftButton, {}, plus->rect().center());
    QTest::mouseClick(split.keypad->splitHalf(u'-'), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(split.controller.express, QStringLiteral("8-"));
}

TEST(BillKeyboardWidget, RestoreFocusLivesAsLongAsTheKeypad)
{
    setBillSetting(1, true);
    BillKeyboardController controller;
    {
        Keypad pad;
        ASSERT_TRUE(bool(pad.controller.restoreFocus));
        pad.field->setFocus();
        QApplication::processEvents();
        pad.controller.restoreFocus();
        EXPECT_TRUE(processEventsUntil([&] { return pad.keypad->hasFocus(); }));
    }
    auto keypad = std::make_unique<BillKeyboardWidget>(controller, BillKeyboardOptions {});
    EXPECT_TRUE(bool(controller.restoreFocus));
    keypad.reset();
    // An empty callback is something a host can test for; one left behind would reach into the
    // deleted widget.
    EXPECT_FALSE(bool(controller.restoreFocus));
}

} // namespace
