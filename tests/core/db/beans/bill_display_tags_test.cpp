/*
 * Checks which labels a bill shows, and in which order, once its tag list has been loaded. The
 * tests build bills in memory or save them, link refunds, fees, instalment plans, invoices or
 * split parts to them, and mostly compare the loaded names as one whole list, so that a missing,
 * extra or misplaced label fails. Links are stored as ids, often as comma-separated text, so a
 * bill has to be saved before another record can point to it. Invoice labels also depend on a
 * listening controller, and the tests wait on the event loop for it before they load.
 */
#include "common/translation_service.h"
#include "common/num_extension.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/daos/installment_dao.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/controllers/invoice_controller.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

// Formats expected amounts with the app's own helper, so the tests pin the words and the numbers
// but not the currency format. The default code matches bills saved without a currency, which are
// expected in CNY.
QString money(double value, const QString &code = QStringLiteral("CNY"))
{
    return NumExtension::numCurrencyWithCode(value, code);
}

class BillDisplayTagsTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // Only ids 3 and 4 are cached here, so any other id in a bill's tags text yields no label.
        cacheTags({{3, QStringLiteral("旅行")}, {4, QStringLiteral("吃饭")}});
    }

    // The bill is not stored and has no rid yet. It carries user tag 3, so a test that wants
    // computed labels alone resets the tags first.
    static BillBean expense(double amount)
    {
        BillBean bill;
        bill.income = BillKind::expense;
        bill.amount = amount;
        bill.tags = QStringLiteral("3");
        return bill;
    }

    // A refund or reimbursement of `origin`, stored and linked to it.
    static BillBean child(BillBean &origin, double amount, std::optional<QString> currency = std::nullopt)
    {
        BillBean refund;
        refund.income = BillKind::income;
        // The origin's flag picks the kind of child: a reimbursable origin later shows 已报, any
        // other 已退.
        refund.tid = origin.canReimbursement.value_or(false) ? SystemTid::reimbursement : SystemTid::refund;
        refund.amount = amount;
        refund.currencyCode = currency;
        // Both amounts hold the same number, so a USD child of 20 is expected as 20 in USD,
        // without conversion.
        refund.currencyAmount = amount;
        // The child points back by id, so the origin must already be saved: its rid is
        // dereferenced without a check.
        refund.extend2 = QString::number(*origin.rid);
        refund.rid = saveBill(refund);
        // The origin lists its children as comma-separated ids in the order they were made: after
        // children 8 and 9 it holds "8,9".
        origin.extend2
            = origin.extend2 ? *origin.extend2 + u',' + QString::number(*refund.rid) : QString::number(*refund.rid);
        // Stores the longer list as well. The caller's object is changed too, so a later save of
        // that object keeps the link.
        BillController::instance().createOrUpdateBill(origin, false);
        return refund;
    }

    // Takes the bill by value, so the labels are loaded into a copy and the caller's bill stays as
    // it was.
    static QStringList names(BillBean bill, BillLoadOptions options = {})
    {
        bill.loadAll(options);
        QStringList result;
        // An unset list reads as an empty one, so a test that must tell them apart has to look at
        // tagList itself.
        for (const TagBean &tag : bill.tagList.value_or(QList<TagBean> {}))
            result.append(tag.name);
        return result;
    }
};

} // namespace

