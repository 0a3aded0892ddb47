/*
 * Drives a confirmation dialog that asks the user to type a shown four-digit code, and checks its
 * three outcomes: true for the right code, false for the cancel button, and no value for Escape or
 * a click outside. The fixture fixes the code before showing the dialog, then waits for the dialog
 * to settle and its field to take the focus, because keys are sent to the focused widget. Each
 * test holds the pending task while it acts on the dialog and awaits it afterwards. A window and a
 * sound recorder shared through the fixture show what stayed open and which feedback was given.
 */
#include "widgets/pin_code_confirm.h"

#include "support/dialog_test_window.h"

#include "app/app_theme.h"
#include "common/color_ext.h"
#include "support/click_sound_recorder.h"
#include "widgets/pin_code_field.h"
#include "widgets/zy_cupertino_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class PinCodeConfirm : public ::testing::Test
{
protected:
    void TearDown() override
    {
        window.waitUntilClear();
        // The code source is set on the class, not on one dialog, so it would otherwise carry over
        // into later tests.
        PinCodeConfirmDialog::setCodeSource({});
    }

    QCoro::Task<std::optional<bool>> open(int code, std::optional<QString> tip = {},
                                          std::optional<QString> cancelText = {})
    {
        // Set before show(), so that the dialog opens with the wanted code. The number is captured
        // by value because the source is still in place after this function returns.
        PinCodeConfirmDialog::setCodeSource([code] { return code; });
        QCoro::Task<std::optional<bool>> shown = PinCodeConfirmDialog::show(
            QStringLiteral("删除"), QStringLiteral("确定删除【日常】账本吗？"), std::move(tip), std::move(cancelText));
        ZyDialogRoute *route = window.settledTop();
        // Assigned on every call, so a dialog that failed to open leaves null here and not the
        // pointer of an earlier one. Callers check it before use.
        dialog = route ? qobject_cast<PinCodeConfirmDialog *>(route->content()) : nullptr;
        if (dialog)
            processEventsUntil([this] { return dialog->field()->hasFocus(); });
        // Still pending: the caller has to act on the dialog before awaiting it.
        return shown;
    }

    void type(const QString &keys) { QTest::keyClicks(QApplication::focusWidget(), keys); }

    ClickSoundRecorder recorder;
    DialogTestWindow window;
    PinCodeConfirmDialog *dialog = nullptr;
};

TEST_F(PinCodeConfirm, TheShownCodeTypedWithItsLeadingZerosConfirms)
{
    QCoro::Task<std::optional<bool>> shown = open(7);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->code(), QStringLiteral("0007"));
    EXPECT_TRUE(dialog->codeLine()->text().contains(QStringLiteral(">0007<")));
    EXPECT_TRUE(dialog->codeLine()->text().contains(QStringLiteral("输入确认码：")));
    EXPECT_EQ(window.top()->frame()->width(), PinCodeConfirmDialog::kMaxWidth + 2 * PinCodeConfirmDialog::kSideMargin);
    // The cell that takes the first digit is tinted and the focus is there.
    EXPECT_EQ(dialog->field()->cellFill(0).alpha(), 51);
    EXPECT_EQ(dialog->field()->cellFill(1).alpha(), 0);
    type(QStringLiteral("7"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("7"));
    // Takes the trial 7 away, so that the digits that follow start from an empty field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    type(QStringLiteral("000"));
    EXPECT_TRUE(recorder.events.isEmpty());
    // The fourth digit completes 0007 and confirms by itself; no button is pressed.
    type(QStringLiteral("7"));
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<bool>(true));
    // The completed entry gives one firm knock, nothing before.
    EXPECT_EQ(recorder.events, QStringList {QStringLiteral("impact")});
}

