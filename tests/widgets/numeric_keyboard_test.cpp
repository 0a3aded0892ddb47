/*
 * Checks the on-screen digit pad: its key order, what taps, holds and typed keys do to the text,
 * its sound and tick, and its size and colours. BillSettingsScope fixes the profile settings for
 * one case, and Keypad then builds a shown keyboard over an observable text and records what the
 * keyboard reports. Tests act through tap() or Qt's test input and compare the text with the
 * reports. The scope is declared before the Keypad, so the settings outlast the keyboard.
 */
#include "app/app_theme.h"
#include "app/data_center.h"
#include "support/click_sound_recorder.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Sets the digit-pad settings of the profile for one case.
class BillSettingsScope
{
public:
    // The profile is saved in the initialiser, before the body replaces it. The body changes a
    // copy, so the other settings keep their values.
    BillSettingsScope(int dialpad, bool vibrate)
        : saved_(DataCenter::instance().profile().get())
    {
        ProfileBean profile = saved_;
        profile.bill_setting.dialpad = dialpad;
        profile.bill_setting.vibrate = vibrate;
        DataCenter::instance().profile().replace(profile);
    }
    // Puts the whole saved profile back, also when a failed ASSERT leaves the test early.
    ~BillSettingsScope() { DataCenter::instance().profile().replace(saved_); }

private:
    ProfileBean saved_;
};

// Owns the text, the keyboard working on it and the list of reports. The keyboard is declared last
// and so destroyed first, while the text and the list still exist.
struct Keypad
{
    explicit Keypad(NumericKeyboard::Options options = {}, const QString &start = QString())
        : value(start)
    {
        // Replaces any onChanged passed in. The callback holds this, so a Keypad has to stay where
        // it was built.
        options.onChanged = [this](const QString &text) { reported.append(text); };
        keyboard = std::make_unique<NumericKeyboard>(value, std::move(options));
        keyboard->resize(360, keyboard->preferredHeight());
        keyboard->show();
    }

    // Clicks the middle of the key for the character. The ASSERT on a missing key ends tap()
    // alone; the calling test is marked failed but goes on.
    void tap(QChar character) const
    {
        ZyTextButton *key = keyboard->key(character);
        ASSERT_NE(key, nullptr) << QString(character).toStdString();
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    }

    Observable<QString> value;
    QStringList reported;
    std::unique_ptr<NumericKeyboard> keyboard;
};

TEST(NumericKeyboard, TheKeyOrderFollowsTheDialpadSetting)
{
    // 0 and 1 both put 1 to 3 on top, 2 puts 7 to 9 there, and a hidden point leaves a space in
    // its place so that the other keys do not shift.
    EXPECT_EQ(NumericKeyboard::layoutText(1, false), QStringLiteral("123456789.0C"));
    EXPECT_EQ(NumericKeyboard::layoutText(0, false), QStringLiteral("123456789.0C"));
    EXPECT_EQ(NumericKeyboard::layoutText(2, false), QStringLiteral("789456123.0C"));
    EXPECT_EQ(NumericKeyboard::layoutText(2, true), QStringLiteral("789456123 0C"));

    for (const auto &[dialpad, topLeft] : {std::pair {1, u'1'}, std::pair {2, u'7'}}) {
        BillSettingsScope settings(dialpad, false);
        Keypad keypad;
        ZyTextButton *first = keypad.keyboard->key(topLeft);
        ASSERT_NE(first, nullptr);
        // Top left, below the 4-point padding and the key's 2-point margin.
        EXPECT_EQ(first->geometry().topLeft(), QPoint(6, 6)) << dialpad;
        EXPECT_EQ(first->height(), 56);
    }
}

TEST(NumericKeyboard, KeysAppendAndCTakesTheLastCharacterAway)
{
    BillSettingsScope settings(1, false);
    Keypad keypad;
    keypad.tap(u'1');
    keypad.tap(u'.');
    // The pad does not judge the text: a second point is appended like any other character.
    keypad.tap(u'.');
    EXPECT_EQ(keypad.value.get(), QStringLiteral("1.."));
    keypad.tap(u'C');
    EXPECT_EQ(keypad.value.get(), QStringLiteral("1."));
    // Reports carry the whole text after the change, not the character tapped.
    EXPECT_EQ(keypad.reported,
              QStringList({QStringLiteral("1"), QStringLiteral("1."), QStringLiteral("1.."), QStringLiteral("1.")}));

    // "C" on an empty text changes nothing and tells nobody.
    Keypad empty;
    empty.tap(u'C');
    EXPECT_TRUE(empty.value.get().isEmpty());
    EXPECT_TRUE(empty.reported.isEmpty());
}

TEST(NumericKeyboard, HoldingCEmptiesTheTextAndHoldingADigitAddsNothing)
{
    // The vibrate setting is on because the tick is how the loop below knows that a press has
    // counted as a hold.
    BillSettingsScope settings(1, true);
    ClickSoundRecorder recorder;
    Keypad keypad({}, QStringLiteral("12.5"));
    for (const QChar character : {u'C', u'7'}) {
        ZyTextButton *key = keypad.keyboard->key(character);
        QTest::mousePress(key, Qt::LeftButton, {}, key->rect().center());
        // The button stays down until the tick arrives; releasing sooner would make it a tap.
        ASSERT_TRUE(processEventsUntil([&] { return recorder.events.contains(QStringLiteral("tick")); }));
        QTest::mouseRelease(key, Qt::LeftButton, {}, key->rect().center());
        // Without this the tick from holding "C" would satisfy the wait for "7" at once.
        recorder.events.clear();
    }
    EXPECT_TRUE(keypad.value.get().isEmpty());
    // The single report is the emptied text: neither letting go of "C" nor holding "7" adds
    // another.
    EXPECT_EQ(keypad.reported, QStringList({QString()}));
}

