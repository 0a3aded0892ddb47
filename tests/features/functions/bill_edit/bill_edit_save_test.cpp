#include "features/functions/bill_edit/bill_edit_controller.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <functional>

namespace {

constexpr qint64 kFood = 20; // an expense type of the local books
constexpr qint64 kSalary = 30; // an income type
constexpr qint64 kSharedFood = 40; // an expense type of the shared book "S1"
const QString kGeneralError = QStringLiteral("发生错误，请重新保存");
const QString kZeroTip = QStringLiteral("amount_zero_tip");

BillTypeBean billType(qint64 tid, qint64 income, std::optional<QString> sBid = std::nullopt)
{
    BillTypeBean type;
    type.tid = tid;
    type.income = income;
    type.name = QStringLiteral("type %1").arg(tid);
    type.sBid = sBid;
    return type;
}

CashBean account(qint64 cid)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = QStringLiteral("account %1").arg(cid);
    return cash;
}

TagBean tag(qint64 id)
{
    TagBean tag(QStringLiteral("tag %1").arg(id));
    tag.tagId = id;
    return tag;
}

BillBookBean localBook(qint64 bid = 1)
{
    BillBookBean book;
    book.bid = bid;
    book.name = QStringLiteral("book %1").arg(bid);
    return book;
}

// Stores an expense of 50 on account 1, as `adjust` leaves it; its id.
qint64 storeExpense(const std::function<void(BillBean &)> &adjust = {})
{
    BillBean bill;
    bill.tid = kFood;
    bill.cid = 1;
    bill.amount = 50.0;
    if (adjust)
        adjust(bill);
    return saveBill(bill);
}

// Book 3, shared as "S1".
BillBookBean sharedBook()
{
    BillBookBean book = localBook(3);
    book.sBid = QStringLiteral("S1");
    return book;
}

PaymentCash payment(qint64 cid, double amount)
{
    PaymentCash entry;
    entry.cid = cid;
    entry.amount = amount;
    entry.payAmount = amount;
    return entry;
}

QCoro::Task<std::optional<QStringList>> uploadToFakeStore(QList<MultiUploadInfo> items, bool)
{
    QStringList stored;
    for (const MultiUploadInfo &item : items)
        stored.append(QStringLiteral("https://img/") + QFileInfo(item.file).fileName());
    co_return stored;
}

QCoro::Task<std::optional<QStringList>> failUpload(QList<MultiUploadInfo>, bool)
{
    co_return std::nullopt;
}

QCoro::Task<bool> serverRefuses(QString)
{
    co_return false;
}

QCoro::Task<bool> serverAgrees(QString)
{
    co_return true;
}

SqlConnection &sql()
{
    return DB::instance().sql();
}

qint64 count(const QString &query, const SqlArgs &args = {})
{
    const SqlValue value = sql().rawQuery(query, args).first().at(0);
    return value.integer() ? *value.integer() : 0;
}

QString cellText(const SqlValue &value)
{
    if (const qint64 *integer = value.integer())
        return QString::number(*integer);
    if (const double *real = value.real())
        return QString::number(*real, 'g', 17);
    if (const QString *text = value.text())
        return QLatin1Char('"') + *text + QLatin1Char('"');
    return QStringLiteral("null");
}

