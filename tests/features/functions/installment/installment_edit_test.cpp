// The installment editor on a real database: the checks in their order, the
// period range, the template row, and the save with its opening bill, its
// periods and its event.
#include "features/functions/installment/installment_pages.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/installment/installment_bill_template_sheet.h"
#include "features/functions/installment/installment_component_sheets.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/text_field_dialog_use.h"
#include "support/typed_number_entry.h"
#include "support/widget_actions.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/keypad_overlay.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/zy_icon_button.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#include <memory>

#include <gtest/gtest.h>

namespace InstallmentEditTests {

using namespace DictionaryBuilders;

// Gives plan starts and clocks the same hour, so a period due on the 10th is past on any later day
// a test sets its clock to.
QDateTime editTestAt(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(9, 0));
}

// Stands in for the visible toasts and the loading overlay. Messages are kept in the order shown,
// and the flag tells whether a save that failed or was refused left the overlay up.
class InstallmentEditToasts : public ToastPresenter
{
public:
    // Keeps the text alone; the other arguments are not part of what these tests check.
    void showInfoBar(const QString &message, int, bool, InfoBarSeverity) override { messages.append(message); }
    void showLoading(const QString &) override { loading = true; }
    void hideLoading() override { loading = false; }
    bool isLoadingShown() const override { return loading; }
    QStringList messages;
    bool loading = false;
};

// Installs the recording toast presenter, two accounts of different kinds and a listener for bill
// events, all through process-wide instances that TearDown resets.
class InstallmentEditTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        BillTypeBean phone = makeType(20, 2);
        phone.name = QStringLiteral("数码");
        BillTypeManager::instance().setTypesForTest({phone, makeType(498, 2)});
        CashBean card = makeCash(7);
        card.name = QStringLiteral("信用卡");
        // Account 7 is a credit account and 8 is not. The credit-limit row depends on this, and 8
        // also serves as a repayment account different from the plan's.
        card.isCredit = true;
        CashBean wallet = makeCash(8);
        wallet.name = QStringLiteral("钱包");
        CashManager::instance().setCashes({card, wallet});
        // Collects the bill events in order. The tests let pending events run before they read
        // this list, so that queued deliveries are counted.
        AppEventBus::instance().listen<EventBill>(&context, [this](const EventBill &event) { events.append(event); });
    }

    void TearDown() override
    {
        // The presenter is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        setToastPresenter(nullptr);
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        FreshDatabaseTest::TearDown();
    }

    // A consumer plan of 1200 over 12 periods of account 7, type 20.
    static InstallmentBean consumer()
    {
        // The plan is not stored and has no id yet. Its interest is left to the tests that need
        // one.
        InstallmentBean plan = InstallmentCalculator::from(0, 1200.0, 7, 20);
        plan.cid = 7;
        plan.periods = 12;
        plan.date = editTestAt(2024, 1, 10);
        return plan;
    }

    // Reads the bills straight from the table, past the page and the controllers. The income value
    // picks the kind: here 2 gives the booked periods, 5 the opening bill and 3 the bills that
    // come with a repayment account. Sorting by rid makes two results directly comparable.
    static QList<qint64> billIds(qint64 insId, int income)
    {
        QList<qint64> ids;
        for (const SqlRow &row : dbInstance().database().rawQuery(
                 QStringLiteral("SELECT rid FROM bill_record WHERE insId = ?1 AND income = ?2 ORDER BY rid"),
                 {insId, income}))
            ids << row.integer(QStringLiteral("rid"));
        return ids;
    }

    InstallmentEditToasts toasts;
    QObject context;
    QList<EventBill> events;
};

// Starts with all the checked fields wrong and mends one at a time, so each message shows which
// check comes next. Reordering the checks changes the first message a user sees and fails here.
TEST(InstallmentEditChecks, TheFormIsCheckedInOrder)
{
    InstallmentBean plan = InstallmentCalculator::from(0, 0.0);
    // Wrong from the start, although the first refusal must be about the amount.
    plan.interest = -1.0;
    // Captures the plan by reference, so each call judges its current state. An accepted form
    // gives an empty text.
    const auto refusal = [&plan] { return InstallmentEditPage::formRefusal(plan).value_or(QString()); };
    EXPECT_EQ(refusal(), QStringLiteral("请输入正确的分期金额"));
    // Above zero, yet so small that it counts as no amount.
    plan.amount = 0.0000005;
    EXPECT_EQ(refusal(), QStringLiteral("请输入正确的分期金额"));
    plan.amount = 100;
    EXPECT_EQ(refusal(), QStringLiteral("分期利息填写不正确"));
    // An interest of zero is a valid entry; the check moves on to the periods.
    plan.interest = 0.0;
    EXPECT_EQ(refusal(), QStringLiteral("请设置分期期数"));
    plan.periods = 3;
    EXPECT_EQ(refusal(), QStringLiteral("请设置分期账单分类"));
    plan.templateBill.tid = 20;
    EXPECT_FALSE(InstallmentEditPage::formRefusal(plan));
}

