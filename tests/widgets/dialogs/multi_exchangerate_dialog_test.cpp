/*
 * Checks the dialog that shows one exchange rate per currency against a given currency and returns
 * the edited list. The fixture stores a currency list that supplies names, flags and icons, while
 * the rates come from the caller. Each test opens the dialog over its own window, lets a queued
 * number dialog stand in for typing, and awaits the task for the answer. Stored list, queued
 * answers and toasts must be in place before the step that reads them.
 */
#include "widgets/dialogs/multi_exchangerate_dialog.h"

#include "support/dialog_test_window.h"

#include "platform/key_value_store.h"
#include "support/currency_builders.h"
#include "support/queued_number_dialog.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/widget_actions.h"
#include "widgets/currency_flag.h"
#include "widgets/my_list_tile.h"
#include "widgets/tip_view.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

class MultiExchangerateDialogTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // The currency list of the base currency as the last fetch left it.
        CurrencyBean list = makeCurrency(QStringLiteral("CNY"), 1, QStringLiteral("人民币"));
        // The stored rates differ on purpose from those the tests pass in, 0.14 against 0.92 for
        // USD, so a mix-up of the two sources shows.
        CurrencyBean dollar = makeCurrency(QStringLiteral("USD"), 0.14, QStringLiteral("美元"));
        dollar.emoji = QStringLiteral("🇺🇸");
        list.rates = {dollar,
                      makeCurrency(QStringLiteral("JPY"), 20.5, QStringLiteral("日元"), QString(),
                                   QStringLiteral("http://127.0.0.1:1/jpy.png"))};
        KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), list.toJson());
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // The window goes first, while the presenter and the stored list its dialog may use still
        // exist.
        window.reset();
        setToastPresenter(nullptr);
        KeyValueStore::instance().remove(QStringLiteral("kStorageCurrencyCNY"));
        FreshDatabaseTest::TearDown();
    }

    // Opens the dialog with the euro as the currency that rates are expressed in. The window is
    // created here and not in SetUp, so a test must call this before touching window. If no route
    // settled or its content is another type, dialog is null.
    QCoro::Task<std::optional<CurrencyRates>> open(CurrencyRates rates)
    {
        window = std::make_unique<DialogTestWindow>();
        CurrencyBean euro = makeCurrency(QStringLiteral("EUR"), 1, QStringLiteral("欧元"));
        QCoro::Task<std::optional<CurrencyRates>> shown = MultiExchangerateDialog::show(std::move(rates), euro);
        ZyDialogRoute *route = window->settledTop();
        dialog = route ? qobject_cast<MultiExchangerateDialog *>(route->content()) : nullptr;
        return shown;
    }

    RecordingToasts toasts;
    std::unique_ptr<DialogTestWindow> window;
    QueuedNumberDialog keypad;
    // Shorthands for the keypad's own lists: requests records what each opened number dialog was
    // asked, answers holds the numbers it gives back in turn. Being references, they must be
    // declared after keypad.
    QList<NumberDialogRequest> &requests = keypad.requests;
    QList<double> &answers = keypad.answers;
    MultiExchangerateDialog *dialog = nullptr;
};

// XYZ is in no stored list, and it sits in the middle so that a dialog that skipped or moved
// unknown currencies would break the order.
const CurrencyRates kRates {
    {QStringLiteral("USD"), 0.92}, {QStringLiteral("XYZ"), 3.0}, {QStringLiteral("JPY"), 161.25}};

TEST_F(MultiExchangerateDialogTest, ListsEveryCurrencyInOrderWithWhatTheListsKnowOfIt)
{
    QCoro::Task<std::optional<CurrencyRates>> shown = open(kRates);
    ASSERT_NE(dialog, nullptr);
    const QList<CurrencyBean> &records = dialog->currencies();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(codesOf(records), (QStringList {QStringLiteral("USD"), QStringLiteral("XYZ"), QStringLiteral("JPY")}));
    EXPECT_EQ(records.at(0).name, QStringLiteral("美元"));
    EXPECT_EQ(records.at(0).emoji, QStringLiteral("🇺🇸"));
    // Unknown to every list: "--" and no flag.
    EXPECT_EQ(records.at(1).name, QStringLiteral("--"));
    EXPECT_TRUE(records.at(1).emoji.isEmpty());
    EXPECT_TRUE(records.at(1).icon.isEmpty());
    EXPECT_EQ(records.at(2).icon, QStringLiteral("http://127.0.0.1:1/jpy.png"));
    // The rates are the caller's, not the list's.
    EXPECT_EQ(records.at(0).rate, 0.92);

    ASSERT_EQ(dialog->rows().size(), 3);
    EXPECT_EQ(dialog->rows().at(0)->options().title, QStringLiteral("美元"));
    EXPECT_TRUE(dialog->rows().at(0)->options().showArrow);
    EXPECT_EQ(dialog->rateCaption(0), QStringLiteral("1美元 ≈ 0.92 欧元"));
    EXPECT_EQ(dialog->rateCaption(2), QStringLiteral("1日元 ≈ 161.25 欧元"));
    auto *flag = qobject_cast<CurrencyFlag *>(dialog->rows().at(0)->options().leading);
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->showsEmoji());
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("DialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("欧元汇率"));
    EXPECT_FALSE(dialog->findChild<TipView *>()->closeControl());

    // Confirming without an edit gives back exactly the rates passed in, the unknown currency
    // included.
    clickCentre(dialog->confirmButton()->button());
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<CurrencyRates>(kRates));
}

