// The bill account chooser on a seeded database: the accounts it offers by
// group, the masked balances, the layout switch, the keyboard, and the
// combined payment built through the nested account chooser and entry sheet.
#include "widgets/sheet/bill_cash_choose_sheet.h"

#include "support/dialog_test_window.h"

#include "common/num_extension.h"
#include "core/http/http_controller.h"
#include "core/managers/cash_amount_visibility.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "support/cash_fixture.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "widgets/search_bar_widget.h"
#include "widgets/sheet/cash_choose_list.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/cash_payment_sheet.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>

namespace {

using Json = nlohmann::ordered_json;

// Types `text` as key presses that carry it, for characters QTest has no key for.
void typeText(QWidget *widget, const QString &text)
{
    // One event for each QChar, sent straight to the widget. The key code is unknown, so the field
    // can only go by the text the event carries.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

// Seeds five accounts: 1 and 3 in the bank group, 2, 4 and 5 without a group. Account 3 has state
// 2, account 4 has state 1 and account 5 is kept in dollars. The ids and positions expected in the
// tests follow from this set.
class BillCashChooseSheetTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        // Set before the manager starts, so that requests go to the local fake server.
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        setBaseCurrency(QStringLiteral("CNY"), true);
        CashGroupBean bank;
        bank.name = QStringLiteral("银行卡");
        bank.sort = 1;
        // The id is assigned when the group is saved, and the accounts below need it to join the
        // group.
        bankGroup = *manager().updateCashGroup(bank).cgid;
        CashBean icbc = account(1, 200);
        icbc.name = QStringLiteral("工商银行");
        icbc.ctid = bankGroup;
        addAccount(icbc);
        CashBean cash = account(2, 50);
        cash.name = QStringLiteral("现金");
        addAccount(cash);
        CashBean hidden = account(3, 80);
        hidden.name = QStringLiteral("隐藏卡");
        hidden.ctid = bankGroup;
        // State 2 keeps the account on offer but without its balance, whereas state 1 further down
        // takes it off the list.
        hidden.state = 2;
        addAccount(hidden);
        CashBean archived = account(4, 10);
        archived.name = QStringLiteral("旧卡");
        archived.state = 1;
        addAccount(archived);
        CashBean dollars = account(5, 10);
        dollars.name = QStringLiteral("美元卡");
        dollars.currency = QStringLiteral("USD");
        addAccount(dollars);
        // Comes last, once all groups and accounts are in the database.
        startManager();
    }
    void TearDown() override
    {
        // Open dialogs have to finish first, while the server, the toasts and the database are
        // still there.
        window.waitUntilClear();
        // The visibility and the toast presenter are set for the whole process. Left as they are,
        // masked balances would carry over into the next test, and the presenter would point to a
        // destroyed member.
        CashAmountVisibility::setShown(true);
        setToastPresenter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
        CashPassTest::TearDown();
    }

    // The embedded chooser, as the bill editor's pop-up holds it.
    std::unique_ptr<BillCashChooseSheet> embedded(bool combined, std::optional<PaymentCashGroup> group = {})
    {
        // Choices come back through the callback and collect in `answers`, in contrast to
        // openChooser(), where the task carries the result.
        auto sheet = std::make_unique<BillCashChooseSheet>(
            std::nullopt, 2, combined, true, std::move(group), false, std::function<void()> {},
            [this](const BillCashChoice &choice) { answers.append(choice); });
        // As a plain child widget it sits inside the window and does not become a dialog. The
        // caller's unique_ptr still owns it and deletes it at the end of the test body, before the
        // window goes.
        sheet->setParent(window.get(), Qt::Widget);
        sheet->resize(400, 560);
        // Named with its class because the static show() that opens the dialog hides QWidget's
        // own.
        sheet->QWidget::show();
        QApplication::processEvents();
        return sheet;
    }

    // The chooser as a dialog, once its search field has the keyboard.
    QCoro::Task<std::optional<CashBean>> openChooser(BillCashChooseSheet *&sheet)
    {
        // The task stays pending while the dialog is open. The test sends its keys first and
        // awaits the result afterwards.
        QCoro::Task<std::optional<CashBean>> shown = BillCashChooseSheet::show(window.get(), std::nullopt, 2);
        sheet = window.settledView<BillCashChooseSheet>();
        // Keys sent before the search field has the focus would go elsewhere, so a chooser that
        // never gets it is reported as null.
        if (sheet && !processEventsUntil([sheet] { return sheet->singleView()->search()->editor()->hasFocus(); }))
            sheet = nullptr;
        return shown;
    }

    // Picks account `cid` in the account chooser on top.
    void pickInTopChooser(qint64 cid)
    {
        auto *panel = window.settledView<CashChoosePanel>();
        ASSERT_NE(panel, nullptr);
        // The list selects by position, so the account id is first translated into its index among
        // the entries on offer.
        const QList<qint64> ids = idsOf(panel->list()->pickable());
        ASSERT_TRUE(ids.contains(cid)) << "not offered: " << cid;
        panel->list()->setCurrentIndex(int(ids.indexOf(cid)));
        ASSERT_TRUE(panel->list()->pickCurrent());
    }