// The accepted range is 1 to 600 after the fraction is dropped. So 0.5 becomes 0 and is refused,
// while 12.9 becomes 12 and is not rounded up to 13.
TEST_F(InstallmentEditTest, PeriodsOutsideTheRangeAreRefusedAndFractionsDropped)
{
    InstallmentEditPage page(consumer());
    for (const double entered : {0.0, 601.0, -5.0, 0.5}) {
        // Emptied on each round, so the comparison also proves that one entry gives exactly one
        // message.
        toasts.messages.clear();
        EXPECT_FALSE(page.setPeriodsFromInput(entered)) << entered;
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("分期数范围为 1 ～ 600")}) << entered;
        // A refused entry must leave the working plan as it was.
        EXPECT_EQ(page.working().periods, 12);
    }
    EXPECT_TRUE(page.setPeriodsFromInput(12.9));
    EXPECT_EQ(page.working().periods, 12);
    // The upper bound itself is allowed.
    EXPECT_TRUE(page.setPeriodsFromInput(600));
    EXPECT_EQ(page.working().periods, 600);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("installmentPeriodsValue"))->text(), QStringLiteral("共 600 期"));

    toasts.messages.clear();
    // The setters refuse bad values at entry, with other wording than the checks made on the whole
    // form.
    EXPECT_FALSE(page.setAmount(0));
    EXPECT_FALSE(page.setAmount(-3));
    EXPECT_FALSE(page.setInterest(-0.5));
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("请输入有效的分期金额"), QStringLiteral("请输入有效的分期金额"),
                                             QStringLiteral("请输入有效的分期利息")}));
    EXPECT_TRUE(page.setInterest(0));
    // A zero is stored as a value, which is different from an interest that was not given.
    EXPECT_EQ(page.working().interest, std::optional<double>(0.0));
}

// Changing the template bill's account also moves the plan to that account, and the rows that
// depend on the account's kind have to be rebuilt. The summary line is likewise recomputed when
// the interest changes.
TEST_F(InstallmentEditTest, RowsFollowTheAccountAndTheSummaryTheTerms)
{
    InstallmentEditPage page(consumer());
    // A credit account brings the credit-limit row; the wallet does not.
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("installmentReckonLimitRow")));
    // A copy of the template, changed and handed back as a whole, the way a confirmed template
    // sheet would.
    BillBean bill = page.working().templateBill;
    bill.cid = 8;
    page.setTemplate(bill);
    EXPECT_EQ(page.working().cid, std::optional<qint64>(8));
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("installmentReckonLimitRow")));
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("installmentTemplateChips"))
                    ->text()
                    .contains(QStringLiteral("账户:钱包")));

    // The tip must come from the working plan, not from the one the page was opened with.
    EXPECT_EQ(page.tipText(), InstallmentCalculator::installmentTip(page.working()));
    EXPECT_FALSE(page.tipText().isEmpty());
    const QString before = page.tipText();
    page.setInterest(120);
    // Compared with the earlier text, so that a label and a getter which are both stale do not
    // pass by agreeing with each other.
    EXPECT_NE(page.tipText(), before);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("installmentTip"))->text(), page.tipText());
}

TEST_F(InstallmentEditTest, TheRepaymentAccountMayNotBeThePlansAccount)
{
    InstallmentEditPage page(consumer());
    // The consumer plan uses account 7 as well, so a repayment would go from the account to
    // itself.
    page.setRepayCid(7);
    EXPECT_FALSE(awaitTask(page.onSaveBtn()));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("还款账户和分期账户不能是同一个")});
    // The refusal must come without a stored plan and without an overlay left on the screen.
    EXPECT_FALSE(page.saved());
    EXPECT_FALSE(toasts.loading);
}

// One save has to do the whole chain: store the plan, write the opening bill, book what is due by
// 20 March and announce it. Three periods are due, so three period bills and three repayment bills
// stand beside the one opening bill.
TEST_F(InstallmentEditTest, ANewPlanIsStoredWithItsOpeningBillAndItsDuePeriods)
{
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    InstallmentEditPage page(consumer());
    // Account 8 differs from the plan's 7, which passes the check on the two accounts and brings
    // the repayment bills.
    page.setRepayCid(8);
    ASSERT_TRUE(awaitTask(page.onSaveBtn()));
    ASSERT_TRUE(page.saved());
    const qint64 insId = *page.saved()->insId;
    EXPECT_EQ(billIds(insId, 2).size(), 3);
    EXPECT_EQ(billIds(insId, 5).size(), 1);
    EXPECT_EQ(billIds(insId, 3).size(), 3);
    EXPECT_EQ(RecycleController::instance().installmentNow(insId)->paidPeriod(), 3);
    EXPECT_FALSE(toasts.loading);
    // Lets queued deliveries reach the listener before the list is read.
    drainEvents();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, BillChange::insertedBulk);
}