// Every row the save may touch, in a stable order.
QString dumpTables()
{
    QStringList lines;
    const QStringList queries {QStringLiteral("SELECT * FROM bill_record ORDER BY rid"),
                               QStringLiteral("SELECT * FROM bill_tag_rel ORDER BY billId, tagId"),
                               QStringLiteral("SELECT * FROM bill_member_rel ORDER BY billId, memberId"),
                               QStringLiteral("SELECT * FROM invoice ORDER BY invId")};
    for (const QString &query : queries) {
        for (const SqlRow &row : sql().rawQuery(query)) {
            QStringList cells;
            for (int i = 0; i < row.columnCount(); ++i)
                cells.append(row.columnName(i) + QLatin1Char('=') + cellText(row.at(i)));
            lines.append(cells.join(QLatin1Char(' ')));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Makes the k-th write to the bill, link and invoice tables of this save
// fail, whatever statement it is.
void armFault(qint64 k)
{
    sql().execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fault (k INTEGER, n INTEGER)"));
    sql().execute(QStringLiteral("DELETE FROM fault"));
    sql().execute(QStringLiteral("INSERT INTO fault (k, n) VALUES (?1, 0)"), {k});
    for (const QString &table : {QStringLiteral("bill_record"), QStringLiteral("bill_tag_rel"),
                                 QStringLiteral("bill_member_rel"), QStringLiteral("invoice")}) {
        for (const QString &operation :
             {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
            sql().execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS fault_%1_%2 BEFORE %2 ON %1 BEGIN "
                                         "UPDATE fault SET n = n + 1; "
                                         "SELECT RAISE(ABORT, 'injected fault') FROM fault WHERE n = k; END")
                              .arg(table, operation));
        }
    }
}

void disarmFault()
{
    sql().execute(QStringLiteral("UPDATE fault SET k = -1"));
}

class BillEditSaveTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        savedImageServices_ = BillImageMixin::defaultServices();
        BillImageMixin::defaultServices().upload = &uploadToFakeStore;
        BillImageMixin::defaultServices().deleteImages
            = [this](QStringList references) { deletedImages += references; };
        savedEditServices_ = BillEditServices::instance();
        BillEditServices::instance() = BillEditServices();
        setTypes();
        // The editor reads its accounts back from the account manager.
        CashManager::instance().setCashes({account(1), account(2), account(3)});
        KeyValueStore::instance().write(kZeroTip, true);
        DataCenter::instance().currentBookId().set(1);
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events.append(event); });
    }

    void TearDown() override
    {
        PageControllerRegistry::instance().remove<BillEditController>();
        KeyValueStore::instance().remove(kZeroTip);
        BillImageMixin::defaultServices() = savedImageServices_;
        BillEditServices::instance() = savedEditServices_;
        BillTypeManager::instance().setTypesForTest({});
        CashManager::instance().setCashes({});
        DataCenter::instance().currentBookId().set(1);
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    static void setTypes()
    {
        BillTypeManager::instance().setTypesForTest(
            {billType(kFood, 2), billType(kSalary, 1), billType(kSharedFood, 2, QStringLiteral("S1"))});
    }

    // A registered editor for `bill` in book 1, its start settled.
    static BillEditController &open(std::optional<BillBean> bill = std::nullopt)
    {
        PageControllerRegistry &registry = PageControllerRegistry::instance();
        registry.remove<BillEditController>();
        BillEditController &editor = registry.put(std::make_unique<BillEditController>(bill));
        awaitTask(editor.settled());
        editor.book().replace(localBook());
        return editor;
    }

    // A new expense of 50 on account 1, with a tag, a remark and a member.
    static BillEditController &openExpense()
    {
        BillEditController &editor = open();
        BillBean bill = editor.bill().get();
        bill.income = BillKind::expense;
        bill.tid = kFood;
        bill.cid = 1;
        bill.members = BillMembers::fromMember(5, 50);
        editor.bill().replace(bill);
        editor.cash().set(account(1));
        editor.amount().set(50);
        editor.remarkController().set(QStringLiteral("午饭"));
        editor.selectedTags().set({tag(7)});
        return editor;
    }

    bool save(BillEditController &editor, bool back = false)
    {
        const bool saved = awaitTask(editor.onSaveBill(nullptr, back));
        drainEvents();
        return saved;
    }

    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }

    // Whether the save's bill events name every announcement of the bills
    // table it made: only then may the account totals kept from the events
    // stand for the accounts' whole history.
    bool eventsNameEveryBillWrite()
    {
        drainEvents();
        return !events.isEmpty()
            && events.last().writesTo == DB::instance().streamController().announcements(QStringLiteral("bill_record"));
    }

    QList<std::pair<BillChange, QList<qint64>>> takeEvents()
    {
        drainEvents();
        QList<std::pair<BillChange, QList<qint64>>> taken;
        for (const EventBill &event : std::as_const(events))
            taken.append({event.kind, event.rids});
        events.clear();
        return taken;
    }

    // What the user entered, as the page shows it.
    static QString inputOf(BillEditController &editor)
    {
        QStringList parts;
        parts << QString::number(editor.amount().get()) << editor.remarkController().get()
              << QString::number(editor.feeAmount().get()) << QString::number(editor.feeFromAmount().get())
              << QString::number(editor.invoiceId().get().value_or(-1));
        for (const TagBean &chosen : editor.selectedTags().get())
            parts << QStringLiteral("tag") + QString::number(chosen.tagId.value_or(0));
        parts << QString::number(editor.cash().get() ? editor.cash().get()->cid.value_or(0) : -1)
              << QString::number(editor.toCash().get() ? editor.toCash().get()->cid.value_or(0) : -1);
        if (const std::optional<PaymentCashGroup> &group = editor.paymentCashGroup().get()) {
            for (const PaymentCash &entry : group->payments)
                parts << QStringLiteral("pay%1:%2").arg(entry.cid).arg(entry.amount);
        }
        for (const SqlValue &value : BillDao::toValues(editor.bill().get()))
            parts << cellText(value);
        return parts.join(QLatin1Char('|'));
    }

    RecordingToasts toasts;
    QList<EventBill> events;
    QStringList deletedImages;

private:
    QObject context_;
    BillImageMixin::Services savedImageServices_;
    BillEditServices savedEditServices_;
};

using Events = QList<std::pair<BillChange, QList<qint64>>>;