    // Types the amount into the entry sheet on top and saves it.
    void enterAmount(const QString &amount)
    {
        // The account chooser may still be on its way out.
        CashPaymentSheet *entry = nullptr;
        // Looks the top route up afresh each time round: until the chooser has gone and the entry
        // sheet has settled, the result stays null and the wait goes on.
        processEventsUntil([this, &entry] {
            ZyDialogRoute *route = window.top();
            entry = route && route->isSettled() ? qobject_cast<CashPaymentSheet *>(route->content()) : nullptr;
            return entry != nullptr;
        });
        ASSERT_NE(entry, nullptr);
        // Lets a running fetch finish before the amount is typed and saved.
        processEventsUntil([entry] { return !entry->isFetching(); });
        QTest::keyClicks(entry->amountField(), amount);
        QTest::keyClick(entry->amountField(), Qt::Key_Return);
        window.waitUntilClear();
    }

    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
    qint64 bankGroup = 0;
    QList<BillCashChoice> answers;
};

TEST_F(BillCashChooseSheetTest, TheSingleViewOffersTheBooksUsableAccountsByGroup)
{
    std::unique_ptr<BillCashChooseSheet> sheet = embedded(false);
    CashChooseList *list = sheet->singleView()->list();
    const QList<CashChooseSection> sections = list->sections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].group.name, QStringLiteral("默认分组"));
    EXPECT_EQ(idsOf(sections[0].cashes), (QList<qint64> {2, 5}));
    EXPECT_EQ(sections[1].group.name, QStringLiteral("银行卡"));
    // The hidden card stays, the archived one is gone.
    EXPECT_EQ(idsOf(sections[1].cashes), (QList<qint64> {1, 3}));
    // The flat order the keyboard and pickableRect() go by: the "no account" entry as -1, then the
    // groups one after the other. Index 3 is therefore account 1.
    EXPECT_EQ(idsOf(list->pickable()), (QList<qint64> {-1, 2, 5, 1, 3}));

    EXPECT_EQ(list->balanceText(manager().cashOf(1)), NumExtension::numCurrencyWithCode(200, QStringLiteral("CNY")));
    // An account in state 2 shows no balance at all, and the mask further down does not change
    // that: it stays empty and gets no asterisks.
    EXPECT_EQ(list->balanceText(manager().cashOf(3)), QString());
    // The overview's switch masks the balances at once.
    CashAmountVisibility::setShown(false);
    EXPECT_EQ(list->balanceText(manager().cashOf(1)), QStringLiteral("＊＊＊＊"));
    EXPECT_EQ(list->balanceText(manager().cashOf(3)), QString());

    // Folding a group takes its accounts out of the keyboard's way.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->headerRect(1).center());
    // Accounts 1 and 3 belong to the folded group and drop out, while the indexes before them stay
    // the same.
    EXPECT_EQ(idsOf(list->pickable()), (QList<qint64> {-1, 2, 5}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pickableRect(0).center());
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers[0].isCombined());
    // Choosing "no account" is an answer too, with an account that has no id.
    EXPECT_FALSE(answers[0].cash.cid);
}