// Goes through real clicks and keypads where the tests above call the setters, to prove that what
// is typed replaces the shown value and reaches the stored row.
TEST_F(InstallmentEditTest, TypedCountAmountAndNameReachTheStoredPlan)
{
    // A count of 12 typed as 24 became 1224.
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    DialogTestWindow window;
    // Held by pointer because the window's layout takes the page in as a child; the test deletes
    // it once the window is clear.
    auto *page = new InstallmentEditPage(consumer());
    window.get()->layout()->addWidget(page);
    drainEvents();
    page->setRepayCid(8);
    // The shared check opens the name dialog by the given click and reads the result through the
    // last callback. The name it leaves in the form is the one expected in the stored plan at the
    // end.
    checkTextFieldDialogUse(window,
                            {"name",
                             [page] { clickInside(page->findChild<QWidget *>(QStringLiteral("installmentNameRow"))); },
                             QString(), [page] { return page->working().name.value_or(QString()); }});
    clickInside(page->findChild<QWidget *>(QStringLiteral("installmentPeriodsRow")));
    retypeInNumberKeypad(QStringLiteral("12"), QStringLiteral("24"));
    // The amount opens empty; a typed one is taken as typed.
    clickInside(page->findChild<QWidget *>(QStringLiteral("installmentAmountRow")));
    retypeInNumberKeypad(QString(), QStringLiteral("3600"));
    // The keypad must have gone before the click, so that it lands on the save button.
    window.waitUntilClear();
    clickInside(page->findChild<QWidget *>(QStringLiteral("installmentSave")));
    // The save was started by a click, so there is no task to await; a filled saved() is the sign
    // that it has finished.
    ASSERT_TRUE(processEventsUntil([page] { return page->saved().has_value(); }));
    const std::optional<InstallmentBean> stored = RecycleController::instance().installmentNow(*page->saved()->insId);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->periods, 24);
    EXPECT_DOUBLE_EQ(stored->amount, 3600);
    EXPECT_EQ(stored->name, std::optional<QString>(QStringLiteral("Kept on")));
    window.waitUntilClear();
    delete page;
}

// On 1 December 2023 the first period of 10 January is still to come. The opening bill is written
// all the same, and listeners get the bulk event with an empty id list, so code that reads the ids
// must cope with none.
TEST_F(InstallmentEditTest, AFutureStartStoresNoPeriodsButStillPostsTheEvent)
{
    const ScopedFixedClock clock(editTestAt(2023, 12, 1));
    InstallmentEditPage page(consumer());
    ASSERT_TRUE(awaitTask(page.onSaveBtn()));
    const qint64 insId = *page.saved()->insId;
    EXPECT_TRUE(billIds(insId, 2).isEmpty());
    EXPECT_EQ(billIds(insId, 5).size(), 1);
    drainEvents();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, BillChange::insertedBulk);
    EXPECT_TRUE(events.last().rids.isEmpty());
}

// The name and the credit-limit switch are not terms of the plan. Changing them must keep the
// three booked bills under their old ids, whereas a change of term books the periods again.
TEST_F(InstallmentEditTest, ANameOnlyEditAsksNothingAndKeepsTheBills)
{
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    InstallmentBean plan = RecycleController::instance().updateInstallment(consumer());
    awaitTask(RecycleController::instance().excuteInstallment(plan));
    // The page has to start from the row as the run left it, with its three booked ids, or the
    // save would compare against a plan without bills.
    plan = *RecycleController::instance().installmentNow(*plan.insId);
    const QList<qint64> booked = billIds(*plan.insId, 2);
    ASSERT_EQ(booked.size(), 3);

    InstallmentEditPage page(plan);
    page.setName(QStringLiteral("新手机"));
    page.setReckon(false);
    ASSERT_TRUE(awaitTask(page.onSaveBtn())) << toasts.messages.join(u'|').toStdString();
    // Comparing ids, not just their number, shows that the bills were kept and not deleted and
    // booked anew.
    EXPECT_EQ(billIds(*plan.insId, 2), booked);
    const InstallmentBean stored = *RecycleController::instance().installmentNow(*plan.insId);
    EXPECT_EQ(stored.name, std::optional<QString>(QStringLiteral("新手机")));
    EXPECT_FALSE(stored.reckon);
    EXPECT_EQ(stored.rids, plan.rids);
    EXPECT_TRUE(toasts.messages.isEmpty());
}

// An emptied remark has to come back as an empty text and not as an absent one, so that clearing
// the old remark is not mistaken for leaving it alone. A bill without a book gets book 1, and the
// category passes through.
TEST_F(InstallmentEditTest, TheTemplateSheetKeepsAnEmptyRemarkAndGivesBookOne)
{
    BillBean bill;
    bill.tid = 20;
    bill.remark = QStringLiteral("旧备注");
    InstallmentBillTemplateSheet sheet(bill);
    sheet.form().remarkTextController.setText(QString());
    const BillBean confirmed = sheet.confirm();
    EXPECT_EQ(confirmed.bid, std::optional<qint64>(1));
    EXPECT_EQ(confirmed.remark, std::optional<QString>(QString()));
    EXPECT_EQ(confirmed.tid, std::optional<qint64>(20));
}

} // namespace InstallmentEditTests

namespace InstallmentEditTests {

// Reuses the editor's accounts, toasts and events for plans of type 2, the mortgages.
class MortgageFormTest : public InstallmentEditTest
{
protected:
    static InstallmentBean newMortgage()
    {
        // Created without an amount, so the tests can see how the form shows and refuses values
        // not yet given.
        InstallmentBean plan = InstallmentCalculator::from(2, std::nullopt, 7);
        plan.cid = 7;
        plan.date = editTestAt(2024, 1, 10);
        return plan;
    }