TEST_F(PinCodeConfirm, AWrongCodeStaysForCorrectionAndDeletingADigitClearsTheError)
{
    QCoro::Task<std::optional<bool>> shown = open(42);
    ASSERT_NE(dialog, nullptr);
    // The code is 0042, so only the last digit is wrong and one Backspace is enough to correct it.
    type(QStringLiteral("0041"));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("验证错误"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("0041"));
    EXPECT_EQ(dialog->field()->cellFill(2), ColorExt::withSafeOpacity(AppTheme::googleRed(), 0.1));
    // The error line makes room for itself under the cells.
    EXPECT_TRUE(processEventsUntil([this] { return dialog->field()->height() > PinCodeField::kCellSize; }));
    // A fifth digit does not fit.
    type(QStringLiteral("2"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("0041"));
    // A wrong code must leave the dialog open.
    ASSERT_EQ(window.routes().size(), 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(dialog->errorText(), QString());
    // With 004 left in the field the first cell is neither in error nor next in line, so its tint
    // is gone.
    EXPECT_EQ(dialog->field()->cellFill(0).alpha(), 0);
    type(QStringLiteral("2"));
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<bool>(true));
    // One knock for each complete entry, the wrong one and the right one. The refused fifth digit
    // gives none.
    EXPECT_EQ(recorder.events.count(QStringLiteral("impact")), 2);
}

TEST_F(PinCodeConfirm, LettersAreIgnoredAndAPastedCodeKeepsItsDigits)
{
    QCoro::Task<std::optional<bool>> shown = open(1234);
    ASSERT_NE(dialog, nullptr);
    type(QStringLiteral("ab"));
    EXPECT_EQ(dialog->field()->text(), QString());
    // Only the hyphen and the space are dropped. The four digits left fill the field, so pasting
    // alone confirms.
    QGuiApplication::clipboard()->setText(QStringLiteral("12-34 "));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<bool>(true));
}

TEST_F(PinCodeConfirm, CancelGivesFalseAndTheOtherWaysGiveNothing)
{
    QCoro::Task<std::optional<bool>> cancelled = open(1, std::nullopt, QStringLiteral("不删了"));
    ASSERT_NE(dialog, nullptr);
    auto *label = dialog->cancelButton()->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("不删了"));
    EXPECT_EQ(dialog->cancelButton()->fillNow(), QColor(227, 227, 227));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(cancelled)), std::optional<bool>(false));
    // The closing dialog has to be gone before the next one opens, or the fixture could pick it up
    // as the top one.
    window.waitUntilClear();

    QCoro::Task<std::optional<bool>> escaped = open(1);
    ASSERT_NE(dialog, nullptr);
    window.pressEscape();
    // No value differs from the false of the cancel button, so a caller can tell a refusal from a
    // dialog that was merely left.
    EXPECT_EQ(awaitTask(std::move(escaped)), std::nullopt);
    window.waitUntilClear();

    QCoro::Task<std::optional<bool>> outside = open(1);
    ASSERT_NE(dialog, nullptr);
    window.clickBarrier();
    EXPECT_EQ(awaitTask(std::move(outside)), std::nullopt);
}

TEST_F(PinCodeConfirm, AnEmptyTipShowsNoLineAndAGivenOneDoes)
{
    for (const QString &tip : {QString(), QStringLiteral("此操作不可逆!")}) {
        QCoro::Task<std::optional<bool>> shown = open(1, tip);
        ASSERT_NE(dialog, nullptr);
        auto *line = dialog->findChild<QLabel *>(QStringLiteral("DialogTip"));
        // A tip that is given but empty must add no label at all, not a blank line.
        EXPECT_EQ(line != nullptr, !tip.isEmpty()) << tip.toStdString();
        if (line) {
            EXPECT_EQ(line->text(), tip);
        }
        window.pressEscape();
        awaitTask(std::move(shown));
        window.waitUntilClear();
    }
}

TEST(PinCodeConfirmTexts, CodesArePaddedAndLongTextsMayBreakBetweenAnyTwoCharacters)
{
    EXPECT_EQ(PinCodeConfirmDialog::formatCode(0), QStringLiteral("0000"));
    EXPECT_EQ(PinCodeConfirmDialog::formatCode(42), QStringLiteral("0042"));
    EXPECT_EQ(PinCodeConfirmDialog::formatCode(9999), QStringLiteral("9999"));
    // U+200B has no width but allows a line break. It goes between characters only, so abc gets
    // two and an empty text gets none. Characters are counted as the reader sees them: the emoji
    // and its skin tone are two code points but take no gap between them.
    const QChar gap(0x200B);
    EXPECT_EQ(PinCodeConfirmDialog::breakAnywhere(QStringLiteral("abc")),
              QStringLiteral("a") + gap + QStringLiteral("b") + gap + QStringLiteral("c"));
    // An emoji with its skin tone stays one piece.
    EXPECT_EQ(PinCodeConfirmDialog::breakAnywhere(QStringLiteral("👍🏽x")),
              QStringLiteral("👍🏽") + gap + QStringLiteral("x"));
    EXPECT_EQ(PinCodeConfirmDialog::breakAnywhere(QString()), QString());
}

} // namespace