TEST(NumericKeyboard, TheTickFollowsTheVibrateSettingAndEveryKeyClicks)
{
    for (const bool vibrate : {true, false}) {
        BillSettingsScope settings(1, vibrate);
        ClickSoundRecorder recorder;
        Keypad keypad;
        keypad.tap(u'5');
        const QStringList expected = vibrate ? QStringList({QStringLiteral("sound"), QStringLiteral("tick")})
                                             : QStringList({QStringLiteral("sound")});
        EXPECT_EQ(recorder.events, expected) << vibrate;
    }
}

TEST(NumericKeyboard, AHiddenPointLeavesAnEmptyCellThatTakesNoTaps)
{
    BillSettingsScope settings(1, false);
    Keypad keypad({.hideDot = true});
    EXPECT_EQ(keypad.keyboard->key(u'.'), nullptr);
    const ZyTextButton *zero = keypad.keyboard->key(u'0');
    // The bottom-left cell, left of "0".
    const QPoint blank(zero->geometry().left() - zero->width() / 2, zero->geometry().center().y());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(keypad.keyboard.get()));
    // The click goes to the window, not to a chosen widget, so Qt itself finds what lies under the
    // point. The window has to be exposed for that.
    QTest::mouseClick(keypad.keyboard->windowHandle(), Qt::LeftButton, {}, blank);
    QTest::keyClick(keypad.keyboard.get(), Qt::Key_Period);
    EXPECT_TRUE(keypad.value.get().isEmpty());
    EXPECT_TRUE(keypad.reported.isEmpty());
}

TEST(NumericKeyboard, PreferredHeightMakesRoomForTheHeader)
{
    Observable<QString> value;
    NumericKeyboard plain(value);
    // Four rows of 60 (a 56-point key with a 2-point margin above and below) and 4 points of
    // padding at both ends: 240 + 8 = 248. The header adds 20.
    EXPECT_EQ(plain.preferredHeight(), 248);
    EXPECT_EQ(plain.sizeHint().height(), 248);
    NumericKeyboard headed(value, {.header = new QLabel(QStringLiteral("剩余 10"))});
    EXPECT_EQ(headed.preferredHeight(), 268);
    headed.resize(360, headed.preferredHeight());
    headed.show();
    // The keys start below the 20-point strip.
    EXPECT_EQ(headed.key(u'1')->mapTo(&headed, QPoint()).y(), 20 + 6);
}

TEST(NumericKeyboard, TypedKeysDoWhatTheKeysOnScreenDo)
{
    BillSettingsScope settings(1, false);
    Keypad keypad;
    NumericKeyboard *keyboard = keypad.keyboard.get();
    EXPECT_EQ(keyboard->focusPolicy(), Qt::StrongFocus);
    QTest::keyClicks(keyboard, QStringLiteral("12"));
    // A comma is entered as a point, and the "x" further down is ignored, so the text is "12.5".
    QTest::keyClick(keyboard, Qt::Key_Comma);
    QTest::keyClick(keyboard, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClicks(keyboard, QStringLiteral("x"));
    EXPECT_EQ(keypad.value.get(), QStringLiteral("12.5"));
    QTest::keyClick(keyboard, Qt::Key_Backspace);
    EXPECT_EQ(keypad.value.get(), QStringLiteral("12."));

    // A key with the focus hands typed characters on to the keypad.
    ZyTextButton *nine = keyboard->key(u'9');
    // The character typed counts, not the key that has the focus: "0" is added. Space presses the
    // focused key itself and adds "9".
    QTest::keyClicks(nine, QStringLiteral("0"));
    EXPECT_EQ(keypad.value.get(), QStringLiteral("12.0"));
    QTest::keyClick(nine, Qt::Key_Space);
    EXPECT_EQ(keypad.value.get(), QStringLiteral("12.09"));

    // Control with Backspace empties the text, as holding "C" does.
    QTest::keyClick(keyboard, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(keypad.value.get().isEmpty());
    EXPECT_EQ(keypad.reported.last(), QString());
}

TEST(NumericKeyboard, KeysAreCardsOnThePageBackground)
{
    for (const bool dark : {false, true}) {
        useDarkAppearance(dark);
        BillSettingsScope settings(1, false);
        Keypad keypad;
        const QImage picture = keypad.keyboard->grab().toImage();
        const StandardThemeData &theme = AppTheme::instance().installed();
        // Pixel (1, 1) lies within the 4-point padding, where no key covers the background.
        EXPECT_EQ(picture.pixelColor(1, 1), theme.pageBackground) << dark;
        const QRect key = keypad.keyboard->key(u'1')->geometry();
        // Beside the label, inside the rounded corners.
        EXPECT_EQ(picture.pixelColor(key.left() + 10, key.center().y()), theme.card) << dark;
        EXPECT_EQ(keypad.keyboard->key(u'1')->foregroundNow(), theme.largeBodyText) << dark;
    }
}

} // namespace