    // A missing label gives a marker text, so the comparison fails readably where a null pointer
    // would crash the test.
    static QString valueOf(const QWidget *page, const QString &name)
    {
        const QLabel *label = page->findChild<QLabel *>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// Amounts are entered in units of ten thousand but stored in full: 100 becomes 1,000,000.
// Switching the loan kind to combined adds the housing-fund rows, whose period count follows the
// same limits and cut as the plan's own.
TEST_F(MortgageFormTest, AmountsInTenThousandsRatesInPercentAndTheKindRows)
{
    InstallmentEditPage page(newMortgage());
    // A new mortgage is a commercial loan: no housing-fund rows.
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("mortgageAmountRow")));
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("mortgageFundRow")));
    // A rate not yet given is shown as dashes, not as zero.
    EXPECT_EQ(valueOf(&page, QStringLiteral("mortgageRateValue")), QStringLiteral("-- %"));

    EXPECT_TRUE(page.setMortgageAmount(100, false));
    EXPECT_DOUBLE_EQ(page.working().amount, 1000000);
    EXPECT_EQ(valueOf(&page, QStringLiteral("mortgageAmountValue")), QStringLiteral("100万元"));
    EXPECT_TRUE(page.setMortgageAmount(123.45678, false));
    // Four decimals are shown, so 123.45678 is rounded to 123.4568.
    EXPECT_EQ(valueOf(&page, QStringLiteral("mortgageAmountValue")), QStringLiteral("123.4568万元"));
    // Zero, a negative rate and one above 100 are all refused with the same message.
    for (const double refused : {0.0, -1.0, 120.0}) {
        toasts.messages.clear();
        EXPECT_FALSE(page.setRate(refused, false)) << refused;
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请输入有效利率（0~100）")});
    }
    EXPECT_TRUE(page.setRate(4.9, false));
    EXPECT_EQ(valueOf(&page, QStringLiteral("mortgageRateValue")), QStringLiteral("4.9%"));
    EXPECT_TRUE(page.setRate(3, false));
    // A whole number keeps one decimal place.
    EXPECT_EQ(valueOf(&page, QStringLiteral("mortgageRateValue")), QStringLiteral("3.0%"));

    EXPECT_TRUE(page.setLoanType(2));
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("mortgageFundRow")));
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("mortgageFundPeriodsRow")));
    EXPECT_FALSE(page.setFundPeriodsFromInput(601));
    // The fraction is cut off, 240.7 to 240, as for the plan's periods.
    EXPECT_TRUE(page.setFundPeriodsFromInput(240.7));
    EXPECT_EQ(page.working().mortgage().gjjPeriods, std::optional<int>(240));
}

// For a combined loan the order is term, commercial amount and rate, then fund amount and rate.
// The check also tidies the plan it is given: for a purely commercial loan it removes the fund
// values, so calling it can change the plan.
TEST_F(MortgageFormTest, ChecksInOrderAndACommercialLoanDropsItsFundValues)
{
    InstallmentBean plan = newMortgage();
    MortgageInfo info;
    info.type = 2;
    // The details are kept inside the plan, so each later change to the local struct has to be
    // written back before the check can see it.
    InstallmentCalculator::setMortgage(plan, info);
    const auto refusal = [&plan] { return InstallmentEditPage::mortgageRefusal(plan).value_or(QString()); };
    EXPECT_EQ(refusal(), QStringLiteral("请设置贷款年限（如：20年填240）"));
    plan.periods = 360;
    EXPECT_EQ(refusal(), QStringLiteral("请输入商业贷款金额"));
    plan.amount = 1000000;
    EXPECT_EQ(refusal(), QStringLiteral("请输入商业贷款利率"));
    info.rate = 4.9;
    InstallmentCalculator::setMortgage(plan, info);
    EXPECT_EQ(refusal(), QStringLiteral("请输入公积金贷款金额"));
    // In a mortgage this field is the fund loan's principal.
    plan.interest = 500000.0;
    EXPECT_EQ(refusal(), QStringLiteral("请输入公积金贷款利率"));
    info.gjjRate = 3.1;
    info.gjjPeriods = 240;
    InstallmentCalculator::setMortgage(plan, info);
    EXPECT_EQ(refusal(), QString());

    // Back to a commercial loan while the fund amount, rate and term are still filled in. These
    // leftovers are no reason to refuse; the check drops them.
    info.type = 0;
    InstallmentCalculator::setMortgage(plan, info);
    EXPECT_EQ(refusal(), QString());
    EXPECT_FALSE(plan.interest);
    EXPECT_EQ(plan.mortgage().gjjRate, 0);
    EXPECT_FALSE(plan.mortgage().gjjPeriods);
    // Once clean, the text stays as it is.
    const std::optional<QString> extra = plan.extra;
    // A second pass must change nothing, or merely checking an untouched plan would make it look
    // edited.
    EXPECT_EQ(refusal(), QString());
    EXPECT_EQ(plan.extra, extra);
}