TEST_F(BillEditSaveTest, IncomeAndExpenseAreWrittenWithTheirLinksAndOneEventEach)
{
    for (const int income : {BillKind::expense, BillKind::income}) {
        BillEditController &editor = openExpense();
        BillBean bill = editor.bill().get();
        bill.income = income;
        bill.tid = income == BillKind::income ? kSalary : kFood;
        bill.canReimbursement = true;
        editor.bill().replace(bill);
        takeEvents();

        ASSERT_TRUE(save(editor));
        const BillBean saved = editor.bill().get();
        ASSERT_TRUE(saved.rid);
        // Its tag and member links alone do not announce the bills again.
        EXPECT_TRUE(eventsNameEveryBillWrite());
        EXPECT_EQ(takeEvents(), (Events {{BillChange::created, {*saved.rid}}}));
        const BillBean row = stored(*saved.rid);
        EXPECT_EQ(row.amount, 50.0);
        EXPECT_EQ(row.remark, QStringLiteral("午饭"));
        EXPECT_EQ(row.tags, QStringLiteral("7"));
        EXPECT_EQ(row.bid, 1);
        // An income cannot be reimbursed.
        EXPECT_EQ(row.canReimbursement, income == BillKind::income ? std::nullopt : std::optional<bool>(true));
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM bill_tag_rel WHERE billId = ?1 AND tagId = 7"), {*saved.rid}),
            1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_member_rel WHERE billId = ?1 AND memberId = 5"),
                        {*saved.rid}),
                  1);
        EXPECT_TRUE(editor.selectedTags().get().isEmpty());

        // Changing the stored bill updates the row in place.
        BillEditController &again = open(row);
        again.amount().set(60);
        again.selectedTags().set({tag(7)});
        ASSERT_TRUE(save(again));
        EXPECT_EQ(takeEvents(), (Events {{BillChange::updatedOne, {*saved.rid}}}));
        EXPECT_EQ(stored(*saved.rid).amount, 60.0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record WHERE income = ?1"), {income}), 1);
    }
}

TEST_F(BillEditSaveTest, ATransferWritesItsFeeBillAndLinksBothWays)
{
    struct Case
    {
        bool feeFromAmount;
        double transferAmount;
    };
    for (const Case &test : {Case {true, 98}, Case {false, 100}}) {
        BillEditController &editor = open();
        editor.tabIndex().set(2);
        BillBean bill = editor.bill().get();
        bill.income = BillKind::transfer;
        bill.tid = kFood; // a transfer takes the transfer type
        bill.members = BillMembers::fromMember(5, 100);
        editor.bill().replace(bill);
        editor.cash().set(account(1));
        editor.toCash().set(account(2));
        editor.amount().set(100);
        editor.feeAmount().set(2);
        editor.feeFromAmount().set(test.feeFromAmount);
        editor.selectedTags().set({tag(7)});
        takeEvents();

        ASSERT_TRUE(save(editor));
        const BillBean transfer = stored(*editor.bill().get().rid);
        EXPECT_EQ(transfer.tid, 497);
        EXPECT_EQ(transfer.cid, 1);
        EXPECT_EQ(transfer.toCid, 2);
        EXPECT_FALSE(transfer.members);
        EXPECT_EQ(transfer.amount, test.transferAmount);
        ASSERT_TRUE(transfer.extend1);
        const BillBean fee = stored(transfer.extend1->toLongLong());
        EXPECT_EQ(fee.tid, SystemTid::fee);
        EXPECT_EQ(fee.amount, 2.0);
        EXPECT_EQ(fee.cid, 1);
        EXPECT_EQ(fee.tags, QStringLiteral("7"));
        EXPECT_EQ(fee.extend1, QString::number(*transfer.rid));
        EXPECT_EQ(transfer.extraData().value(QStringLiteral("transferServiceChargeFromAmount")),
                  nlohmann::ordered_json(test.feeFromAmount));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_tag_rel WHERE billId = ?1"), {*fee.rid}), 1);
        EXPECT_EQ(takeEvents(),
                  (Events {{BillChange::created, {*transfer.rid}},
                           {BillChange::created, {*fee.rid}},
                           {BillChange::updatedOne, {*transfer.rid}}}));

        // A zero fee drops the fee bill again.
        BillEditController &edit = open(transfer);
        edit.cash().set(account(1));
        edit.toCash().set(account(2));
        edit.amount().set(test.transferAmount);
        edit.feeAmount().set(0);
        ASSERT_TRUE(save(edit));
        EXPECT_FALSE(BillController::instance().billOf(*fee.rid));
        EXPECT_FALSE(stored(*transfer.rid).extend1);
        EXPECT_FALSE(stored(*transfer.rid).extra);
        const Events dropped = takeEvents();
        EXPECT_TRUE(dropped.contains(std::pair<BillChange, QList<qint64>>(BillChange::deleted, {*fee.rid})));
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
    }
}

// A combined payment over three accounts: head 1 (account 1, 30), parts 2
// (account 2, 20) and 3 (account 3, 10), each with a tag and a member link.
BillBean seedCombinedPayment()
{
    BillBean head;
    head.tid = kFood;
    head.cid = 1;
    head.amount = 30.0;
    head.members = BillMembers::fromMember(5, 30);
    head.tags = QStringLiteral("7");
    head.rid = saveBill(head);
    QStringList ids {QString::number(*head.rid)};
    for (const auto &[cid, amount] : {std::pair<qint64, double> {2, 20.0}, {3, 10.0}}) {
        BillBean part = head.copy();
        part.rid.reset();
        part.cid = cid;
        part.amount = amount;
        part.members.reset();
        part.combine = QString::number(*head.rid);
        ids.append(QString::number(saveBill(part)));
    }
    head.combine = ids.join(QLatin1Char(','));
    saveBill(head);
    for (const QString &id : ids) {
        sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 7)"), {id.toLongLong()});
        sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, 5, 1)"),
                      {id.toLongLong()});
    }
    return *BillController::instance().billOf(*head.rid);
}

void payWithTwoAccounts(BillEditController &editor)
{
    PaymentCashGroup group;
    group.payments = {payment(1, 30), payment(2, 20)};
    group.recompute();
    editor.paymentCashGroup().set(group);
    editor.amount().set(50);
    editor.selectedTags().set({tag(8)});
}