TEST_F(MultiExchangerateDialogTest, TypedRatesAreAnsweredAndReloadRestoresTheGivenOnes)
{
    QCoro::Task<std::optional<CurrencyRates>> shown = open(kRates);
    ASSERT_NE(dialog, nullptr);
    // Answers are used in order of the clicks: 0.95 goes to USD in row 0, 150.5 to JPY in row 2.
    answers = {0.95, 150.5};
    clickCentre(dialog->rows().at(0));
    clickCentre(dialog->rows().at(2));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).title, QStringLiteral("自定义汇率"));
    EXPECT_EQ(requests.at(0).placeholder, QStringLiteral("输入欧元兑美元的汇率"));
    EXPECT_EQ(requests.at(0).def, std::optional<double>(0.92));
    EXPECT_EQ(requests.at(0).digit, 6);
    EXPECT_EQ(dialog->rateCaption(0), QStringLiteral("1美元 ≈ 0.95 欧元"));
    EXPECT_EQ(dialog->result().at(2).second, 150.5);

    // Reload drops both typed rates and returns to the list given to show, not to the stored one,
    // which would have put USD at 0.14.
    clickCentre(dialog->refreshButton());
    EXPECT_EQ(dialog->result(), kRates);
    EXPECT_EQ(dialog->rateCaption(0), QStringLiteral("1美元 ≈ 0.92 欧元"));

    answers = {1.25};
    clickCentre(dialog->rows().at(1));
    // Return confirms like the button. The answer holds only the edit made after the reload: USD
    // 0.92, XYZ 1.25, JPY 161.25.
    QTest::keyClick(window->top(), Qt::Key_Return);
    CurrencyRates expected = kRates;
    expected[1].second = 1.25;
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<CurrencyRates>(expected));
}

TEST_F(MultiExchangerateDialogTest, OnlyTheConfirmButtonLeavesAndARateOfZeroMustBeTypedFirst)
{
    // A rate of 0 stands for a missing one: it is shown as a question mark and blocks confirming,
    // even though JPY is complete.
    const CurrencyRates missing {{QStringLiteral("USD"), 0.0}, {QStringLiteral("JPY"), 161.25}};
    QCoro::Task<std::optional<CurrencyRates>> shown = open(missing);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rateCaption(0), QStringLiteral("1美元 ≈ ? 欧元"));
    EXPECT_FALSE(dialog->confirmButton()->button()->isEnabled());
    window->pressEscape();
    window->clickBarrier();
    // Gives a wrongly accepted Escape or barrier click the chance to close the route before the
    // count is checked.
    QApplication::processEvents();
    ASSERT_EQ(window->routes().size(), 1);

    // Nor does a typed 0 or a negative rate count.
    answers = {0, -1};
    clickCentre(dialog->rows().at(0));
    clickCentre(dialog->rows().at(0));
    // Each refused number brings its own toast, and the rate stays missing.
    EXPECT_EQ(toasts.messages.size(), 2);
    EXPECT_FALSE(dialog->confirmButton()->button()->isEnabled());
    answers = {0.9};
    clickCentre(dialog->rows().at(0));
    // The keypad started empty, as there was no rate to start from.
    EXPECT_EQ(requests.last().def, std::nullopt);
    ASSERT_TRUE(dialog->confirmButton()->button()->isEnabled());
    clickCentre(dialog->confirmButton()->button());
    // The answer is checked for a value before it is read, since a dismissed dialog would yield
    // none. The typed 0.9 passes through without arithmetic, so an exact comparison holds.
    const std::optional<CurrencyRates> answer = awaitTask(std::move(shown));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->at(0), qMakePair(QStringLiteral("USD"), 0.9));
}

} // namespace