// Runs both repayment methods through save, booking and an unchanged second save. On 20 February
// the periods of 10 January and 10 February are due, hence two.
TEST_F(MortgageFormTest, ASavedMortgageBooksItsComponentsAndAnUnchangedResaveAsksNothing)
{
    const ScopedFixedClock clock(editTestAt(2024, 2, 20));
    for (const int repay : {0, 1}) {
        InstallmentEditPage page(newMortgage());
        page.setMortgageAmount(100, false);
        page.setRate(4.9, false);
        page.setPeriodsFromInput(360);
        page.setRepay(repay);
        ASSERT_TRUE(awaitTask(page.onSaveBtn())) << toasts.messages.join(u'|').toStdString();
        const InstallmentBean saved = *RecycleController::instance().installmentNow(*page.saved()->insId);
        ASSERT_EQ(saved.paidPeriod(), 2);
        // One million at 4.9% over 360 months. Method 0 pays the same 5307.27 each month. Method 1
        // pays equal principal, so the first month is 1,000,000 / 360 = 2777.78 plus 1,000,000 ×
        // 0.049 / 12 = 4083.33, together 6861.11.
        const double first = repay == 0 ? 5307.27 : 6861.11;
        const std::optional<InstallmentComponent> one = InstallmentCalculator::getComponentByPeriod(saved, 1, false);
        ASSERT_TRUE(one);
        EXPECT_NEAR(one->total(), first, 0.005) << repay;
        // The stored bills are the components, the paid sums the bills.
        double paid = 0;
        // Adds up the bills from the table itself, so the comparison with the components does not
        // rest on the plan's own sums.
        for (const SqlRow &row : dbInstance().database().rawQuery(
                 QStringLiteral("SELECT amount FROM bill_record WHERE insId = ?1 AND income = 2 ORDER BY billTime"),
                 {*saved.insId}))
            paid += row.real(QStringLiteral("amount"));
        EXPECT_NEAR(paid, saved.components->at(0).total() + saved.components->at(1).total(), 0.005);
        // The paid amount counts principal alone, while the bills above carry principal and
        // interest together. Half a cent of tolerance covers the rounding.
        EXPECT_NEAR(saved.paidAmount, saved.components->at(0).amount + saved.components->at(1).amount, 0.005);

        InstallmentEditPage again(saved);
        toasts.messages.clear();
        // The loan kind is fixed once the mortgage is stored; the page refuses the change and says
        // so.
        EXPECT_FALSE(again.setLoanType(1));
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("贷款方式不支持修改")});
        toasts.messages.clear();
        // No question is shown: the save goes through without a dialog.
        ASSERT_TRUE(awaitTask(again.onSaveBtn())) << toasts.messages.join(u'|').toStdString();
        // The same ids show that saving without a change did not book the periods again.
        EXPECT_EQ(RecycleController::instance().installmentNow(*saved.insId)->rids, saved.rids);
    }
}

} // namespace InstallmentEditTests

namespace InstallmentEditTests {

// Covers how a stored component fills the fields and what comes back on save. It then checks which
// fields and which starting focus each loan kind gives.
TEST(InstallmentComponentSheetTest, StartTextsRowsAndTheAnswer)
{
    InstallmentComponent component;
    component.peroid = 4;
    component.amount = 12.50;
    // Set on the way in to show that the answer drops it: an adjusted period comes back as custom
    // and not as a prepayment.
    component.prepayment = true;
    InstallmentComponentSheet sheet(component, true, std::nullopt);
    // The trailing zero is left out, and the zero interest is shown as an empty field.
    EXPECT_EQ(sheet.principal().get(), QStringLiteral("12.5"));
    EXPECT_TRUE(sheet.interest().get().isEmpty());
    EXPECT_EQ(sheet.principalTitle(), QStringLiteral("本金"));
    // A full-width comma, as a Chinese input method may produce, is read as the decimal point,
    // giving 20.5.
    sheet.principal().set(QStringLiteral("20，5"));
    const std::optional<InstallmentComponent> made = sheet.onSave();
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->amount, 20.5);
    // The interest field was left empty, which counts as 0.
    EXPECT_DOUBLE_EQ(made->interest, 0);
    EXPECT_TRUE(made->custom);
    EXPECT_FALSE(made->prepayment);

    MortgageInfo combined;
    combined.type = 2;
    InstallmentComponent both = component;
    both.gjj = 300;
    InstallmentComponentSheet mortgage(both, false, combined);
    EXPECT_EQ(mortgage.principalTitle(), QStringLiteral("商贷本金"));
    EXPECT_TRUE(mortgage.showsFund());
    // Focus index 0 is the principal. A fund-only loan has no principal field, so it starts at 1.
    EXPECT_EQ(mortgage.startFocus(), 0);
    MortgageInfo fundOnly;
    fundOnly.type = 1;
    InstallmentComponentSheet fund(both, false, fundOnly);
    EXPECT_FALSE(fund.showsPrincipal());
    EXPECT_EQ(fund.startFocus(), 1);
}

// Builds a plan with three booked periods by hand, without a database, to check the period a
// prepayment may reach and the principal left at it.
TEST(InstallmentPrepaymentSheetTest, ThePeriodBoundsAndThePrincipalLeft)
{
    InstallmentBean plan = InstallmentCalculator::from(0, 1200.0);
    plan.periods = 12;
    QList<InstallmentComponent> stored;
    for (int period = 1; period <= 3; ++period) {
        InstallmentComponent component;
        component.peroid = period;
        component.amount = 100;
        stored << component;
    }
    plan.components = stored;
    // The number of ids here is the number of booked periods, so they have to agree with the three
    // components and the paid sum.
    plan.rids = QStringLiteral("1,2,3");
    plan.paidAmount = 300;
    // 3 booked: it opens at period 4 with what is not booked; period 2
    // leaves out only period 1's principal.
    EXPECT_EQ(InstallmentPrepaymentSheet::maxPeriod(plan), 4);
    // At period 4 all booked principal is off: 1200 − 300.
    EXPECT_DOUBLE_EQ(InstallmentPrepaymentSheet::remainAmount(plan, 4), 900);
    // Prepaying in a period already booked replaces it and the later ones, so only what was paid
    // before it counts: 1200 − 100.
    EXPECT_DOUBLE_EQ(InstallmentPrepaymentSheet::remainAmount(plan, 2), 1100);
    // Period 0 and a period past the next due one have no sum of their own; both give what is not
    // booked, 900.
    EXPECT_DOUBLE_EQ(InstallmentPrepaymentSheet::remainAmount(plan, 0), 900);
    EXPECT_DOUBLE_EQ(InstallmentPrepaymentSheet::remainAmount(plan, 5), 900);

    plan.rids = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12");
    // With all twelve booked the bound stays at the last period and does not run on to 13.
    EXPECT_EQ(InstallmentPrepaymentSheet::maxPeriod(plan), 12);
    plan.rids.reset();
    plan.components.reset();
    plan.paidAmount = 0;
    // Without ids, components or paid sums the first period is the next one, and the whole 1200 is
    // open.
    EXPECT_EQ(InstallmentPrepaymentSheet::maxPeriod(plan), 1);
    EXPECT_DOUBLE_EQ(InstallmentPrepaymentSheet::remainAmount(plan, 1), 1200);
}