// One bill gathers twelve labels, and the expected list fixes their order: the merchant first, the
// bill's own tags after the other computed labels, and the fee last.
TEST_F(BillDisplayTagsTest, EveryLabelInItsPlace)
{
    RecycleBillBean deposit;
    deposit.rbid = 21;
    CashManager::instance().setFixedDeposits({deposit});
    CommonGroupBean contact;
    contact.cmgid = 31;
    // The two groups differ by type and are shown differently: the contact gives only the general
    // label 往来, the merchant its own name.
    contact.type = 2;
    contact.name = QStringLiteral("老王");
    CommonGroupBean merchant;
    merchant.cmgid = 32;
    merchant.type = 4;
    merchant.name = QStringLiteral("超市");
    CommonGroupManager::instance().setGroups({contact, merchant});

    BillBean fee = expense(2.0);
    fee.tid = SystemTid::fee;
    // A fee is a bill of its own. Its id goes into extend1 of the bill that paid it, so it has to
    // be saved first.
    const qint64 feeRid = saveBill(fee);

    BillBean bill = expense(100.0);
    // The entry x is no number and 99 is not cached, so both drop out. Tags 4 and 3 remain, in the
    // order of this text and not by id.
    bill.tags = QStringLiteral("4,x,99,3");
    bill.rbid = 21;
    bill.contact = 31;
    bill.merchantId = 32;
    bill.canReimbursement = true;
    bill.refundAmount = 40.0;
    bill.excludeBudget = true;
    bill.noStatistics = true;
    bill.payState = 1;
    bill.discount = 5.0;
    bill.extend1 = QString::number(feeRid);
    bill.rid = saveBill(bill);
    child(bill, 40.0);

    InstallmentBean plan;
    plan.periods = 12;
    plan.photo = QStringLiteral("https://img/plan.png");
    // The period is the bill's place in this list: third after 7 and 8, hence 第 3 期 and the pair
    // {3, 12} below. The plan needs the bill's id and the bill needs the plan's, so the bill is
    // stored again after the insert.
    plan.rids = QStringLiteral("7,8,%1").arg(*bill.rid);
    bill.insId = dbInstance().dao<InstallmentDao>().insertFn(plan);
    BillController::instance().createOrUpdateBill(bill, false);

    InvoiceBean invoice;
    invoice.billId = bill.rid;
    invoice.status = 1;
    dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
    InvoiceController::instance().ensureLinkedBillIdsListening();
    // The controller learns of the invoice through the event loop. Loading the labels before this
    // holds could miss 已开票.
    ASSERT_TRUE(processEventsUntil([&] { return InvoiceController::instance().hasLinkedInvoiceForBill(bill.rid); }));

    BillBean loaded = *BillController::instance().billOf(*bill.rid);
    EXPECT_EQ(names(loaded),
              (QStringList {
                  QStringLiteral("超市"),
                  QStringLiteral("优惠") + money(5.0),
                  translate(QStringLiteral("先用后付")),
                  translate(QStringLiteral("不计入预算&收支")),
                  QStringLiteral("已报") + money(40.0),
                  translateArgs(QStringLiteral("第 %s 期"), {QStringLiteral("3")}),
                  translate(QStringLiteral("已开票")),
                  translate(QStringLiteral("往来")),
                  translate(QStringLiteral("定期")),
                  QStringLiteral("吃饭"),
                  QStringLiteral("旅行"),
                  QStringLiteral("手续费 ") + money(2.0),
              }));
    // The names above came from a copy, so this object has to load its own list before its fields
    // can be read.
    loaded.loadAll();
    EXPECT_EQ(loaded.insPeriod, (QList<int> {3, 12}));
    EXPECT_EQ(loaded.insPhoto, plan.photo);
    // Computed labels carry no tagId. Nine of them precede the user tags, so index 9 is 吃饭 with id
    // 4.
    EXPECT_FALSE(loaded.tagList->first().tagId);
    EXPECT_EQ(loaded.tagList->at(9).tagId, 4);

    EXPECT_EQ(names(loaded, {.onlyTag = true}), (QStringList {QStringLiteral("吃饭"), QStringLiteral("旅行")}));
    // Works on the list already loaded: the twelve labels shrink to the bill's two own tags.
    loaded.resetTagListToUserTagsOnly();
    EXPECT_EQ(loaded.tagList->size(), 2);
}

