// Saving the edited bill, saving and recording another one, and deleting it.

#include "features/functions/bill_edit/bill_edit_controller.h"

#include "core/db/beans/record_equality.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/app_database.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/change_stream.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QMetaMethod>

namespace {

// These texts also go through translate() when a toast shows them, so each one serves as its
// translation key and must match it exactly.
const QString kGeneralError = QStringLiteral("发生错误，请重新保存");
const QString kCancelled = QStringLiteral("操作已取消");
const QString kNotSaved = QStringLiteral("账单保存失败");
const QString kAmountZeroTip = QStringLiteral("amount_zero_tip");
// The tid given to a transfer when there is no earlier transfer tid to keep; checkKind() decides
// which applies.
constexpr qint64 kTransferTid = 497;

// The text reaches the user: onSaveBill() catches the AppException and shows its translated
// message, so pass a sentence the user can act on.
[[noreturn]] void fail(const QString &text)
{
    throw AppException(text);
}

// Every stored field alike, the row id and times included.
bool sameColumns(const BillBean &bill, const std::optional<BillBean> &other)
{
    // With nothing to compare against the answer is false, which makes a bill without an initial
    // version count as changed.
    return other && bill == *other;
}

// The prefix "http" covers https as well. Whatever matches neither prefix is taken for a local
// file, and prepare() then shows the loading indicator.
bool isStoredPhoto(const QString &reference)
{
    return reference.startsWith(QLatin1String("http")) || reference.startsWith(QLatin1String("webdav://"));
}

} // namespace

// One run of the save: the checks and preparation work on a copy of the
// edited values, every write happens inside one transaction, and only a
// committed save hands its results back to the controller. So a failure at
// any point leaves the database as it was and the page with what the user
// entered, ready to be saved again.
struct BillEditSaveSteps
{
    // A plain reference, usable only while `guard` is not null. The page can close during a
    // co_await and take the controller with it.
    BillEditController &controller;
    QPointer<BillEditController> guard;
    // The bill, book, group and amount are copied once, at construction. Accounts, tags, remark,
    // fee and invoice id are read from the controller later, when a step needs them.
    BillBean bill;
    BillBookBean book;
    std::optional<PaymentCashGroup> group;
    double amount = 0;
    // Refund bills whose share changed with the new amount, written first.
    QList<BillBean> refundChanges;
    // The photo list as the user left it, before the upload replaced it.
    QStringList photosBeforeUpload;
    // The fee bill of a transfer to write, or the stored one a zero fee drops.
    std::optional<BillBean> feeBill;
    std::optional<BillBean> feeBillToDelete;
    // Ids of the stored parts of a combined payment, without the head. writeCombinedPayment()
    // takes ids from the front to reuse their rows, and writeLinks() deletes the rows whose ids
    // remain.
    QList<qint64> oldCombineIds;
    // Remembers that the controller's payment group has to go, which happens only after the
    // commit, so that a failed save leaves the group on the page.
    bool pendingDropsGroup = false;

    explicit BillEditSaveSteps(BillEditController &owner)
        : controller(owner)
        , guard(&owner)
        , bill(owner.bill_.get())
        , book(owner.book_.get())
        , group(owner.paymentCashGroup_.get())
        , amount(owner.amount_.get())
    {
    }

    const std::optional<BillBean> &initial() const { return controller.initialBill_; }

    // Gives true to go on and false when the user declined or the page closed; a value that breaks
    // a rule throws instead.
    QCoro::Task<bool> check();
    void checkKind();
    QCoro::Task<> prepare();
    QCoro::Task<> prepareTransferFee();
    void write();
    void writeCombinedPayment(QList<qint64> &others);
    void writeLinks(const QList<qint64> &others);
    void linkInvoice();
    QStringList ownPickedFiles() const;
};