TEST_F(BillEditSaveTest, ACombinedPaymentEditedDownReusesTheFirstOldRowAndDeletesTheRest)
{
    const BillBean head = seedCombinedPayment();
    const QList<qint64> ids = JsonKinds::idList(head.combine);
    ASSERT_EQ(ids.size(), 3);
    takeEvents();

    BillEditController &editor = open(head);
    payWithTwoAccounts(editor);
    ASSERT_TRUE(save(editor));

    const BillBean saved = stored(ids[0]);
    EXPECT_EQ(saved.cid, 1);
    EXPECT_EQ(saved.amount, 30.0);
    EXPECT_EQ(saved.combine, QStringLiteral("%1,%2").arg(ids[0]).arg(ids[1]));
    const BillBean part = stored(ids[1]);
    EXPECT_EQ(part.cid, 2);
    EXPECT_EQ(part.amount, 20.0);
    EXPECT_EQ(part.combine, QString::number(ids[0]));
    EXPECT_FALSE(part.members);
    EXPECT_FALSE(BillController::instance().billOf(ids[2]));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_tag_rel WHERE billId = ?1"), {ids[2]}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_member_rel WHERE billId = ?1"), {ids[2]}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_tag_rel WHERE tagId = 8")), 2);
    // The head's first write is not announced, its last is.
    EXPECT_EQ(takeEvents(),
              (Events {{BillChange::updatedOne, {ids[1]}},
                       {BillChange::updatedOne, {ids[0]}},
                       {BillChange::deleted, {ids[2]}}}));

    // In a shared book the payment is ignored: one bill on its own account.
    BillEditController &shared = open();
    shared.book().replace(sharedBook());
    BillBean bill = shared.bill().get();
    bill.tid = kSharedFood;
    bill.cid = 4;
    shared.bill().replace(bill);
    payWithTwoAccounts(shared);
    ASSERT_TRUE(save(shared));
    const BillBean single = stored(*shared.bill().get().rid);
    EXPECT_EQ(single.cid, 4);
    EXPECT_FALSE(single.combine);
    EXPECT_EQ(single.amount, 50.0);
}

TEST_F(BillEditSaveTest, ACopyOfACombinedPaymentCopiesEveryAccountsShare)
{
    const BillBean head = seedCombinedPayment();
    const QList<qint64> originals = JsonKinds::idList(head.combine);
    BillBean copy = head.copy();
    copy.rid.reset();
    copy.sRid.reset();
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    registry.remove<BillEditController>();
    BillEditController &editor = registry.put(std::make_unique<BillEditController>(copy, true));
    awaitTask(editor.settled());
    ASSERT_TRUE(editor.paymentCashGroup().get()) << "the copy pays with the same three accounts";
    EXPECT_EQ(editor.paymentCashGroup().get()->payments.size(), 3);
    ASSERT_TRUE(save(editor));

    const BillBean saved = stored(*editor.bill().get().rid);
    const QList<qint64> ids = JsonKinds::idList(saved.combine);
    ASSERT_EQ(ids.size(), 3);
    for (const qint64 id : ids)
        EXPECT_FALSE(originals.contains(id)) << id;
    QList<std::pair<qint64, double>> shares;
    for (const qint64 id : ids)
        shares.append({*stored(id).cid, *stored(id).amount});
    EXPECT_EQ(shares, (QList<std::pair<qint64, double>> {{1, 30.0}, {2, 20.0}, {3, 10.0}}));
    // The original payment is untouched.
    EXPECT_EQ(stored(originals[0]).combine, head.combine);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record")), 6);
}

TEST_F(BillEditSaveTest, RefundBillsFollowTheReimbursableFlagAndTheNewAmount)
{
    BillBean origin;
    origin.tid = kFood;
    origin.cid = 1;
    origin.amount = 80.0;
    origin.reimburseGroup = 9;
    BillBean refund;
    refund.tid = SystemTid::refund;
    refund.income = BillKind::income;
    refund.amount = 30.0;
    saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
    takeEvents();

    struct Case
    {
        std::optional<bool> reimbursable;
        qint64 childTid;
        std::optional<qint64> group;
    };
    for (const Case &test : {Case {true, SystemTid::reimbursement, 9}, Case {false, SystemTid::refund, std::nullopt}}) {
        BillEditController &editor = open(stored(*origin.rid));
        BillBean bill = editor.bill().get();
        bill.canReimbursement = test.reimbursable;
        editor.bill().replace(bill);
        editor.amount().set(100);
        ASSERT_TRUE(save(editor));
        const BillBean child = stored(*refund.rid);
        EXPECT_EQ(child.tid, test.childTid);
        EXPECT_EQ(child.reimburseGroup, test.group);
        EXPECT_EQ(stored(*origin.rid).refundAmount, 30.0);
        // The children's kind and project were rewritten by a statement no
        // event names, so the bills table is announced once more.
        EXPECT_FALSE(eventsNameEveryBillWrite());
        const Events written = takeEvents();
        EXPECT_TRUE(written.contains(std::pair<BillChange, QList<qint64>>(BillChange::updatedMany, {*refund.rid})));
        EXPECT_TRUE(written.contains(std::pair<BillChange, QList<qint64>>(BillChange::updatedOne, {*origin.rid})));
    }
}