// Follows one unbooked period through a valid change, a refused one and the removal of the change.
// The page must take up the stored plan after the first and last steps and keep the overlay closed
// in the end.
TEST_F(InstallmentEditTest, ScheduleAdjustmentsTakeCheckAndUndo)
{
    std::optional<ScopedFixedClock> clock;
    clock.emplace(editTestAt(2024, 3, 20));
    InstallmentBean plan = RecycleController::instance().updateInstallment(consumer());
    awaitTask(RecycleController::instance().excuteInstallment(plan));
    plan = *RecycleController::instance().installmentNow(*plan.insId);
    InstallmentDetailPage page(plan, false);
    page.setAdjustMode(true);
    EXPECT_TRUE(page.adjustMode());
    // Prepaying is not offered while periods are being adjusted.
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("installmentPrepayButton")));

    // 1200 in all, 300 booked: 900 left; period 6 of 100 set to 150 leaves 850.
    const InstallmentComponent sixth = *InstallmentCalculator::getComponentByPeriod(plan, 6, false);
    awaitTask(page.applyAdjustment(sixth, InstallmentCalculator::copyWith(sixth, 150, 0, 0), false));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已调整第6期的还款金额"));
    // Read from the page's plan, because the local copy was taken before the adjustment and does
    // not have it.
    EXPECT_TRUE(InstallmentCalculator::getComponentByPeriod(page.plan(), 6, false)->custom);
    // 5000 is more than the whole plan of 1200, so the other periods cannot make up the total and
    // the change is refused.
    awaitTask(page.applyAdjustment(sixth, InstallmentCalculator::copyWith(sixth, 5000, 0, 0), false));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("还款总计与分期总金额不一致，请重新调整。"));
    // With the last argument set the custom value is removed, and the empty component is not used
    // as a new one.
    awaitTask(page.applyAdjustment(sixth, {}, true));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("自定义还款金额已删除"));
    // Period 6 is back to a computed amount.
    EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(page.plan(), 6, false)->custom);
    EXPECT_FALSE(toasts.loading);
}

} // namespace InstallmentEditTests

namespace InstallmentEditTests {

// Makes the database refuse the write in the middle of a save and checks that nothing is half
// done: the stored name and the bills are as before, and the form keeps the input for another try.
TEST_F(InstallmentEditTest, AFailedStoreToastsHidesTheOverlayAndKeepsTheForm)
{
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    InstallmentBean plan = RecycleController::instance().updateInstallment(consumer());
    awaitTask(RecycleController::instance().excuteInstallment(plan));
    plan = *RecycleController::instance().installmentNow(*plan.insId);
    const QList<qint64> booked = billIds(*plan.insId, 2);

    InstallmentEditPage page(plan);
    page.setName(QStringLiteral("改名"));
    // The trigger aborts updates of the installment table. Being temporary, it belongs to this
    // database connection and not to the stored schema.
    dbInstance().database().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_plan BEFORE UPDATE ON installment "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(awaitTask(page.onSaveBtn()));
    // Removed straight after the attempt, so that the last save of the test can succeed.
    dbInstance().database().execute(QStringLiteral("DROP TRIGGER refuse_plan"));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("保存失败")});
    EXPECT_FALSE(toasts.loading);
    // A flag left set would make the form ignore the next press.
    EXPECT_FALSE(page.isSaving());
    EXPECT_EQ(page.working().name, std::optional<QString>(QStringLiteral("改名")));
    EXPECT_EQ(billIds(*plan.insId, 2), booked);
    EXPECT_EQ(RecycleController::instance().installmentNow(*plan.insId)->name, plan.name);
    // The form is kept: the next press stores it.
    EXPECT_TRUE(awaitTask(page.onSaveBtn()));
}

} // namespace InstallmentEditTests