// Validates in a fixed order and stops at the first problem. Later checks rely on earlier ones:
// the discount comparison, for instance, already knows that the amount is not negative.
QCoro::Task<bool> BillEditSaveSteps::check()
{
    // A missing rate matters only when currencies are enabled and this bill really uses more than
    // one.
    if (controller.currencyEnable() && bill.multiCurrency() && !bill.exchangerate)
        fail(QStringLiteral("无效汇率"));
    if (amount < 0) {
        controller.amountShake();
        fail(QStringLiteral("金额不能为负数"));
    }
    // Amounts below 1e-10 count as zero. The question is asked until the user ticks the box that
    // stores the key.
    if (std::abs(amount) < 1e-10 && !KeyValueStore::instance().hasData(kAmountZeroTip)) {
        const QString title = translate(QStringLiteral("提示"));
        const QString message = translate(QStringLiteral("确定要添加金额为 0 的账单吗？（点击数字按钮输入金额）"));
        const QString checkText = translate(QStringLiteral("知道了，不用再提醒"));
        // Entry 0 is the confirmation and entry 1 the check box. Reading them with a default of
        // false makes a shorter or empty answer count as declined.
        const QList<bool> answer = co_await showAlertCheckDialog(title, message, checkText);
        if (!guard)
            co_return false;
        // Stored before the confirmation is looked at, so ticking the box and then cancelling
        // still silences the question next time.
        if (answer.value(1, false))
            KeyValueStore::instance().write(kAmountZeroTip, true);
        if (!answer.value(0, false)) {
            showToast(translate(kCancelled), true);
            co_return false;
        }
    }
    // A discount equal to the amount passes: 5 off 5 is accepted, 6 off 5 is not.
    if (bill.discount.value_or(0.0) > amount)
        fail(QStringLiteral("优惠金额不能大于账单金额"));
    if (book.bookType == 1) {
        if (!bill.hasMember())
            fail(QStringLiteral("AA账本中成员为必选项"));
        if (bill.payerMid() == 0)
            fail(bill.income == BillKind::expense ? QStringLiteral("AA账本中付款人为必选项")
                                                  : QStringLiteral("AA账本中收款人为必选项"));
    }
    // Only a stored bill can change its kind; a new one may switch tabs freely without being
    // asked.
    if (bill.rid && initial() && bill.income != initial()->income) {
        const QString title = translate(QStringLiteral("提示"));
        const QString message = translate(QStringLiteral("账单的收支类型发生改变，确定要修改吗？"));
        const std::optional<bool> confirmed = co_await showAlertDialog(title, message);
        if (!guard)
            co_return false;
        // Closing the dialog without an answer gives an empty optional, which also counts as no.
        if (confirmed != true) {
            // The page shows the kind the bill was stored with again.
            const int initialIncome = initial()->income;
            controller.tabIndex_.set(BillEditController::tabOfIncome(initialIncome));
            // Starts from the controller's current bill, so the other edits survive and only the
            // kind goes back.
            BillBean reverted = controller.bill_.get();
            reverted.income = initialIncome;
            controller.bill_.replace(reverted);
            fail(kCancelled);
        }
    }
    checkKind();
    co_return true;
}

// Besides checking, this settles the copy for its kind: account and type fields are filled in, and
// values left over from another kind are cleared.
void BillEditSaveSteps::checkKind()
{
    if (bill.income == BillKind::transfer) {
        // The chosen accounts live in the controller, not in the bill. One side alone is enough
        // for a transfer, but the two may not be the same.
        const std::optional<CashBean> &from = controller.cash_.get();
        const std::optional<CashBean> &to = controller.toCash_.get();
        if (book.bookType == 1)
            fail(QStringLiteral("AA账本不支持记录转账账单"));
        if (!from && !to)
            fail(QStringLiteral("请选择转入或转出账户"));
        if (from && to && from->cid == to->cid)
            fail(QStringLiteral("转入转出账户不能为同一账户"));
        // A stored transfer keeps its own tid. A bill that was an expense before must not carry
        // its expense tid over, so it gets the transfer default.
        bill.tid = initial() && initial()->income == BillKind::transfer ? initial()->tid.value_or(kTransferTid)
                                                                        : kTransferTid;
        // A side without an account is emptied, so an account stored there earlier does not
        // linger.
        bill.cid = from ? from->cid : std::nullopt;
        bill.toCid = to ? to->cid : std::nullopt;
        bill.payer.reset();
        bill.members.reset();
        bill.contact.reset();
        bill.merchantId.reset();
        bill.canReimbursement.reset();
        return;
    }
    const QString noType
        = bill.income == BillKind::income ? QStringLiteral("请选择收入类别") : QStringLiteral("请选择支出类别");
    if (!bill.tid)
        fail(noType);
    const BillTypeBean type = BillTypeManager::instance().typeOfTid(*bill.tid);
    // Catches a type picked for the other kind, such as an expense type still set after switching
    // to income. A type without a kind is refused too.
    if (type.income != std::optional<qint64>(bill.income))
        fail(noType);
    // In a shared book the type has to belong to that same book, so one picked under another book
    // must be chosen again.
    if (book.isShare() && type.sBid != book.sBid)
        fail(QStringLiteral("请重新选择分类"));
    bill.toCid.reset();
    if (book.isShare())
        bill.merchantId.reset();
    // Clearing this also makes prepare() drop the reimbursement group further on.
    if (bill.income == BillKind::income)
        bill.canReimbursement.reset();
}