TEST_F(BillDisplayTagsTest, RefundDiscountAndFeeAmounts)
{
    BillBean bill = expense(100.0);
    bill.discount = 5.0;
    bill.rid = saveBill(bill);
    child(bill, 20.0);
    EXPECT_EQ(names(*BillController::instance().billOf(*bill.rid)),
              (QStringList {QStringLiteral("优惠") + money(5.0), QStringLiteral("已退 ") + money(20.0),
                            QStringLiteral("旅行")}));

    // Refunds in two currencies list each total in its currency.
    BillBean mixed = expense(100.0);
    mixed.rid = saveBill(mixed);
    child(mixed, 20.0, QStringLiteral("USD"));
    child(mixed, 5.0);
    child(mixed, 1.0, QStringLiteral("USD"));
    // USD adds up to 20 + 1 = 21 although the CNY child was made in between, and USD, the currency
    // of the first child, is listed first.
    const QStringList labels = names(*BillController::instance().billOf(*mixed.rid));
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(),
              QStringLiteral("已退 ") + money(21.0, QStringLiteral("USD")) + QStringLiteral(", ") + money(5.0));

    // A fee of nothing, or a link from a child bill, is no fee label.
    BillBean freeFee = expense(0.0);
    freeFee.tid = SystemTid::fee;
    BillBean transfer = expense(50.0);
    transfer.income = BillKind::transfer;
    // Without user tags, a fee label is the only one this transfer could show, so an empty list
    // proves that the fee was ignored.
    transfer.tags.reset();
    transfer.extend1 = QString::number(saveBill(freeFee));
    EXPECT_TRUE(names(transfer).isEmpty());
    BillBean paidFee = expense(3.0);
    paidFee.tid = SystemTid::fee;
    BillBean refundChild = transfer;
    refundChild.tid = SystemTid::refund;
    // This fee is worth 3, so its amount cannot be what suppresses the label; the refund tid is.
    refundChild.extend1 = QString::number(saveBill(paidFee));
    EXPECT_TRUE(names(refundChild).isEmpty());
    // The counter-check: the same link on the plain transfer does give the label.
    transfer.extend1 = refundChild.extend1;
    EXPECT_EQ(names(transfer), (QStringList {QStringLiteral("手续费 ") + money(3.0)}));
}