// One kind of save for the failure runs: what is stored before, and what
// the user enters.
struct FaultScenario
{
    const char *name;
    std::function<std::optional<BillBean>()> seed;
    std::function<void(BillEditController &)> enter;
};

QList<FaultScenario> faultScenarios()
{
    return {
        {"combined payment with refund and invoice",
         [] {
             BillBean head = seedCombinedPayment();
             BillBean refund;
             refund.tid = SystemTid::refund;
             refund.income = BillKind::income;
             refund.amount = 5.0;
             saveLinked(head, refund, &BillBean::extend2, &BillBean::extend2);
             InvoiceBean invoice;
             invoice.amount = 50.0;
             invoice.number = QStringLiteral("NO-1");
             dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
             return std::optional<BillBean>(*BillController::instance().billOf(*head.rid));
         },
         [](BillEditController &editor) {
             payWithTwoAccounts(editor);
             BillBean bill = editor.bill().get();
             bill.canReimbursement = true;
             editor.bill().replace(bill);
             editor.invoiceId().set(1);
             editor.remarkController().set(QStringLiteral("聚餐"));
         }},
        {"new transfer with a fee from the amount", [] { return std::optional<BillBean>(); },
         [](BillEditController &editor) {
             editor.tabIndex().set(2);
             BillBean bill = editor.bill().get();
             bill.income = BillKind::transfer;
             editor.bill().replace(bill);
             editor.cash().set(account(1));
             editor.toCash().set(account(2));
             editor.amount().set(100);
             editor.feeAmount().set(2);
             editor.feeFromAmount().set(true);
             editor.selectedTags().set({tag(7)});
         }},
        {"stored transfer losing its fee",
         [] {
             BillBean transfer;
             transfer.income = BillKind::transfer;
             transfer.tid = 497;
             transfer.cid = 1;
             transfer.toCid = 2;
             transfer.amount = 100.0;
             BillBean fee;
             fee.tid = SystemTid::fee;
             fee.cid = 1;
             fee.amount = 2.0;
             saveLinked(transfer, fee, &BillBean::extend1, &BillBean::extend1);
             sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 7)"), {*fee.rid});
             return std::optional<BillBean>(*BillController::instance().billOf(*transfer.rid));
         },
         [](BillEditController &editor) {
             editor.cash().set(account(1));
             editor.toCash().set(account(2));
             editor.amount().set(100);
             editor.feeAmount().set(0);
         }},
    };
}

TEST_F(BillEditSaveTest, AFailureAtAnyWriteLeavesNoTraceAndTheNextSaveSucceedsOnce)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0));
    ScopedFixedClock clock(now);
    for (const FaultScenario &scenario : faultScenarios()) {
        SCOPED_TRACE(scenario.name);
        const auto start = [&]() -> BillEditController & {
            PageControllerRegistry::instance().remove<BillEditController>();
            openFreshDatabase();
            setTypes();
            const std::optional<BillBean> initial = scenario.seed();
            BillEditController &editor = open(initial);
            // Every run dates the bill alike, so that runs compare row by row.
            BillBean dated = editor.bill().get();
            dated.billTime = now;
            editor.bill().replace(dated);
            scenario.enter(editor);
            takeEvents();
            return editor;
        };

        BillEditController &clean = start();
        ASSERT_TRUE(save(clean));
        const QString expected = dumpTables();
        const Events expectedEvents = takeEvents();
        ASSERT_FALSE(expectedEvents.isEmpty());

        int failures = 0;
        for (qint64 k = 1;; ++k) {
            ASSERT_LT(k, 200) << "the save never succeeded";
            BillEditController &editor = start();
            const QString before = dumpTables();
            const QString input = inputOf(editor);
            armFault(k);
            toasts.messages.clear();
            if (save(editor)) {
                EXPECT_EQ(dumpTables(), expected);
                EXPECT_EQ(takeEvents(), expectedEvents);
                break;
            }
            ++failures;
            SCOPED_TRACE(QStringLiteral("failing write %1").arg(k).toStdString());
            EXPECT_EQ(dumpTables(), before);
            EXPECT_EQ(takeEvents(), Events {});
            EXPECT_EQ(toasts.messages, QStringList {kGeneralError});
            EXPECT_EQ(inputOf(editor), input);
            EXPECT_FALSE(editor.isSaving());

            disarmFault();
            ASSERT_TRUE(save(editor));
            EXPECT_EQ(dumpTables(), expected) << "the retry writes what a clean save writes, once";
            EXPECT_EQ(takeEvents(), expectedEvents);
        }
        EXPECT_GE(failures, 3) << "the save writes several rows, each tried as the failing one";
    }
}