// Does the work that has to wait, such as the upload, the server calls and the fee bill, because
// write() runs in a transaction and cannot suspend.
QCoro::Task<> BillEditSaveSteps::prepare()
{
    if (bill.income != BillKind::expense) {
        bill.clearBnpl();
    } else if (bill.payState == 1) {
        // An expense with payState 1 has no paying account yet. Without a group, write() then
        // takes the single-bill branch.
        bill.cid.reset();
        group.reset();
        pendingDropsGroup = true;
    }

    bill.remark = controller.remarkController_.get();
    // The bill keeps its tags as comma-separated ids, so tags 3 and 8 become "3,8". The relation
    // rows are written separately in writeLinks().
    QStringList tagIds;
    for (const TagBean &tag : controller.selectedTags_.get())
        tagIds.append(QString::number(tag.tagId.value_or(0)));
    bill.tags = tagIds.join(QLatin1Char(','));

    // The refund bills' new shares are computed here and written with the
    // bill, never on their own before it.
    const std::optional<double> groupDiscount = group ? group->discount : std::nullopt;
    bill.setAmount(amount, groupDiscount, false);
    if (bill.extend2 && !bill.extend2->isEmpty())
        refundChanges = bill.recalculateRefundAmount();
    bill.ensureMembers();

    photosBeforeUpload = bill.photoUrls();
    // Only photos that are not stored remotely yet bring up the loading indicator; onSaveBill()
    // hides it again however the save ends.
    if (std::any_of(photosBeforeUpload.cbegin(), photosBeforeUpload.cend(),
                    [](const QString &photo) { return !isStoredPhoto(photo); }))
        showLoading();
    const QStringList newPhotos = photosBeforeUpload;
    const std::optional<QStringList> earlierPhotos
        = initial() ? std::optional<QStringList>(initial()->photoUrls()) : std::nullopt;
    const std::optional<qint64> photoBook = bill.bid;
    bill.photos = co_await controller.imageMixin_.uploadImages(newPhotos, earlierPhotos, photoBook);
    // This step has no result that could say "cancelled", so a closed page ends the save with an
    // exception, before the transaction starts.
    if (!guard)
        throw StateError(QStringLiteral("the bill editor closed during the save"));

    const QDateTime now = Clock::now();
    // Compared after remark, tags, amount and photos have their final values, so saving an
    // unchanged bill keeps its old modification time.
    if (!sameColumns(bill, initial()))
        bill.modifyTime = now;
    if (!bill.billTime)
        bill.billTime = now;
    if (!bill.createTime)
        bill.createTime = now;
    // A book without an id, or with id 0, falls back to book 1; runSave() uses the same default
    // when it switches books.
    bill.bid = book.bid && *book.bid != 0 ? *book.bid : 1;
    if (bill.canReimbursement != true)
        bill.reimburseGroup.reset();

    // A bill stored under a shared id is moving to a book that is not shared. The server must
    // delete its copy first, and only then are the share fields reset; a refusal stops the save
    // before the local transaction.
    if (bill.rid && initial() && initial()->sRid && !initial()->sRid->isEmpty() && !book.isShare()) {
        const auto &deleteOnServer = BillEditServices::instance().deleteSharedBillOnServer;
        if (!deleteOnServer)
            throw StateError(QStringLiteral("the shared-book server cannot be reached from here"));
        const QString sRid = *initial()->sRid;
        const bool deleted = co_await deleteOnServer(sRid);
        if (!guard)
            throw StateError(QStringLiteral("the bill editor closed during the save"));
        if (!deleted)
            throw StateError(QStringLiteral("the server refused to delete shared bill %1").arg(sRid));
        bill.resetShare();
    }

    // Must run before the transfer step, which clears `combine`. With bill 10 and stored ids 10,
    // 11 and 12 the list becomes 11 and 12. It is gathered whatever the new kind is, so old parts
    // also go when the bill stops being a combined payment.
    if (bill.rid && bill.combine) {
        for (const qint64 id : JsonKinds::idList(bill.combine)) {
            if (id != 0 && id != *bill.rid)
                oldCombineIds.append(id);
        }
    }

    if (bill.income == BillKind::transfer) {
        co_await prepareTransferFee();
    } else if (group && !book.isShare() && !group->available()) {
        fail(QStringLiteral("组合付款金额不一致"));
    }
}