namespace InstallmentEditTests {

// Cutting the term from 12 to 6 touches booked bills, so the save stops at a question. The first
// round cancels and must leave everything as it was, which the second round relies on when it
// agrees.
TEST_F(InstallmentEditTest, ATermChangeAsksFirstAndContinueBooksThePeriodsAgain)
{
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    DialogTestWindow window;
    InstallmentBean plan = RecycleController::instance().updateInstallment(consumer());
    awaitTask(RecycleController::instance().excuteInstallment(plan));
    plan = *RecycleController::instance().installmentNow(*plan.insId);
    const QList<qint64> booked = billIds(*plan.insId, 2);
    ASSERT_EQ(booked.size(), 3);

    for (const bool goOn : {false, true}) {
        // Reads the plan afresh on each round, so that the page starts from what is stored.
        InstallmentEditPage page(*RecycleController::instance().installmentNow(*plan.insId));
        ASSERT_TRUE(page.setPeriodsFromInput(6));
        // Started but not awaited: the task is waiting for the dialog's answer, which the test
        // itself has to give. Awaiting it here would block before the click.
        QCoro::Task<bool> saving = page.onSaveBtn();
        auto *question = window.settledView<AlertDialogView>();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(labelTexts(question).join(QString()).contains(QStringLiteral("分期设置已调整")));
        // A second press while the question is open is ignored.
        EXPECT_FALSE(awaitTask(page.onSaveBtn()));
        // The cast gives both branches of the choice one common pointer type.
        clickCentre(goOn ? static_cast<QWidget *>(question->okButton()) : question->cancelButton());
        // The task ends with the answer: true when the save went on, false when it was cancelled.
        EXPECT_EQ(awaitTask(std::move(saving)), goOn);
        // Waits for the dialog to go, so the next round does not pick up the old one as its
        // question.
        window.waitUntilClear();
        const QList<qint64> now = billIds(*plan.insId, 2);
        // Cancelling keeps the very same bill ids and says so in a toast.
        if (!goOn) {
            EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
            EXPECT_EQ(now, booked);
            continue;
        }
        // The three booked bills went, and the due periods of the new term
        // were booked again.
        ASSERT_EQ(now.size(), 3);
        for (const qint64 rid : booked)
            EXPECT_FALSE(now.contains(rid)) << rid;
        const InstallmentBean stored = *RecycleController::instance().installmentNow(*plan.insId);
        EXPECT_EQ(stored.periods, 6);
        // The plan must point at the new bills; ids of the deleted ones left here would break its
        // link to the bills.
        EXPECT_EQ(JsonKinds::idList(stored.rids), now);
        EXPECT_FALSE(toasts.loading);
    }
}

} // namespace InstallmentEditTests

namespace InstallmentEditTests {

// The editor's picture against the fake server's picture endpoints.
class InstallmentEditPhotoTest : public InstallmentEditTest
{
protected:
    // Points the HTTP client at the fake server and signs a user in, since uploads and deletions
    // go through it. User 42 is also the one the image store was built for.
    void SetUp() override
    {
        InstallmentEditTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(42);
        store.addressBase = QStringLiteral("https://img.example.com");
    }

    void TearDown() override
    {
        // Signs the user out again before the shared parts of the fixture are taken down.
        signInForTest(0);
        InstallmentEditTest::TearDown();
    }

    // A real picture in the temporary folder; remembered as ours when `own`.
    static QString pictureFile(const QString &name, bool own)
    {
        // The temporary folder may not exist yet on a fresh run, and saving the image does not
        // create it.
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "PNG"));
        // Marks the file as one made by the application. That is the difference the test turns on:
        // a remembered copy is removed after its upload, a foreign file is left alone.
        if (own)
            OwnImageFiles::remember(path);
        return path;
    }

    // Uploaded pictures get addresses on the application's own picture
    // host, the only ones its deletions reach.
    const ScopedAppSettings ownHost {{"image_storage_site", QStringLiteral("https://img.example.com")}};

    // Counts the deletion requests the fake server has received, whatever address they name.
    int deletions() const { return int(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).size()); }

    // Declared before the image store, which is built from it; members are constructed in this
    // order.
    FakeServer server;
    FakeImageStore store {server, 42};
};

// Takes one plan through three edits: a local picture that came with it, a picture picked here,
// and a replacement whose first store fails. The old picture may go from the server only after the
// row no longer refers to it.
TEST_F(InstallmentEditPhotoTest, OnlyThePicturePickedHereIsUploadedAndTheOldOneGoesAfterTheStore)
{
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    // A local reference that came with the plan (a backup's): neither sent
    // nor deleted, the file stays.
    const QString foreign = pictureFile(QStringLiteral("from-backup.png"), false);
    InstallmentBean plan = consumer();
    plan.photo = foreign;
    InstallmentEditPage first(plan);
    ASSERT_TRUE(awaitTask(first.onSaveBtn()));
    // The save goes through without an upload, because the path was in the plan and was not picked
    // in the form.
    EXPECT_EQ(store.puts(), 0);
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_EQ(first.saved()->photo, std::optional<QString>(foreign));

    // A picture picked in this edit: uploaded under "installment", its copy removed.
    const QString picked = pictureFile(QStringLiteral("picked.png"), true);
    InstallmentEditPage second(*first.saved());
    // Setting the picture this way is what marks it as chosen in this edit and so due for upload.
    second.setPickedPhoto(picked);
    ASSERT_TRUE(awaitTask(second.onSaveBtn())) << toasts.messages.join(u'|').toStdString();
    ASSERT_EQ(store.puts(), 1);
    // After the upload the stored photo is an address and no longer a path.
    const QString address = second.saved()->photo.value_or(QString());
    EXPECT_TRUE(address.startsWith(QStringLiteral("https://img.example.com/42/"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("/installment/"))) << address.toStdString();
    EXPECT_FALSE(QFile::exists(picked));
    EXPECT_TRUE(QFile::exists(foreign));

    // Replacing the uploaded picture: while the store fails the old one is
    // kept on the server; once stored, it is deleted.
    InstallmentEditPage third(*second.saved());
    // A third picture takes the place of an uploaded one, so now there is something on the server
    // to clean up.
    third.setPickedPhoto(pictureFile(QStringLiteral("again.png"), true));
    dbInstance().database().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_photo BEFORE UPDATE ON installment "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(awaitTask(third.onSaveBtn()));
    dbInstance().database().execute(QStringLiteral("DROP TRIGGER refuse_photo"));
    // Gives a deletion sent too early the chance to reach the server before the count is taken.
    drainEvents();
    EXPECT_EQ(deletions(), 0);
    EXPECT_EQ(RecycleController::instance().installmentNow(*first.saved()->insId)->photo,
              std::optional<QString>(address));
    // The same page saves again with the picture it kept from the failed attempt.
    ASSERT_TRUE(awaitTask(third.onSaveBtn()));
    // The deletion may arrive after the save has returned, so the test waits for it.
    ASSERT_TRUE(processEventsUntil([this] { return deletions() == 1; }));
    // The address deleted is that of the replaced picture and not of the new one.
    EXPECT_EQ(requestParams(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).first())["url"],
              address.toStdString());
}

} // namespace InstallmentEditTests

