/*
 * Drives the page that sets or checks a PIN or a pattern, with key clicks, taps, drawn strokes and
 * hand-moved timers. A setting page wants the same code twice and finishes with its text. A
 * checking page compares with the expected code or asks a verifier coroutine, and on success calls
 * onSuccess if there is one and otherwise finishes with true. The step to the second entry and the
 * clearing of a wrong PIN wait for kStepMs, so the tests advance the timers between entries.
 * Whatever a page finishes with lands in the fixture's results.
 */
#include "features/settings/lock/pin_code_page.h"

#include "app/profile/app_lock_attempts.h"
#include "common/app_locale.h"
#include "common/translation_service.h"
#include "common/clock.h"
#include "features/settings/lock/gesture_view.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "support/manual_timer_source.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PinCodePageTest : public ::testing::Test
{
protected:
    // Connected before the page is handed out, so no result can be missed. All pages of a test
    // write to the same list, and they have to go before the fixture does because the slot
    // captures it.
    std::unique_ptr<PinCodePage> page(PinCodePageOptions options)
    {
        auto made = std::make_unique<PinCodePage>(std::move(options));
        QObject::connect(made.get(), &PinCodePage::finished, [this](const QVariant &result) {
            results.append(result);
        });
        return made;
    }
    // Sends real key events to the widget, unlike onCodeTap, which enters a digit directly. The
    // conversion to Latin-1 suits plain digits only.
    static void type(QWidget *target, const QString &digits)
    {
        for (const QChar digit : digits)
            QTest::keyClick(target, digit.toLatin1());
    }
    // Draws one stroke through the points given by index.
    void draw(PinCodePage &target, const QList<int> &indices)
    {
        // Each move first waits out the pad's throttle; without that the pad would drop moves and
        // the stroke would lack points.
        GestureView *pad = target.gestureView();
        pad->pointerDown();
        for (const int index : indices) {
            timers.advance(GestureView::kMoveIntervalMs);
            const Point &point = pad->state().points.at(index);
            pad->pointerMove({point.x, point.y});
        }
        pad->pointerUp();
    }

    ScopedManualTimers timers;
    QVariantList results;
};

// Goes through a pair that does not match and then one that does. The first pair is 1234 and 1235,
// which returns the page to the start, so the good pair needs both of its entries typed anew.
TEST_F(PinCodePageTest, ANewPinIsTypedTwice)
{
    auto setting = page({.isSetting = true, .showClose = true});
    EXPECT_EQ(setting->titleText(), QStringLiteral("请输入新密码"));
    type(setting.get(), QStringLiteral("12345"));
    EXPECT_EQ(setting->inputCode(), QStringLiteral("1234")) << "a fifth digit before the step is dropped";
    timers.advance(PinCodePage::kStepMs);
    EXPECT_TRUE(setting->isConfirm());
    EXPECT_EQ(setting->inputCode(), QString());
    EXPECT_EQ(setting->titleText(), QStringLiteral("请再次输入密码"));

    type(setting.get(), QStringLiteral("1235"));
    EXPECT_EQ(setting->tipMessage(), QStringLiteral("两次密码不一致，请重新输入"));
    EXPECT_FALSE(setting->isConfirm()) << "a mismatch goes back to the first entry";
    timers.advance(PinCodePage::kStepMs);
    EXPECT_EQ(setting->inputCode(), QString());

    type(setting.get(), QStringLiteral("4321"));
    EXPECT_TRUE(setting->tipMessage().isEmpty()) << "a digit clears the message";
    timers.advance(PinCodePage::kStepMs);
    // The second entry mixes the page's own keys, Backspace, the numeric keypad and the digit row:
    // 4, 3, the 3 removed, 3 again, 2, 1 makes 4321.
    setting->onCodeTap(4);
    setting->onCodeTap(3);
    QTest::keyClick(setting.get(), Qt::Key_Backspace);
    setting->onCodeTap(3);
    QTest::keyClick(setting.get(), Qt::Key_2, Qt::KeypadModifier);
    QTest::keyClick(setting.get(), Qt::Key_1);
    // The result is there with the last digit, before the timers move again. Being the only one,
    // it also shows that the mismatched pair reported nothing.
    EXPECT_EQ(results, QVariantList {QStringLiteral("4321")});
}