// Leaves one of three outcomes: a fee bill to write, a local fee bill to delete inside the
// transaction, or a shared one already handled through the server.
QCoro::Task<> BillEditSaveSteps::prepareTransferFee()
{
    bill.excludeBudget.reset();
    bill.noStatistics.reset();
    bill.combine.reset();
    const double fee = controller.feeAmount_.get();
    const bool fromAmount = controller.feeFromAmount_.get();
    // Records whether the fee comes out of the amount; without a real fee the value is removed.
    bill.setExtraValue(fee > 0 && !NumExtension::isNegligible(fee) ? std::optional<bool>(fromAmount) : std::nullopt);
    if (!NumExtension::isNegligible(fee)) {
        // Builds the fee bill or brings the stored one up to date; it is
        // linked to a new transfer once the transfer has its id.
        feeBill = co_await bill.processShouXuFei(fromAmount, fee);
        co_return;
    }
    if (!bill.extend1 || bill.extend1->isEmpty())
        co_return;
    std::optional<BillBean> existing = BillController::instance().billOf(JsonKinds::idOf(*bill.extend1));
    if (!existing)
        co_return;
    if (!existing->isShare()) {
        feeBillToDelete = std::move(existing);
        co_return;
    }
    // A shared fee bill goes through the server, which cannot be part of the
    // local transaction; it is asked first.
    const BillBean shared = *existing;
    const bool deleted = co_await BillController::instance().deleteShareBillOrLocal(shared);
    if (!guard)
        throw StateError(QStringLiteral("the bill editor closed during the save"));
    // If the shared fee bill was not deleted, the link stays and the transfer still points to it.
    if (deleted)
        bill.extend1.reset();
}

// Runs inside the save's transaction: only synchronous writes.
void BillEditSaveSteps::write()
{
    const BillController &engine = BillController::instance();
    engine.updateBills(refundChanges);

    QList<qint64> others;
    if (bill.income == BillKind::transfer) {
        // The transfer is written first because a new fee bill needs its id.
        bill = engine.createOrUpdateBill(bill);
        if (!bill.rid)
            fail(kNotSaved);
        if (feeBillToDelete) {
            engine.deleteBill(*feeBillToDelete);
            bill.extend1.reset();
        }
        if (feeBill) {
            // The link runs both ways: the fee bill's extend1 holds the transfer's id, and the
            // transfer's extend1 gets the fee bill's id below.
            if (!feeBill->extend1)
                feeBill->extend1 = QString::number(*bill.rid);
            feeBill->tags = bill.tags;
            feeBill = engine.createOrUpdateBill(*feeBill);
            if (!feeBill->rid)
                fail(kNotSaved);
            // A fee taken from the amount lowers what is transferred: 100 entered with a fee of 2
            // leaves 98. The entered amount is the base, not the bill's current one.
            if (controller.feeFromAmount_.get())
                bill.setAmount(amount - feeBill->currencyAmountOrAmount(), std::nullopt, false);
            others.append(*feeBill->rid);
            bill.extend1 = QString::number(*feeBill->rid);
            // The second write stores the link to the fee bill and, where it applies, the reduced
            // amount.
            bill = engine.createOrUpdateBill(bill);
        }
    } else if (group && !book.isShare()) {
        writeCombinedPayment(others);
    } else {
        // An ordinary bill has no parts; rows of an earlier combined payment are removed in
        // writeLinks().
        bill.combine.reset();
        bill = engine.createOrUpdateBill(bill);
        if (!bill.rid)
            fail(kNotSaved);
    }
    writeLinks(others);
    linkInvoice();
}