namespace InstallmentEditTests {

// Drives the on-screen pad directly: typing into the focused field, then moving on to the next
// field, which gets a pad of its own.
TEST(InstallmentSheetKeypadTest, TheFocusedFieldGetsItsDigitPadAndItsArrowsMoveOn)
{
    InstallmentComponent component;
    component.peroid = 4;
    component.amount = 100;
    InstallmentComponentSheet sheet(component, false, std::nullopt);
    // The sheet needs a size and has to be shown, since its pad opens when the first field takes
    // the focus.
    sheet.resize(400, 700);
    sheet.QWidget::show();
    KeypadOverlay *keypad = sheet.keypad();
    ASSERT_NE(keypad, nullptr);
    // The principal field takes the focus at start, and its pad opens.
    ASSERT_TRUE(processEventsUntil([keypad] { return keypad->isOpen() && keypad->isVisible(); }));
    // Gives null if the open pad is of another kind, which the check after it catches.
    auto *keys = qobject_cast<NumericKeyboard *>(keypad->keypad());
    ASSERT_NE(keys, nullptr);
    // The stored principal stands selected: the keys replace it.
    keys->onKeyTap(QLatin1Char('5'));
    keys->onKeyTap(QLatin1Char('.'));
    keys->onKeyTap(QLatin1Char('5'));
    EXPECT_EQ(sheet.principal().get(), QStringLiteral("5.5"));
    // The principal is the first field, so there is none to go back to.
    EXPECT_FALSE(keypad->previousButton()->isEnabled());
    // Next: the interest field's pad, typing into the interest.
    clickCentre(keypad->nextButton());
    // A different pad object shows that the switch is complete; a key sent earlier could still go
    // into the principal.
    ASSERT_TRUE(processEventsUntil([&] { return keypad->keypad() != keys && keypad->keypad(); }));
    qobject_cast<NumericKeyboard *>(keypad->keypad())->onKeyTap(QLatin1Char('7'));
    EXPECT_EQ(sheet.interest().get(), QStringLiteral("7"));
    // The principal typed before the switch must have survived the move to the interest field.
    EXPECT_EQ(sheet.onSave()->amount, 5.5);
}

// The physical keyboard and the on-screen pad must share one cursor and one selection. If the pad
// kept its own, a digit typed on one side would be inserted in the wrong place or fail to replace
// the selected text.
TEST(InstallmentSheetKeypadTest, ThePhysicalKeysAndTheDigitPadEditOneSelection)
{
    InstallmentComponent component;
    component.peroid = 4;
    component.amount = 100;
    // Real key events go to the focused widget, so the sheet is placed in a window that can hold
    // the focus.
    DialogTestWindow window;
    auto *sheet = new InstallmentComponentSheet(component, false, std::nullopt);
    window.get()->layout()->addWidget(sheet);
    KeypadOverlay *keypad = sheet->keypad();
    ASSERT_TRUE(processEventsUntil([keypad] { return keypad->isOpen() && keypad->isVisible(); }));
    auto *keys = qobject_cast<NumericKeyboard *>(keypad->keypad());
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    const QString start = sheet->principal().get();
    // There must be text to replace, or the next key would give the same result with and without a
    // selection.
    ASSERT_FALSE(start.isEmpty());
    // A key typed on the keyboard replaces the stored principal, the pad
    // goes on after it; Ctrl+A selects again for the pad to replace, and
    // Backspace on a selection clears it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_8);
    EXPECT_EQ(sheet->principal().get(), QStringLiteral("8"));
    keys->onKeyTap(QLatin1Char('5'));
    // The pad carries on after the typed 8 and does not replace it, since typing has ended the
    // selection.
    EXPECT_EQ(sheet->principal().get(), QStringLiteral("85"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    keys->onKeyTap(QLatin1Char('3'));
    EXPECT_EQ(sheet->principal().get(), QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // Backspace removes the whole selection, so the field is empty; with a lost selection this
    // single digit could not show the difference, which the pad's replacement of 85 by 3 above
    // does.
    EXPECT_EQ(sheet->principal().get(), QString());
    delete sheet;
}

} // namespace InstallmentEditTests