TEST_F(BillEditSaveTest, TheChecksRefuseWithTheirTextsAndWriteNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(BillEditController &, BillBean &)> arrange;
        QString text;
        bool multiCurrency = false;
        bool failingUpload = false;
    };
    const auto aaBook = [](BillEditController &editor) {
        BillBookBean book = localBook(2);
        book.bookType = 1;
        editor.book().replace(book);
    };
    const QList<Case> cases {
        {"two currencies without a rate",
         [](BillEditController &, BillBean &bill) {
             bill.exchangerate.reset();
             bill.currencyCode = QStringLiteral("USD");
             bill.payCode = QStringLiteral("CNY");
         },
         QStringLiteral("无效汇率"), true},
        {"negative amount", [](BillEditController &editor, BillBean &) { editor.amount().set(-1); },
         QStringLiteral("金额不能为负数")},
        {"discount above the amount", [](BillEditController &, BillBean &bill) { bill.discount = 60; },
         QStringLiteral("优惠金额不能大于账单金额")},
        {"AA book without members",
         [&](BillEditController &editor, BillBean &bill) {
             aaBook(editor);
             bill.members.reset();
         },
         QStringLiteral("AA账本中成员为必选项")},
        {"AA expense without payer", [&](BillEditController &editor, BillBean &) { aaBook(editor); },
         QStringLiteral("AA账本中付款人为必选项")},
        {"AA income without payee",
         [&](BillEditController &editor, BillBean &bill) {
             aaBook(editor);
             bill.income = BillKind::income;
             bill.tid = kSalary;
         },
         QStringLiteral("AA账本中收款人为必选项")},
        {"AA transfer",
         [&](BillEditController &editor, BillBean &bill) {
             aaBook(editor);
             bill.income = BillKind::transfer;
             bill.payer = QStringLiteral("5");
         },
         QStringLiteral("AA账本不支持记录转账账单")},
        {"transfer without accounts",
         [](BillEditController &editor, BillBean &bill) {
             bill.income = BillKind::transfer;
             editor.cash().set(std::nullopt);
         },
         QStringLiteral("请选择转入或转出账户")},
        {"transfer to the same account",
         [](BillEditController &editor, BillBean &bill) {
             bill.income = BillKind::transfer;
             editor.toCash().set(account(1));
         },
         QStringLiteral("转入转出账户不能为同一账户")},
        {"expense without type", [](BillEditController &, BillBean &bill) { bill.tid.reset(); },
         QStringLiteral("请选择支出类别")},
        {"income with an expense type", [](BillEditController &, BillBean &bill) { bill.income = BillKind::income; },
         QStringLiteral("请选择收入类别")},
        {"unknown type", [](BillEditController &, BillBean &bill) { bill.tid = 999; },
         QStringLiteral("请选择支出类别")},
        {"local type in a shared book",
         [](BillEditController &editor, BillBean &) { editor.book().replace(sharedBook()); },
         QStringLiteral("请重新选择分类")},
        {"combined payment that does not add up",
         [](BillEditController &editor, BillBean &) {
             PaymentCashGroup group;
             group.payments = {payment(1, 30), payment(2, 10)};
             group.amount = 50;
             editor.paymentCashGroup().set(group);
         },
         QStringLiteral("组合付款金额不一致")},
        {"split that does not add up",
         [](BillEditController &, BillBean &bill) {
             BillMembers members = BillMembers::fromMembers({5, 6}, 50);
             members.members[0].amount = 10;
             members.members[1].amount = 10;
             bill.members = members;
         },
         QStringLiteral("金额未分摊完成，请重新设置")},
        {"failed upload",
         [](BillEditController &editor, BillBean &bill) {
             const QString picked = appTemporaryPath() + QStringLiteral("/picked.jpg");
             QFile file(picked);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("jpeg");
             file.close();
             editor.imageMixin().notePickedFile(picked);
             bill.photos = picked;
         },
         QStringLiteral("上传图片失败"), false, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        DataCenter &center = DataCenter::instance();
        const ProfileBean profile = center.profile().get();
        ProfileBean changed = profile;
        changed.ext_setting.currencyEnable = test.multiCurrency;
        center.profile().set(changed);
        // The editor takes the upload service it is built with.
        BillImageMixin::defaultServices().upload = test.failingUpload ? &failUpload : &uploadToFakeStore;
        BillEditController &editor = openExpense();
        BillBean bill = editor.bill().get();
        test.arrange(editor, bill);
        editor.bill().replace(bill);
        toasts.messages.clear();
        EXPECT_FALSE(save(editor));
        EXPECT_EQ(toasts.messages, QStringList {test.text});
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record")), 0);
        EXPECT_FALSE(editor.isSaving());
        center.profile().set(profile);
    }
    BillImageMixin::defaultServices().upload = &uploadToFakeStore;

    // The edges that pass: a discount equal to the amount, a transfer with
    // only a target account.
    BillEditController &discounted = openExpense();
    BillBean bill = discounted.bill().get();
    bill.discount = 50;
    discounted.bill().replace(bill);
    discounted.amount().set(50);
    EXPECT_TRUE(save(discounted));

    BillEditController &incoming = openExpense();
    bill = incoming.bill().get();
    bill.income = BillKind::transfer;
    bill.members.reset();
    incoming.bill().replace(bill);
    incoming.cash().set(std::nullopt);
    incoming.toCash().set(account(2));
    ASSERT_TRUE(save(incoming));
    const BillBean transfer = stored(*incoming.bill().get().rid);
    EXPECT_FALSE(transfer.cid);
    EXPECT_EQ(transfer.toCid, 2);
}