TEST_F(BillDisplayTagsTest, ReimbursedAmountFollowsTheChildrenCurrencies)
{
    struct Case
    {
        const char *name;
        QList<std::optional<QString>> childCurrencies;
        double expected;
    };
    // Children of 12 and 13 against a recorded refundAmount of 30 on the origin.
    const Case cases[] = {
        {"all in the bill's currency: their own total", {std::nullopt, std::nullopt}, 25.0},
        {"two currencies: the origin's refunded amount", {QStringLiteral("USD"), std::nullopt}, 30.0},
        {"one foreign currency: the origin's refunded amount", {QStringLiteral("USD"), QStringLiteral("USD")}, 30.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BillBean bill = expense(100.0);
        bill.tags.reset();
        bill.canReimbursement = true;
        bill.rid = saveBill(bill);
        // The amount grows by one with each child, giving 12 and 13. Their total of 25 differs
        // from the recorded 30, so the label tells which source was used.
        double amount = 12.0;
        for (const std::optional<QString> &currency : c.childCurrencies)
            child(bill, amount++, currency);
        BillBean stored = *BillController::instance().billOf(*bill.rid);
        // Set on the loaded copy after the children are stored, so saving them cannot affect the
        // recorded figure.
        stored.refundAmount = 30.0;
        EXPECT_EQ(names(stored), (QStringList {QStringLiteral("已报") + money(c.expected)}));
    }
}

TEST_F(BillDisplayTagsTest, ExclusionsAndInvoiceStates)
{
    struct Case
    {
        bool budget;
        bool statistics;
        QStringList expected;
    };
    // Both exclusions together give one joined label, not two separate ones.
    const Case cases[] = {
        {true, false, {translate(QStringLiteral("不计入预算"))}},
        {false, true, {translate(QStringLiteral("不计入收支"))}},
        {true, true, {translate(QStringLiteral("不计入预算&收支"))}},
        {false, false, {}},
    };
    for (const Case &c : cases) {
        BillBean bill = expense(1.0);
        bill.tags.reset();
        bill.excludeBudget = c.budget;
        bill.noStatistics = c.statistics;
        EXPECT_EQ(names(bill), c.expected) << c.budget << c.statistics;
    }

    // The newest invoice decides; an archived one marks nothing.
    BillBean pending = expense(1.0);
    pending.tags.reset();
    pending.rid = saveBill(pending);
    BillBean archived = pending;
    // The copy still carries the first bill's id. Clearing it makes the save create a second bill.
    archived.rid.reset();
    archived.rid = saveBill(archived);
    InvoiceBean older;
    older.billId = pending.rid;
    older.status = 1;
    older.invoiceTime = QDateTime::fromMSecsSinceEpoch(1600000000000);
    InvoiceBean newer = older;
    // The two invoices differ in status as well as time: status 1 would read 已开票, so 待开票 below
    // shows that the later one was used.
    newer.status = 0;
    newer.invoiceTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // Copies status 1, which would give a label if del were not set.
    InvoiceBean gone = older;
    gone.billId = archived.rid;
    gone.del = 1;
    const InvoiceDao &invoices = dbInstance().dao<InvoiceDao>();
    invoices.insertInvoice(older);
    invoices.insertInvoice(newer);
    invoices.insertInvoice(gone);
    InvoiceController::instance().ensureLinkedBillIdsListening();
    ASSERT_TRUE(processEventsUntil([&] { return InvoiceController::instance().hasLinkedInvoiceForBill(pending.rid); }));
    EXPECT_FALSE(InvoiceController::instance().hasLinkedInvoiceForBill(std::nullopt));
    EXPECT_EQ(names(pending), (QStringList {translate(QStringLiteral("待开票"))}));
    EXPECT_TRUE(names(archived).isEmpty());
}

TEST_F(BillDisplayTagsTest, InstallmentPeriods)
{
    InstallmentBean plan;
    plan.periods = 12;
    plan.photo = QStringLiteral("https://img/p.png");
    plan.rids = QStringLiteral("5,6");
    const qint64 insId = dbInstance().dao<InstallmentDao>().insertFn(plan);

    // The bill exists only in memory, under the fixed id 77, which the plan's list "5,6" does not
    // contain.
    const auto periodBill = [insId](int kind) {
        BillBean bill = expense(1.0);
        bill.tags.reset();
        bill.income = kind;
        bill.rid = 77;
        bill.insId = insId;
        return bill;
    };
    BillBean outside = periodBill(BillKind::expense);
    outside.loadTags();
    // A bill that its plan does not list counts as period 0 of 12, and the label is still shown.
    EXPECT_EQ(outside.insPeriod, (QList<int> {0, 12}));
    ASSERT_EQ(outside.tagList->size(), 1);
    EXPECT_EQ(outside.tagList->first().name, translateArgs(QStringLiteral("第 %s 期"), {QStringLiteral("0")}));

    // Any kind takes the plan's picture; only expenses show the period.
    BillBean income = periodBill(BillKind::income);
    income.loadTags();
    EXPECT_TRUE(income.tagList->isEmpty());
    EXPECT_FALSE(income.insPeriod);
    EXPECT_EQ(income.insPhoto, plan.photo);

    BillBean missing = periodBill(BillKind::expense);
    // One plan was inserted, so this id matches none. The load then leaves list and picture empty
    // and does not fail.
    missing.insId = insId + 100;
    missing.loadTags();
    EXPECT_TRUE(missing.tagList->isEmpty());
    EXPECT_FALSE(missing.insPhoto);
}

TEST_F(BillDisplayTagsTest, SplitsAndCombinedPaymentsMergeTheirParts)
{
    BillBean parent = expense(100.0);
    parent.tags.reset();
    parent.splitted = true;
    parent.discount = 1.0;
    parent.rid = saveBill(parent);
    BillBean part = expense(40.0);
    part.tags.reset();
    part.splitted = true;
    // Only the part names its parent; the parent is not stored again with a list of parts.
    part.splitFrom = parent.rid;
    part.discount = 2.0;
    part.rid = saveBill(part);
    child(part, 5.0);

    const BillBean stored = *BillController::instance().billOf(*parent.rid);
    EXPECT_EQ(names(stored), (QStringList {QStringLiteral("优惠") + money(1.0)}));
    // Merging adds the part's discount to the parent's, 1 + 2 = 3, and also brings in the refund
    // made against the part.
    EXPECT_EQ(names(stored, {.mergeSplit = true}),
              (QStringList {QStringLiteral("优惠") + money(3.0), QStringLiteral("已退 ") + money(5.0)}));

    // Inside an account each bill of a combined payment stands alone.
    BillBean other = expense(40.0);
    other.tags.reset();
    other.discount = 2.0;
    BillBean head = expense(60.0);
    head.tags.reset();
    head.discount = 1.0;
    head.rid = saveBill(head);
    other.combine = QString::number(*head.rid);
    other.rid = saveBill(other);
    // The head's list holds its own id as well as the other's, so it can only be written once both
    // are saved. The head is then stored a second time.
    head.combine = QStringLiteral("%1,%2").arg(*head.rid).arg(*other.rid);
    BillController::instance().createOrUpdateBill(head, false);
    EXPECT_EQ(names(head), (QStringList {QStringLiteral("优惠") + money(3.0)}));
    EXPECT_EQ(names(head, {.inCash = true}), (QStringList {QStringLiteral("优惠") + money(1.0)}));
}
