// Correcting a credit card's balance from the debt, the remaining credit or
// an overpayment typed on the keypad.
#include "widgets/sheet/credit_card_modify_amount_sheet.h"

#include "support/dialog_test_window.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

using Mode = CreditCardModifyAmountSheet::Mode;

TEST(CreditCardModifyAmountSheetBalance, EachWayOfReadingTheCardGivesTheBalance)
{
    const struct
    {
        Mode mode;
        double typed, limit, installments, balance;
    } cases[] = {
        {Mode::debt, 1200, 5000, 0, -1200},
        {Mode::debt, 0, 5000, 300, 0},
        {Mode::remaining, 1200, 5000, 300, -3500},
        {Mode::remaining, 5000, 5000, 0, 0},
        {Mode::remaining, 0, 0, 0, 0},
        {Mode::overpayment, 88.8, 5000, 300, 88.8},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(CreditCardModifyAmountSheet::balanceFor(c.mode, c.typed, c.limit, c.installments), c.balance)
            << int(c.mode) << " " << c.typed;
    }
}

TEST(CreditCardModifyAmountSheetDialog, TypedDigitsAndEnterCloseWithTheBalance)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<double>> shown = CreditCardModifyAmountSheet::show(5000, 300);
    auto *sheet = window.settledView<CreditCardModifyAmountSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->valueLabel()->text(), QStringLiteral("请输入实际欠款"));
    sheet->setMode(Mode::remaining);
    EXPECT_EQ(sheet->valueLabel()->text(), QStringLiteral("请输入剩余可用额度"));
    ASSERT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1200"));
    EXPECT_EQ(sheet->text().get(), QStringLiteral("1200"));
    EXPECT_EQ(sheet->valueLabel()->text(), QStringLiteral("1200"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<double>(-3500));
    window.waitUntilClear();

    QCoro::Task<std::optional<double>> dismissed = CreditCardModifyAmountSheet::show(5000, 300);
    ASSERT_NE(window.settledView<CreditCardModifyAmountSheet>(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
}

} // namespace
