/*
 * Shows the day picker as a dialog in a test window and checks what the caller gets back for each
 * way of closing it. The fixture's open() starts the dialog, stores its route and picker, and
 * returns the unfinished task. A test then clicks or types and awaits that task: a confirmed day
 * comes back as a value, a dismissed dialog as an empty optional. One case builds the picker
 * without a dialog to check its fallback height.
 */
#include "widgets/number_picker.h"

#include "support/dialog_test_window.h"

#include "common/translation_service.h"
#include "widgets/number_wheel.h"
#include "widgets/place_theme.h"
#include "widgets/zy_text_button.h"

#include "app/app_theme.h"

#include <gtest/gtest.h>

namespace {

QString dayText(int value)
{
    return translateArgs(QStringLiteral("%s日"), {QString::number(value)});
}

class NumberPicker : public ::testing::Test
{
protected:
    // Opens the picker as the book pages do.
    QCoro::Task<std::optional<QVariant>> open(int startDay)
    {
        ZyDialogOptions options;
        options.title = QStringLiteral("每月开始日");
        options.constraints = SizeLimits {400, 400, 400, 400};
        // The task is kept, not awaited, because it can finish only after the test has sent its
        // click or key.
        QCoro::Task<std::optional<QVariant>> shown
            = showZyDialog(window.get(), NumberPickerDialog::integer(startDay, dayText), std::move(options));
        route = window.settledTop();
        picker = route ? qobject_cast<NumberPickerDialog *>(route->content()) : nullptr;
        // The arrow-key test types into whatever widget has the focus, so the wheel must hold it
        // before open() returns.
        processEventsUntil([this] { return picker && picker->wheel()->hasFocus(); });
        return shown;
    }

    DialogTestWindow window;
    ZyDialogRoute *route = nullptr;
    NumberPickerDialog *picker = nullptr;
};

TEST_F(NumberPicker, OpensOnTheStartDayAndConfirmsItUnmoved)
{
    QCoro::Task<std::optional<QVariant>> shown = open(28);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selected(), 28);
    EXPECT_EQ(picker->wheel()->value(), 28);
    EXPECT_EQ(picker->wheel()->textOf(28), dayText(28));
    EXPECT_EQ(route->frame()->size(), QSize(400, 400));
    // Cancel first, then confirm, at the end of the row, 16 in from the side.
    const QRect cancel = picker->cancelButton()->geometry();
    const QRect confirm = picker->confirmButton()->geometry();
    EXPECT_LT(cancel.right(), confirm.left());
    // QRect::right() is left + width - 1, hence the extra 1: in a picker 400 wide the button's
    // right() is 383, and 400 - 383 - 1 = 16.
    EXPECT_EQ(picker->width() - confirm.right() - 1, 16);
    EXPECT_EQ(picker->height() - confirm.bottom() - 1, 16);
    EXPECT_EQ(picker->cancelButton()->foregroundNow().rgb(), standardThemeAt(picker).largeBodyText.rgb());

    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    const std::optional<QVariant> answer = awaitTask(std::move(shown));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->toInt(), 28);
}

TEST_F(NumberPicker, CancelAndEscapeGiveNothing)
{
    QCoro::Task<std::optional<QVariant>> cancelled = open(5);
    ASSERT_NE(picker, nullptr);
    // Moves the wheel off 5 first, so that Cancel is seen to drop a changed value as well.
    QTest::keyClick(picker->wheel(), Qt::Key_Down);
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(awaitTask(std::move(cancelled)).has_value());
    // The first dialog has to be gone before open() looks for the top route again.
    window.waitUntilClear();

    QCoro::Task<std::optional<QVariant>> escaped = open(5);
    ASSERT_NE(picker, nullptr);
    window.pressEscape();
    EXPECT_FALSE(awaitTask(std::move(escaped)).has_value());
}

TEST_F(NumberPicker, ArrowKeysTurnTheWheelAndEnterConfirms)
{
    QCoro::Task<std::optional<QVariant>> shown = open(10);
    ASSERT_NE(picker, nullptr);
    // From 10 the keys give 9, 8, 9 and 8.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(picker->selected(), 8);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const std::optional<QVariant> answer = awaitTask(std::move(shown));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->toInt(), 8);
}

TEST(NumberPickerContent, TakesTheDefaultHeightOutsideABoundedDialog)
{
    std::unique_ptr<NumberPickerDialog> picker(NumberPickerDialog::integer(1, dayText));
    EXPECT_EQ(picker->sizeHint().height(), NumberPickerDialog::kUnboundedHeight);
    EXPECT_EQ(picker->selected(), 1);
}

} // namespace