TEST_F(BillEditSaveTest, LeavingASharedBookAsksTheServerFirst)
{
    const qint64 shared = storeExpense([](BillBean &bill) {
        bill.sRid = QStringLiteral("server-1");
        bill.sBid = QStringLiteral("S1");
    });
    const QString before = dumpTables();

    using Service = std::function<QCoro::Task<bool>(QString)>;
    for (const Service &service : {Service(), Service(&serverRefuses)}) {
        BillEditServices::instance().deleteSharedBillOnServer = service;
        BillEditController &editor = open(stored(shared));
        editor.amount().set(20);
        toasts.messages.clear();
        EXPECT_FALSE(save(editor));
        EXPECT_EQ(toasts.messages, QStringList {kGeneralError});
        EXPECT_EQ(dumpTables(), before);
    }
    BillEditServices::instance().deleteSharedBillOnServer = &serverAgrees;
    BillEditController &editor = open(stored(shared));
    editor.amount().set(20);
    ASSERT_TRUE(save(editor));
    const BillBean local = stored(shared);
    EXPECT_FALSE(local.sRid);
    EXPECT_FALSE(local.sBid);
    EXPECT_EQ(local.amount, 20.0);
}

TEST_F(BillEditSaveTest, LeavingHandsTheSavedBillToThePageSyncsSharedBooksAndSwitchesTheBook)
{
    int syncs = 0;
    BillEditServices::instance().throttleSyncBill = [&syncs] { ++syncs; };
    struct Case
    {
        qint64 currentBook;
        qint64 afterwards;
    };
    for (const Case &test : {Case {5, 3}, Case {0, 0}, Case {3, 3}}) {
        DataCenter::instance().currentBookId().set(test.currentBook);
        BillEditController &editor = openExpense();
        editor.book().replace(localBook(3));
        QVariant result;
        QObject::connect(&editor, &BillEditController::closeRequested, &editor,
                         [&result](const QVariant &value) { result = value; });
        ASSERT_TRUE(save(editor, true));
        ASSERT_TRUE(result.canConvert<BillBean>());
        const BillBean saved = result.value<BillBean>();
        ASSERT_TRUE(saved.rid);
        EXPECT_EQ(stored(*saved.rid).bid, 3);
        EXPECT_EQ(DataCenter::instance().currentBookId().get(), test.afterwards);
    }
    EXPECT_EQ(syncs, 0) << "local books are not synchronised";

    BillEditController &shared = openExpense();
    shared.book().replace(sharedBook());
    BillBean bill = shared.bill().get();
    bill.tid = kSharedFood;
    bill.sBid = sharedBook().sBid;
    shared.bill().replace(bill);
    // Nobody listens: the editor leaves for the home page instead.
    ASSERT_TRUE(save(shared, true));
    EXPECT_EQ(syncs, 1);
}

TEST_F(BillEditSaveTest, OnlyCopiesPickedInThisEditAndKeptInTheOwnFolderAreDeletedAfterTheSave)
{
    const auto write = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        file.write("jpeg");
    };
    const QString own = appTemporaryPath();
    QDir().mkpath(own);
    const QString picked = own + QStringLiteral("/picked.jpg");
    const QString notPicked = own + QStringLiteral("/stray.jpg");
    const QString outside = testHomePath() + QStringLiteral("/users_photo.jpg");
    const QString linkTarget = testHomePath() + QStringLiteral("/linked_photo.jpg");
    const QString link = own + QStringLiteral("/link.jpg");
    for (const QString &path : {picked, notPicked, outside, linkTarget})
        write(path);
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(linkTarget, link));

    const qint64 storedBill = storeExpense([](BillBean &bill) { bill.photos = QStringLiteral("https://img/old.png"); });

    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "failing save" : "save");
        BillEditController &editor = open(stored(storedBill));
        editor.amount().set(50);
        for (const QString &path : {picked, outside, link})
            editor.imageMixin().notePickedFile(path);
        BillBean bill = editor.bill().get();
        bill.photos = QStringList {picked, notPicked, outside, link}.join(QLatin1Char(','));
        editor.bill().replace(bill);
        if (failing)
            armFault(1);
        EXPECT_EQ(save(editor), !failing);
        if (failing) {
            EXPECT_TRUE(deletedImages.isEmpty()) << "the stored picture stays with the row that names it";
            EXPECT_TRUE(QFileInfo::exists(picked));
            disarmFault();
            continue;
        }
        EXPECT_EQ(deletedImages, QStringList {QStringLiteral("https://img/old.png")});
        EXPECT_FALSE(QFileInfo::exists(picked));
        EXPECT_TRUE(QFileInfo::exists(notPicked));
        EXPECT_TRUE(QFileInfo::exists(outside));
        EXPECT_TRUE(QFileInfo::exists(linkTarget));
        const QStringList photos = stored(storedBill).photoUrls();
        EXPECT_TRUE(photos.contains(QStringLiteral("https://img/picked.jpg")));
        EXPECT_TRUE(photos.contains(notPicked)) << "a path the user did not pick is kept as data";
    }
    for (const QString &path : {notPicked, outside, linkTarget, link})
        QFile::remove(path);
}

class BillEditSaveDialogTest : public BillEditSaveTest
{
protected:
    DialogTestWindow window;
};