TEST_F(PinCodePageTest, KeysOfThePinPad)
{
    auto verifying = page({.expectedPin = QStringLiteral("1234")});
    verifying->onCodeTap(7);
    QTest::keyClick(verifying.get(), Qt::Key_Backspace);
    QTest::keyClick(verifying.get(), Qt::Key_Backspace);
    EXPECT_EQ(verifying->inputCode(), QString()) << "Backspace on an empty entry does nothing";

    QTest::keyClick(verifying.get(), Qt::Key_A);
    QTest::keyClick(verifying.get(), Qt::Key_Space);
    EXPECT_EQ(verifying->inputCode(), QString());
    // Built by hand because keyClick does not tell whether the event was accepted. An ignored key
    // goes on to the parent widget, which is how a surrounding dialog gets its Escape.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(verifying.get(), &escape);
    EXPECT_FALSE(escape.isAccepted()) << "Escape is left to the dialog";
    // The last argument marks the event as an auto-repeat. Key and text are those of a valid
    // digit, so only that mark can be the reason it is refused.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), true);
    QApplication::sendEvent(verifying.get(), &repeated);
    EXPECT_EQ(verifying->inputCode(), QString()) << "a held digit does not repeat";

    auto gesture = page({.expectedGesture = QStringLiteral("[0, 1, 2, 5]"), .isGesture = true});
    type(gesture.get(), QStringLiteral("1234"));
    EXPECT_EQ(gesture->inputCode(), QString()) << "digits are ignored on the gesture pad";
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(PinCodePageTest, VerifyingReportsAWrongCodeAndKeepsThePageForItsCaller)
{
    int successes = 0;
    auto verifying = page({.expectedPin = QStringLiteral("1234"), .onSuccess = [&successes] { ++successes; }});
    EXPECT_EQ(verifying->titleText(), QStringLiteral("请输入您的密码"));
    // The right digits in the wrong order, so a comparison that ignored the order would let this
    // through.
    type(verifying.get(), QStringLiteral("1243"));
    EXPECT_EQ(verifying->tipMessage(), QStringLiteral("密码错误，解锁失败"));
    // The wrong digits stay in view at first; the step timer clears them, not the failed check.
    EXPECT_EQ(verifying->inputCode(), QStringLiteral("1243"));
    timers.advance(PinCodePage::kStepMs);
    EXPECT_EQ(verifying->inputCode(), QString()) << "cleared with the shake";
    type(verifying.get(), QStringLiteral("1234"));
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(results.isEmpty()) << "with onSuccess the page stays";

    // Without onSuccess the page itself finishes with true. The page before it added nothing to
    // results, so the list holds just this one value.
    auto closing = page({.expectedPin = QStringLiteral("1234")});
    type(closing.get(), QStringLiteral("1234"));
    EXPECT_EQ(results, QVariantList {true});
}

// The confirming step's title, in a language that says it at more length,
// shows whole in the dialog's width.
TEST_F(PinCodePageTest, TheGestureConfirmTitleShowsWhole)
{
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    // The other tests compare with the Chinese texts, so the guard puts that language back even
    // when an ASSERT leaves the test early.
    const auto chinese = qScopeGuard([] {
        TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
    });
    auto setting = page({.isSetting = true, .showClose = true, .isGesture = true});
    // The width is fixed before the page is shown, so the title is laid out and wrapped at the
    // width under test.
    setting->setFixedWidth(328);
    setting->QWidget::show();
    draw(*setting, {0, 1, 2, 5});
    timers.advance(PinCodePage::kStepMs);
    ASSERT_TRUE(setting->isConfirm());
    // Lets the layout take in the confirming title before its box is measured.
    QApplication::processEvents();
    auto *title = setting->findChild<QLabel *>(QStringLiteral("pinTitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->text(), translate(QStringLiteral("再次绘制解锁图案")));
    const QRect box = title->contentsRect();
    // Measures the text with the label's own font, alignment and wrapping. The box is as wide as
    // the label and practically without limit in height, so a title that needs more lines than it
    // has room for shows up as a greater height.
    const QRect needed = QFontMetrics(title->font())
                             .boundingRect(QRect(0, 0, box.width(), 10000),
                                           int(title->alignment()) | (title->wordWrap() ? Qt::TextWordWrap : 0),
                                           title->text());
    EXPECT_LE(needed.width(), box.width()) << title->text().toStdString();
    EXPECT_LE(needed.height(), box.height()) << title->text().toStdString();
}

TEST_F(PinCodePageTest, GesturesAreSetTwiceAndNeedFourPoints)
{
    auto setting = page({.isSetting = true, .showClose = true, .isGesture = true});
    EXPECT_EQ(setting->titleText(), QStringLiteral("绘制解锁图案"));
    // One, two and three points, all the lengths below the limit. Such a stroke leaves the page at
    // its first entry, ready for the next.
    for (const QList<int> &shortStroke : {QList<int> {4}, QList<int> {0, 1}, QList<int> {0, 1, 2}}) {
        draw(*setting, shortStroke);
        EXPECT_EQ(setting->tipMessage(), QStringLiteral("至少需要4个点"));
        EXPECT_FALSE(setting->isConfirm());
    }
    draw(*setting, {0, 1, 2, 5});
    timers.advance(PinCodePage::kStepMs);
    EXPECT_TRUE(setting->isConfirm());
    EXPECT_EQ(setting->firstPattern(), (QList<int> {0, 1, 2, 5}));
    EXPECT_EQ(setting->titleText(), QStringLiteral("再次绘制解锁图案"));

    // Four points, so the length is fine, and only the last one differs from the first pattern.
    draw(*setting, {0, 1, 2, 4});
    EXPECT_EQ(setting->tipMessage(), QStringLiteral("两次手势不一致，请重新设置"));
    EXPECT_FALSE(setting->isConfirm());
    EXPECT_EQ(setting->firstPattern(), (QList<int> {0, 1, 2, 5})) << "the preview keeps the old first pattern";

    // Down and up without a move in between makes a stroke that chose nothing. It clears the
    // message but sets no pattern and brings up no new complaint.
    setting->gestureView()->pointerDown();
    EXPECT_TRUE(setting->tipMessage().isEmpty()) << "touching the pad clears the message";
    setting->gestureView()->pointerUp();
    // After the mismatch a new first pattern is taken and has to be confirmed in turn; the kept
    // preview does not count as the first half.
    draw(*setting, {8, 7, 6, 3});
    timers.advance(PinCodePage::kStepMs);
    draw(*setting, {8, 7, 6, 3});
    EXPECT_EQ(results, QVariantList {QStringLiteral("[8, 7, 6, 3]")});
    // This text form is also the one in which expectedGesture is given, so setting and checking
    // have to agree on it down to the blanks.
    EXPECT_EQ(PinCodePage::patternText({0, 1, 2, 5}), QStringLiteral("[0, 1, 2, 5]"));
}

TEST_F(PinCodePageTest, TheSwitchKeepsTheEntryAndTheLockScreenWaitsForTheCheck)
{
    // Empty until the verifier runs, which keeps "never asked" apart from "asked with an empty
    // code".
    std::optional<QString> asked;
    bool answer = false;
    bool holding = true;
    // Stays pending for as long as holding is set, so the test can look at the page in the middle
    // of a check. The code is taken by value: the coroutine keeps its own copy across each
    // co_await. The answer is read only after the wait ends.
    auto verifier = [&](bool gesture, QString code) -> QCoro::Task<bool> {
        asked = (gesture ? QStringLiteral("gesture ") : QStringLiteral("pin ")) + code;
        while (holding)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return answer;
    };
    int unlocks = 0;
    auto lockScreen = page({.onSuccess = [&unlocks] { ++unlocks; },
                            .isGesture = true,
                            .canSwitch = true,
                            .isFullPage = true,
                            .verifier = verifier});
    EXPECT_TRUE(lockScreen->isGestureMode());
    // The code typed after the switch has to reach the verifier marked as a PIN, although the page
    // opened on the gesture pad.
    lockScreen->switchMode();
    EXPECT_FALSE(lockScreen->isGestureMode());
    type(lockScreen.get(), QStringLiteral("2580"));
    ASSERT_TRUE(lockScreen->isChecking());
    EXPECT_EQ(asked, QStringLiteral("pin 2580"));
    type(lockScreen.get(), QStringLiteral("1"));
    EXPECT_EQ(lockScreen->inputCode(), QStringLiteral("2580")) << "no input while the check runs";
    answer = true;
    holding = false;
    // Waits with the event loop running, which the sleeping coroutine needs in order to resume.
    QTRY_VERIFY(!lockScreen->isChecking());
    EXPECT_EQ(unlocks, 1);
}

TEST_F(PinCodePageTest, FiveWrongCodesMakeEveryPadWaitAcrossANewStore)
{
    const QString key = QStringLiteral("kStorageLockFailures");
    KeyValueStore::instance().open(applicationFolderPath());
    // The count lives in the store and would outlast a test, so leftovers are removed here and
    // again at the end; an old count would reach the limit too early.
    KeyValueStore::instance().remove(key);
    // The thirty seconds are measured on this clock, while the page's short steps run on the
    // manual timers. The two are moved separately.
    ScopedFixedClock clock(QDateTime(QDate(2026, 8, 1), QTime(8, 0)));
    {
        // One counter shared by both pages: four wrong PINs and then one wrong pattern make five,
        // and the fifth starts the wait.
        AppLockAttempts attempts(KeyValueStore::instance());
        auto pin = page({.expectedPin = QStringLiteral("1234"), .attempts = &attempts});
        for (int i = 0; i < 4; ++i) {
            type(pin.get(), QStringLiteral("0000"));
            EXPECT_EQ(pin->tipMessage(), QStringLiteral("密码错误，解锁失败"));
            timers.advance(PinCodePage::kStepMs);
        }
        auto gesture = page({.expectedGesture = QStringLiteral("[0, 1, 2, 5]"), .isGesture = true,
                             .attempts = &attempts});
        draw(*gesture, {0, 1, 2, 4});
        EXPECT_EQ(gesture->tipMessage(), QStringLiteral("错误次数过多，请30秒后再试")) << "PIN and gesture together";
    }
    // A new object over the same store plays the restart. It has to find the failures there, as
    // the object that counted them is gone.
    AppLockAttempts afterRestart(KeyValueStore::instance());
    auto pin = page({.expectedPin = QStringLiteral("1234"), .attempts = &afterRestart});
    type(pin.get(), QStringLiteral("1234"));
    EXPECT_TRUE(results.isEmpty()) << "even the right code waits";
    EXPECT_EQ(pin->tipMessage(), QStringLiteral("错误次数过多，请30秒后再试"));
    // Gives the refused entry its step before the code is typed again. This does not shorten the
    // wait, which only the clock can end.
    timers.advance(PinCodePage::kStepMs);
    // Exactly thirty seconds after the last failure, so the wait is over at the thirtieth second
    // itself.
    clock.set(QDateTime(QDate(2026, 8, 1), QTime(8, 0, 30)));
    type(pin.get(), QStringLiteral("1234"));
    EXPECT_EQ(results, QVariantList {true});
    EXPECT_EQ(afterRestart.failures(), 0) << "a right code clears the count";
    KeyValueStore::instance().remove(key);
}

} // namespace

namespace {

// Every key of the keypad stands inside the page, at most 240 wide, whether
// the page opens on the keypad or switches to it from the gesture pad.
TEST_F(PinCodePageTest, TheKeypadFitsItsPageInEveryLayout)
{
    struct Case
    {
        const char *name;
        PinCodePageOptions options;
        QSize size;
    };
    const Case cases[] = {
        {"setting dialog", {.isSetting = true, .showClose = true}, QSize(420, 720)},
        {"lock screen", {.isFullPage = true}, QSize(560, 640)},
        {"lock screen from the gesture pad",
         {.expectedGesture = QStringLiteral("[0, 1, 2, 5]"), .isGesture = true, .canSwitch = true, .isFullPage = true},
         QSize(560, 640)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        auto shown = page(test.options);
        shown->resize(test.size);
        shown->QWidget::show();
        QApplication::processEvents();
        // Only the last case opens on the gesture pad; it gets its keypad by switching after the
        // page already has its size.
        if (shown->isGestureMode())
            shown->switchMode();
        // The switch changes the layout, and the positions below are right only once that has been
        // worked through.
        QApplication::processEvents();
        auto *keypad = shown->findChild<QWidget *>(QStringLiteral("pinKeypad"));
        ASSERT_TRUE(keypad);
        EXPECT_LE(keypad->width(), 240);
        const QList<QAbstractButton *> keys = keypad->findChildren<QAbstractButton *>();
        ASSERT_EQ(keys.size(), 11) << "ten digits and Backspace; the twelfth place stays empty";
        for (QAbstractButton *key : keys) {
            // A key's position is relative to its parent, so it is mapped to the page before the
            // two rectangles are compared.
            const QRect onPage(key->mapTo(shown.get(), QPoint(0, 0)), key->size());
            EXPECT_TRUE(shown->rect().contains(onPage)) << key->objectName().toStdString() << " lies outside the page";
        }
    }
}

} // namespace
