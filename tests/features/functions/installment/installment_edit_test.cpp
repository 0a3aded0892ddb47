// The installment editor on a real database: the checks in their order, the
// period range, the template row, and the save with its opening bill, its
// periods and its event.
#include "features/functions/installment/installment_pages.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/toast.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/installment/installment_bill_template_sheet.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/test_database.h"
#include "widgets/bill_form/bill_template_mixin.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace InstallmentEditTests {

using namespace DictionaryBuilders;

QDateTime editTestAt(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(9, 0));
}

class InstallmentEditToasts : public ToastPresenter
{
public:
    void showInfoBar(const QString &message, int, bool, InfoBarSeverity) override { messages.append(message); }
    void showLoading(const QString &) override { loading = true; }
    void hideLoading() override { loading = false; }
    bool isLoadingShown() const override { return loading; }
    QStringList messages;
    bool loading = false;
};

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
        card.isCredit = true;
        CashBean wallet = makeCash(8);
        wallet.name = QStringLiteral("钱包");
        CashManager::instance().setCashes({card, wallet});
        AppEventBus::instance().listen<EventBill>(&context, [this](const EventBill &event) { events.append(event); });
    }

    void TearDown() override
    {
        setToastPresenter(nullptr);
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        FreshDatabaseTest::TearDown();
    }

    // A consumer plan of 1200 over 12 periods of account 7, type 20.
    static InstallmentBean consumer()
    {
        InstallmentBean plan = InstallmentCalculator::from(0, 1200.0, 7, 20);
        plan.cid = 7;
        plan.periods = 12;
        plan.date = editTestAt(2024, 1, 10);
        return plan;
    }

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

TEST(InstallmentEditChecks, TheFormIsCheckedInOrder)
{
    InstallmentBean plan = InstallmentCalculator::from(0, 0.0);
    plan.interest = -1.0;
    const auto refusal = [&plan] { return InstallmentEditPage::formRefusal(plan).value_or(QString()); };
    EXPECT_EQ(refusal(), QStringLiteral("请输入正确的分期金额"));
    plan.amount = 0.0000005;
    EXPECT_EQ(refusal(), QStringLiteral("请输入正确的分期金额"));
    plan.amount = 100;
    EXPECT_EQ(refusal(), QStringLiteral("分期利息填写不正确"));
    plan.interest = 0.0;
    EXPECT_EQ(refusal(), QStringLiteral("请设置分期期数"));
    plan.periods = 3;
    EXPECT_EQ(refusal(), QStringLiteral("请设置分期账单分类"));
    plan.templateBill.tid = 20;
    EXPECT_FALSE(InstallmentEditPage::formRefusal(plan));
}

TEST_F(InstallmentEditTest, PeriodsOutsideTheRangeAreRefusedAndFractionsDropped)
{
    InstallmentEditPage page(consumer());
    for (const double entered : {0.0, 601.0, -5.0, 0.5}) {
        toasts.messages.clear();
        EXPECT_FALSE(page.setPeriodsFromInput(entered)) << entered;
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("分期数范围为 1 ～ 600")}) << entered;
        EXPECT_EQ(page.working().periods, 12);
    }
    EXPECT_TRUE(page.setPeriodsFromInput(12.9));
    EXPECT_EQ(page.working().periods, 12);
    EXPECT_TRUE(page.setPeriodsFromInput(600));
    EXPECT_EQ(page.working().periods, 600);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("installmentPeriodsValue"))->text(), QStringLiteral("共 600 期"));

    toasts.messages.clear();
    EXPECT_FALSE(page.setAmount(0));
    EXPECT_FALSE(page.setAmount(-3));
    EXPECT_FALSE(page.setInterest(-0.5));
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("请输入有效的分期金额"), QStringLiteral("请输入有效的分期金额"),
                                             QStringLiteral("请输入有效的分期利息")}));
    EXPECT_TRUE(page.setInterest(0));
    EXPECT_EQ(page.working().interest, std::optional<double>(0.0));
}

TEST_F(InstallmentEditTest, RowsFollowTheAccountAndTheSummaryTheTerms)
{
    InstallmentEditPage page(consumer());
    // A credit account brings the credit-limit row; the wallet does not.
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("installmentReckonLimitRow")));
    BillBean bill = page.working().templateBill;
    bill.cid = 8;
    page.setTemplate(bill);
    EXPECT_EQ(page.working().cid, std::optional<qint64>(8));
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("installmentReckonLimitRow")));
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("installmentTemplateChips"))
                    ->text()
                    .contains(QStringLiteral("账户:钱包")));

    EXPECT_EQ(page.tipText(), InstallmentCalculator::installmentTip(page.working()));
    EXPECT_FALSE(page.tipText().isEmpty());
    const QString before = page.tipText();
    page.setInterest(120);
    EXPECT_NE(page.tipText(), before);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("installmentTip"))->text(), page.tipText());
}

TEST_F(InstallmentEditTest, TheRepaymentAccountMayNotBeThePlansAccount)
{
    InstallmentEditPage page(consumer());
    page.setRepayCid(7);
    EXPECT_FALSE(awaitTask(page.onSaveBtn()));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("还款账户和分期账户不能是同一个")});
    EXPECT_FALSE(page.saved());
    EXPECT_FALSE(toasts.loading);
}

TEST_F(InstallmentEditTest, ANewPlanIsStoredWithItsOpeningBillAndItsDuePeriods)
{
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    InstallmentEditPage page(consumer());
    page.setRepayCid(8);
    ASSERT_TRUE(awaitTask(page.onSaveBtn()));
    ASSERT_TRUE(page.saved());
    const qint64 insId = *page.saved()->insId;
    EXPECT_EQ(billIds(insId, 2).size(), 3);
    EXPECT_EQ(billIds(insId, 5).size(), 1);
    EXPECT_EQ(billIds(insId, 3).size(), 3);
    EXPECT_EQ(RecycleController::instance().installmentNow(insId)->paidPeriod(), 3);
    EXPECT_FALSE(toasts.loading);
    drainEvents();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, BillChange::insertedBulk);
}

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

TEST_F(InstallmentEditTest, ANameOnlyEditAsksNothingAndKeepsTheBills)
{
    const ScopedFixedClock clock(editTestAt(2024, 3, 20));
    InstallmentBean plan = RecycleController::instance().updateInstallment(consumer());
    awaitTask(RecycleController::instance().excuteInstallment(plan));
    plan = *RecycleController::instance().installmentNow(*plan.insId);
    const QList<qint64> booked = billIds(*plan.insId, 2);
    ASSERT_EQ(booked.size(), 3);

    InstallmentEditPage page(plan);
    page.setName(QStringLiteral("新手机"));
    page.setReckon(false);
    ASSERT_TRUE(awaitTask(page.onSaveBtn())) << toasts.messages.join(u'|').toStdString();
    EXPECT_EQ(billIds(*plan.insId, 2), booked);
    const InstallmentBean stored = *RecycleController::instance().installmentNow(*plan.insId);
    EXPECT_EQ(stored.name, std::optional<QString>(QStringLiteral("新手机")));
    EXPECT_FALSE(stored.reckon);
    EXPECT_EQ(stored.rids, plan.rids);
    EXPECT_TRUE(toasts.messages.isEmpty());
}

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