// Each block opens its own dialog and waits for the window to clear, so that the next one cannot
// pick up the sheet that is still closing.
TEST_F(BillCashChooseSheetTest, TheKeyboardFiltersMovesPicksAndDismisses)
{
    {
        BillCashChooseSheet *sheet = nullptr;
        QCoro::Task<std::optional<CashBean>> shown = openChooser(sheet);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->modeSwitch(), nullptr);
        typeText(QApplication::focusWidget(), QStringLiteral("美元"));
        // The filter leaves the "no account" entry in place, yet Return below picks the match and
        // not that first entry.
        EXPECT_EQ(idsOf(sheet->singleView()->list()->pickable()), (QList<qint64> {-1, 5}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const std::optional<CashBean> chosen = awaitTask(std::move(shown));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->cid, 5);
    }
    window.waitUntilClear();
    {
        BillCashChooseSheet *sheet = nullptr;
        QCoro::Task<std::optional<CashBean>> shown = openChooser(sheet);
        ASSERT_NE(sheet, nullptr);
        // From "no account": down twice lands on the dollar card.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // The index runs 0, 1, 2, 1, 2 through the four keys, and index 2 of -1, 2, 5, 1, 3 is
        // account 5.
        EXPECT_EQ(sheet->singleView()->list()->currentIndex(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        const std::optional<CashBean> chosen = awaitTask(std::move(shown));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->cid, 5);
    }
    window.waitUntilClear();
    {
        BillCashChooseSheet *sheet = nullptr;
        QCoro::Task<std::optional<CashBean>> shown = openChooser(sheet);
        ASSERT_NE(sheet, nullptr);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        // The first Escape clears the search, the second dismisses.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(sheet->singleView()->search()->editor()->text(), QString());
        // The dialog must still be open here, or the second Escape would have nothing to dismiss.
        ASSERT_EQ(window.routes().size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // A dismissed chooser returns no value.
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    }
}

TEST_F(BillCashChooseSheetTest, TheLayoutSwitchTogglesTheStoredLayout)
{
    std::unique_ptr<BillCashChooseSheet> sheet = embedded(false);
    CashChooseList *list = sheet->singleView()->list();
    ASSERT_FALSE(list->isGridLayout());
    EXPECT_EQ(list->layoutSwitchText(), QStringLiteral("网格视图"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->layoutSwitchRect().center());
    // The list does not have to change within the click itself, so the test lets events run until
    // it has.
    ASSERT_TRUE(processEventsUntil([list] { return list->isGridLayout(); }));
    EXPECT_EQ(KVManager::instance().read<bool>(QString::fromLatin1(KVManager::kCashChooseLayoutKey)), true);
    EXPECT_EQ(list->layoutSwitchText(), QStringLiteral("列表视图"));
    // A grid cell picks its account like a row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pickableRect(3).center());
    // The clicks on the layout switch add no answer. Index 3 is account 1 in the grid just as in
    // the list.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].cash.cid, 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->layoutSwitchRect().center());
    ASSERT_TRUE(processEventsUntil([list] { return !list->isGridLayout(); }));
}

// Builds a payment from a dollar and a yuan account through the nested dialogs. The group starts
// in CNY but takes the currency of the first account picked, and later entries are converted into
// that.
TEST_F(BillCashChooseSheetTest, ACombinedPaymentCollectsEntriesInTheFirstAccountsCurrency)
{
    // The rate has to be in place before the second entry, whose currency differs from the
    // group's.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/exchangerate"), QStringLiteral("ok"),
                         Json {{"r", 0.140381}});
    PaymentCashGroup start;
    start.currencyCode = QStringLiteral("CNY");
    std::unique_ptr<BillCashChooseSheet> sheet = embedded(true, start);
    ASSERT_NE(sheet->modeSwitch(), nullptr);
    EXPECT_EQ(sheet->totalLine(), nullptr);

    // Runs until the account chooser is open and then waits. The helpers serve the chooser and the
    // entry sheet in turn, and only then can the task be awaited to its end.
    QCoro::Task<> first = sheet->onPaymentItemTap(std::nullopt);
    pickInTopChooser(5);
    enterAmount(QStringLiteral("100"));
    awaitTask(std::move(first));
    EXPECT_EQ(sheet->working().get().currencyCode, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(sheet->working().get().amount, 100);

    QCoro::Task<> second = sheet->onPaymentItemTap(std::nullopt);
    {
        auto *panel = window.settledView<CashChoosePanel>();
        ASSERT_NE(panel, nullptr);
        // Accounts already in the payment are not offered again.
        EXPECT_FALSE(idsOf(panel->list()->pickable()).contains(5));
    }
    pickInTopChooser(2);
    enterAmount(QStringLiteral("70"));
    awaitTask(std::move(second));
    const PaymentCashGroup &group = sheet->working().get();
    ASSERT_EQ(group.payments.size(), 2);
    // payCode is the currency the account pays in, currencyCode the one the amount is converted
    // to.
    EXPECT_EQ(group.payments[1].payCode, QStringLiteral("CNY"));
    EXPECT_EQ(group.payments[1].currencyCode, QStringLiteral("USD"));
    // 70 × 0.140381 = 9.82667, which with the first 100 makes 109.82667, shown as 109.83 in the
    // total line.
    EXPECT_NEAR(group.payments[1].amount, 70 * 0.140381, 1e-9);
    EXPECT_NEAR(group.amount, 100 + 70 * 0.140381, 1e-9);
    EXPECT_TRUE(group.available());
    ASSERT_NE(sheet->totalLine(), nullptr);
    EXPECT_TRUE(sheet->totalLine()->text().contains(QStringLiteral("109.83")));
    EXPECT_EQ(sheet->paymentRows().size(), 2);

    sheet->onSave();
    ASSERT_EQ(answers.size(), 1);
    ASSERT_TRUE(answers[0].isCombined());
    EXPECT_EQ(answers[0].group->payments.size(), 2);

    // Index 0 both times: once the first entry is gone, the second moves up into its place.
    sheet->removePayment(0);
    sheet->removePayment(0);
    EXPECT_TRUE(sheet->working().get().payments.isEmpty());
    EXPECT_DOUBLE_EQ(sheet->working().get().amount, 0);
    // The total line exists only while there are payments, so it has to disappear with the last
    // one.
    EXPECT_EQ(sheet->totalLine(), nullptr);
    // The payment handed in is left as it was.
    EXPECT_EQ(start.payments.size(), 0);
}

} // namespace