// Writes one row per payment, the first being the head. If the head is 20 and the parts are 21 and
// 22, each part's `combine` holds 20 and the head's lists all three, which is why the head is
// needed before and after the parts.
void BillEditSaveSteps::writeCombinedPayment(QList<qint64> &others)
{
    const BillController &engine = BillController::instance();
    controller.applyPaymentCashToBill(bill, group->payments.first());
    // The head is written twice; only its final write is announced.
    bill = engine.createOrUpdateBill(bill, false);
    if (!bill.rid)
        fail(kNotSaved);
    others = {*bill.rid};
    for (qsizetype i = 1; i < group->payments.size(); ++i) {
        BillBean part = bill.copy();
        // Reuses an old part's row while there are any and creates a new one after that. With old
        // parts 11 and 12 and a group of two payments, the one part takes 11, and 12 is left for
        // deletion.
        part.rid = oldCombineIds.isEmpty() ? std::nullopt : std::optional<qint64>(oldCombineIds.takeFirst());
        controller.applyPaymentCashToBill(part, group->payments.at(i));
        part.combine = QString::number(*bill.rid);
        // Photos stay with the head alone, as do the members, which are reset on the part below.
        part.photos.reset();
        part.remark = bill.remark;
        part.canReimbursement = bill.canReimbursement;
        part.reimburseGroup = bill.reimburseGroup;
        part.contact = bill.contact;
        part.members.reset();
        part = engine.createOrUpdateBill(part);
        if (part.rid)
            others.append(*part.rid);
    }
    bill.combine = JsonKinds::idListText(others);
    bill = engine.createOrUpdateBill(bill);
}