TEST_F(BillEditSaveDialogTest, AZeroAmountIsAskedUntilTheTipIsDismissedAndASecondSaveAnswersFalse)
{
    KeyValueStore::instance().remove(kZeroTip);
    struct Case
    {
        bool tick;
        bool confirm;
    };
    qint64 rows = 0;
    for (const Case &test : {Case {false, true}, Case {true, false}}) {
        BillEditController &editor = openExpense();
        editor.amount().set(0);
        toasts.messages.clear();
        QCoro::Task<bool> saving = editor.onSaveBill(window.get(), false);
        auto *view = window.settledView<AlertCheckView>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(editor.isSaving());
        EXPECT_FALSE(awaitTask(editor.onSaveBill(window.get(), false))) << "a save is running";
        if (test.tick)
            clickCentre(view->tickRow());
        clickCentre(test.confirm ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
        EXPECT_EQ(awaitTask(std::move(saving)), test.confirm);
        window.waitUntilClear();
        EXPECT_EQ(KeyValueStore::instance().hasData(kZeroTip), test.tick);
        rows += test.confirm ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record")), rows);
        EXPECT_EQ(toasts.messages, test.confirm ? QStringList {} : QStringList {QStringLiteral("操作已取消")});
        EXPECT_FALSE(editor.isSaving());
    }
    // Once the tip was dismissed a zero bill is saved without asking.
    BillEditController &editor = openExpense();
    editor.amount().set(0);
    EXPECT_TRUE(save(editor));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record")), 2);
}

TEST_F(BillEditSaveDialogTest, ACancelledKindChangeRestoresTheKindAndWritesNothing)
{
    const qint64 expense = storeExpense();
    const QString before = dumpTables();

    BillEditController &editor = open(stored(expense));
    editor.amount().set(50);
    editor.tabIndex().set(1);
    BillBean bill = editor.bill().get();
    bill.income = BillKind::income;
    bill.tid = kSalary;
    editor.bill().replace(bill);
    QCoro::Task<bool> saving = editor.onSaveBill(window.get(), false);
    auto *view = window.settledView<AlertDialogView>();
    ASSERT_NE(view, nullptr);
    clickCentre(view->cancelButton());
    EXPECT_FALSE(awaitTask(std::move(saving)));
    EXPECT_EQ(editor.bill().get().income, BillKind::expense);
    EXPECT_EQ(editor.tabIndex().get(), 0);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("操作已取消")});
    EXPECT_EQ(dumpTables(), before);
}

TEST_F(BillEditSaveDialogTest, RecordAnotherKeepsTheSettingsAndClearsTheEntry)
{
    BillEditController &editor = openExpense();
    BillBean bill = editor.bill().get();
    bill.payer = QStringLiteral("5");
    bill.discount = 5;
    bill.excludeBudget = true;
    bill.noStatistics = true;
    bill.photos = QStringLiteral("https://img/a.png");
    const QDateTime billTime(QDate(2026, 2, 3), QTime(8, 30));
    bill.billTime = billTime;
    editor.bill().replace(bill);
    editor.excludeBudgetTouched = true;
    editor.noStatisticsTouched = true;
    editor.keyboardController().express = QStringLiteral("50");

    awaitTask(editor.onAgainOrDel(window.get()));
    drainEvents();
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record")), 1);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("保存成功")));
    const BillBean next = editor.bill().get();
    EXPECT_FALSE(next.rid);
    EXPECT_EQ(next.income, BillKind::expense);
    EXPECT_EQ(next.tid, kFood);
    EXPECT_EQ(next.bid, 1);
    EXPECT_EQ(next.cid, 1);
    EXPECT_EQ(next.payer, QStringLiteral("5"));
    EXPECT_TRUE(next.members);
    EXPECT_EQ(next.billTime, billTime);
    EXPECT_FALSE(next.remark);
    EXPECT_FALSE(next.tags);
    EXPECT_FALSE(next.discount);
    // The exclusions are derived again from type and account.
    EXPECT_NE(next.excludeBudget, std::optional<bool>(true));
    EXPECT_FALSE(next.noStatistics);
    EXPECT_EQ(next.photos, QString());
    EXPECT_EQ(next.amount, 0.0);
    EXPECT_EQ(editor.amount().get(), 0.0);
    EXPECT_EQ(editor.remarkController().get(), QString());
    EXPECT_EQ(editor.keyboardController().express, QString());
    EXPECT_TRUE(editor.selectedTags().get().isEmpty());
    EXPECT_FALSE(editor.excludeBudgetTouched);
    EXPECT_FALSE(editor.noStatisticsTouched);
    ASSERT_TRUE(editor.cash().get().has_value());
    EXPECT_EQ(editor.cash().get()->cid, 1);

    // The next entry is a bill of its own.
    editor.amount().set(12);
    ASSERT_TRUE(save(editor));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_record")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bill_tag_rel")), 1) << "only the first bill had a tag";
}

TEST_F(BillEditSaveDialogTest, DeletingAStoredBillIsAskedAndClosesThePage)
{
    const qint64 expense = storeExpense();
    for (const bool confirm : {false, true}) {
        BillEditController &editor = open(stored(expense));
        QVariant result;
        QObject::connect(&editor, &BillEditController::closeRequested, &editor,
                         [&result](const QVariant &value) { result = value; });
        QCoro::Task<> deleting = editor.onAgainOrDel(window.get());
        auto *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        clickCentre(confirm ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
        awaitTask(std::move(deleting));
        window.waitUntilClear();
        EXPECT_EQ(BillController::instance().billOf(expense).has_value(), !confirm);
        EXPECT_EQ(result, confirm ? QVariant(QVariantMap {{QStringLiteral("del"), true}}) : QVariant());
    }
}

} // namespace