// Needs the final ids, so it runs after the bills are written; the branches in write() have
// already failed if the bill got no id.
void BillEditSaveSteps::writeLinks(const QList<qint64> &others)
{
    SqlConnection &sql = DB::instance().sql();
    const TagManager &tags = TagManager::instance();
    const MemberManager &members = MemberManager::instance();
    const qint64 rid = *bill.rid;
    const QList<TagBean> &selectedTags = controller.selectedTags_.get();

    SqlBatch batch = sql.batch();
    // Set when a statement below writes bill_record itself; the links alone
    // leave the bills' own watchers (and the kept account totals) be.
    bool billsWritten = false;
    tags.recreateBillTagRel(selectedTags, rid, batch);
    for (const qint64 other : others) {
        // For a combined payment `others` includes the head, whose tags were just written.
        if (other != rid)
            tags.recreateBillTagRel(selectedTags, other, batch);
    }
    if (!oldCombineIds.isEmpty()) {
        // json_each turns the single bound JSON array into rows, so a list of any length needs one
        // parameter.
        batch.execute(QStringLiteral("DELETE FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                      {idListJson(oldCombineIds)});
        billsWritten = true;
        tags.deleteTagRels(oldCombineIds, &batch);
        members.deleteMemberRels(oldCombineIds, &batch);
    }
    members.recreateBillMemberRel(bill, &batch);
    const std::optional<bool> initialReimbursable = initial() ? initial()->canReimbursement : std::nullopt;
    // An unset value and false count as different here, so going from one to the other also
    // rewrites the children's tid, to the refund type.
    if (bill.canReimbursement != initialReimbursable) {
        const qint64 childTid = bill.canReimbursement == true ? SystemTid::reimbursement : SystemTid::refund;
        // A child bill holds its parent's id as text in extend2, hence the string parameter.
        const QString parent = QString::number(rid);
        // A new bill has no refund children: nothing to rewrite or announce.
        if (!sql.rawQuery(QStringLiteral("SELECT 1 FROM bill_record WHERE extend2 = ?1 LIMIT 1"), {parent}).isEmpty()) {
            batch.execute(QStringLiteral("UPDATE bill_record SET tid = ?1 WHERE extend2 = ?2"), {childTid, parent});
            billsWritten = true;
        }
    }
    // The bills named by refundRids() take over this bill's reimbursement group, so that parent
    // and children stay in the same one.
    if (bill.extend2 && !bill.extend2->isEmpty()) {
        batch.execute(
            QStringLiteral("UPDATE bill_record SET reimburseGroup = ?1 WHERE rid IN (SELECT value FROM json_each(?2))"),
            {SqlValue(bill.reimburseGroup), idListJson(bill.refundRids())});
        billsWritten = true;
    }
    batch.commit();

    if (!oldCombineIds.isEmpty()) {
        // Posted only after the commit, so listeners do not hear of a deletion that was rolled
        // back. The ids are copied into the callback.
        sql.afterCommit([removed = oldCombineIds] {
            AppEventBus::instance().post(EventBill {BillChange::deleted, removed});
        });
    }
    // The batch goes past the change stream, so its tables are announced.
    sql.afterCommit([billsWritten] {
        ChangeStream &changes = DB::instance().streamController();
        if (billsWritten)
            changes.announce(QStringLiteral("bill_record"));
        changes.announce(QStringLiteral("bill_tag_rel"));
        changes.announce(QStringLiteral("bill_member_rel"));
    });
}

// Points the chosen invoice at the saved bill, inside the same transaction. An id that finds no
// invoice, or one already linked to this bill, changes nothing.
void BillEditSaveSteps::linkInvoice()
{
    const std::optional<qint64> &invoiceId = controller.invoiceId_.get();
    if (!invoiceId || !bill.rid)
        return;
    const InvoiceDao &invoices = dbInstance().dao<InvoiceDao>();
    std::optional<InvoiceBean> invoice = invoices.findWithId(*invoiceId);
    if (!invoice || invoice->billId == bill.rid)
        return;
    invoice->billId = bill.rid;
    // The invoice's own group and merchant win; the bill only fills in what is missing.
    if (!invoice->rgId)
        invoice->rgId = bill.reimburseGroup;
    if (!invoice->merchantId)
        invoice->merchantId = bill.merchantId;
    invoices.updateInvoice(*invoice);
}

// Only copies the user picked in this edit, lying in the application's own
// folder for them, are the application's to delete; any other path, from
// stored or synchronised data, is left alone.
QStringList BillEditSaveSteps::ownPickedFiles() const
{
    QStringList files;
    try {
        // Goes through the list from before the upload, because bill.photos now holds the upload's
        // result. After an error the files found so far are still returned.
        for (const QString &photo : photosBeforeUpload) {
            if (!controller.imageMixin_.isPickedFile(photo))
                continue;
            if (const std::optional<QString> own = FileUtil::ownTemporaryFile(photo))
                files.append(*own);
        }
    } catch (const std::exception &error) {
        // The bill is saved; at worst a copy stays behind.
        logError(QStringLiteral("bill_edit_controller picked photos"), error);
    }
    return files;
}

QCoro::Task<bool> BillEditController::onSaveBill(QWidget *context, bool back)
{
    // A second tap while a dialog or an upload is still pending returns at once instead of
    // starting a parallel save.
    if (saving_)
        co_return false;
    saving_ = true;
    const QPointer<BillEditController> self(this);
    bool saved = false;
    try {
        saved = co_await runSave(context, back);
    } catch (const AppException &error) {
        showToast(translate(error.message()), true);
    } catch (const std::exception &error) {
        logError(QStringLiteral("保存账单"), error);
        showToast(translate(kGeneralError), true);
    }
    hideLoading();
    // The page may have closed during the save and destroyed the controller, so the flag is reset
    // only if it is still there.
    if (self)
        self->saving_ = false;
    co_return saved;
}

QCoro::Task<bool> BillEditController::runSave(QWidget *context, bool back)
{
    Q_UNUSED(context);
    // Lives in the coroutine's frame, so the working copy lasts across every suspension below.
    BillEditSaveSteps steps(*this);
    const bool checked = co_await steps.check();
    if (!checked || !steps.guard)
        co_return false;
    co_await steps.prepare();

    // An exception from write() leaves this function here, so none of the controller updates below
    // happen for a failed save.
    DB::instance().sql().transaction([&steps] { steps.write(); });

    // Committed: the removed pictures may go now, and the editor takes the
    // saved bill. The next bill of save-and-record-another starts without tags.
    imageMixin_.onRecordSaved();
    bill_.replace(steps.bill);
    if (steps.pendingDropsGroup)
        paymentCashGroup_.set(std::nullopt);
    // Must follow the transaction, since writeLinks() reads the selected tags from the controller.
    selectedTags_.set({});

    // Collected now, while the controller can still be asked; the deletion at the end works from
    // this local list alone.
    const QStringList ownFiles = steps.ownPickedFiles();
    if (back) {
        const BillBean &saved = steps.bill;
        // A shared bill saved without any change does not trigger a sync.
        if (steps.book.isShare() && !(saved.rid && sameColumns(saved, initialBill_))) {
            if (const auto &sync = BillEditServices::instance().throttleSyncBill)
                sync();
        }
        Observable<qint64> &currentBook = DataCenter::instance().currentBookId();
        const qint64 savedBook = saved.bid.value_or(1);
        // Follows the bill to its book: with book 3 open, a bill saved to book 5 switches to 5. A
        // current id of 0 or below is left as it is.
        if (currentBook.get() > 0 && currentBook.get() != savedBook)
            currentBook.set(savedBook);
        // The page's answer to this may close it and dispose of the
        // controller, so nothing of it is used afterwards.
        if (isSignalConnected(QMetaMethod::fromSignal(&BillEditController::closeRequested))) {
            Q_EMIT closeRequested(QVariant::fromValue(saved));
        } else {
            logInfo(QStringLiteral("bill_edit_controller"), QStringLiteral("secure"));
            try {
                if (AppNavigator *navigator = AppNavigator::global())
                    navigator->offAllNamed(QStringLiteral("/home"));
            } catch (const std::exception &error) {
                // The bill is saved whatever became of the way out.
                logError(QStringLiteral("bill_edit_controller leave"), error);
            }
        }
    }
    for (const QString &file : ownFiles)
        FileUtil::deleteFile(file);
    co_return true;
}

void BillEditController::applyPaymentCashToBill(BillBean &bill, const PaymentCash &payment) const
{
    bill.cid = payment.cid;
    bill.discount = payment.discount;
    bill.payCode = payment.payCode;
    // The discount on the paid sum comes off here, and a payment without a paid sum leaves the
    // field empty.
    bill.payAmount = payment.payAmount ? std::optional<double>(*payment.payAmount - payment.payDiscount.value_or(0.0))
                                       : std::nullopt;
    // The bill stores the net sum: a payment of 100 with a discount of 10 gives 90.
    bill.currencyAmount = payment.amount - payment.discount.value_or(0.0);
    bill.currencyCode = payment.currencyCode;
    bill.exchangerate = payment.billExchangerate();
    bill.calculateBaseAmount();
}

// One button with two roles: a bill without an id is saved and the page made ready for the next
// one, while a stored bill is deleted after a confirmation.
QCoro::Task<> BillEditController::onAgainOrDel(QWidget *context)
{
    const QPointer<BillEditController> self(this);
    if (!bill_.get().rid) {
        const bool saved = co_await onSaveBill(context, false);
        if (!saved || !self)
            co_return;
        showToast(translate(QStringLiteral("保存成功")));
        BillBean next = bill_.get();
        // Without an id the next save creates a new row instead of overwriting the one just saved.
        // Fields not reset here, such as the type, carry over.
        next.rid.reset();
        next.remark.reset();
        next.currencyCode.reset();
        next.currencyAmount.reset();
        next.baseCode.reset();
        next.exchangerate.reset();
        next.discount.reset();
        next.excludeBudget.reset();
        next.noStatistics.reset();
        next.extend1.reset();
        next.extend2.reset();
        next.extend3.reset();
        next.tags.reset();
        next.photos = QString();
        // prepare() takes the remark from this field, so clearing only the bill's copy would bring
        // the old text back.
        remarkController_.set(QString());
        setExpress(QString());
        excludeBudgetTouched = false;
        noStatisticsTouched = false;
        next.setAmount(0);
        // The save reads the amount from here and not from the bill, so both have to be set to
        // zero.
        amount_.set(0);
        bill_.replace(next);
        trackLoad(reloadCash());
        co_return;
    }
    const QString title = translate(QStringLiteral("删除"));
    const QString message = translate(QStringLiteral("确定要删除该账单吗？"));
    const std::optional<bool> confirmed = co_await showAlertDialog(title, message);
    if (!self || confirmed != true)
        co_return;
    // Works on a copy, since the controller may be gone by the time the deletion finishes.
    const BillBean bill = bill_.get();
    const bool deleted = co_await BillController::instance().deleteShareBillOrLocal(bill);
    // The page is asked to close only after a successful deletion; the "del" entry tells the
    // receiver that the bill was removed rather than saved.
    if (deleted && self)
        Q_EMIT self->closeRequested(QVariantMap {{QStringLiteral("del"), true}});
}
