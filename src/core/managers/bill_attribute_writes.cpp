/*
 * Edits a by-value copy of a bill and stores it through BillController, with createOrUpdateBill
 * for the edited bill and updateBills for the related ones. Where a save takes several steps, they
 * share one transaction on the connection of the open database, and the saved bill leaves the
 * lambda through a captured variable. Tag and member links are rebuilt from that saved bill in a
 * batch. The change stream does not see a batch, so the link tables are announced by hand once the
 * transaction has returned.
 */
#include "core/managers/bill_attribute_writes.h"

#include "common/clock.h"
#include "common/errors.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

namespace BillAttributeWrites {

namespace {

SqlConnection &connection()
{
    return DB::instance().sql();
}

// Keeps the list unique by rid, the first copy winning, so that no row is written twice. Bills
// without a rid are dropped, as is `skipRid`, the bill the caller saves itself: with skipRid 7,
// parts 7, 8 and 8 leave just 8.
void appendOnce(QList<BillBean> &bills, const BillBean &bill, qint64 skipRid)
{
    if (!bill.rid || *bill.rid == skipRid)
        return;
    for (const BillBean &known : bills) {
        if (known.rid == bill.rid)
            return;
    }
    bills.append(bill);
}

} // namespace

QString cashCurrencyCode(const CashBean &cash)
{
    // An empty code counts as no currency, the same as an unset one.
    if (cash.currency && !cash.currency->isEmpty())
        return *cash.currency;
    return BillAmountEnvironment::current().baseCodeOrDefault();
}

BillBean moveToBook(BillBean bill, qint64 bid)
{
    const qint64 rid = bill.rid.value_or(0);
    QList<BillBean> others;
    for (const BillBean &part : bill.combineBills.value_or(QList<BillBean> {}))
        appendOnce(others, part, rid);
    // Fee, refund and reimbursement bills live in their origin's book; left
    // behind they would count in a book the origin no longer is in.
    if (bill.relateBill && bill.relateBill->tid == SystemTid::fee && bill.tid != SystemTid::fee)
        appendOnce(others, *bill.relateBill, rid);
    for (const BillBean &child : bill.refundBills)
        appendOnce(others, child, rid);
    for (BillBean &other : others)
        other.bid = bid;
    bill.bid = bid;
    BillBean saved;
    connection().transaction([&] {
        // With no related bills the list is empty and updateBills returns at once.
        BillController::instance().updateBills(others);
        saved = BillController::instance().createOrUpdateBill(bill);
    });
    return saved;
}

BillBean saveMembers(BillBean bill)
{
    // An empty split skips the completion, but the links are still recreated below.
    if (bill.members && !bill.members->members.isEmpty())
        bill.ensureMembers();
    BillBean saved;
    connection().transaction([&] {
        saved = BillController::instance().createOrUpdateBill(bill);
        SqlBatch links = connection().batch();
        MemberManager::instance().recreateBillMemberRel(saved, &links);
        // Committed inside the transaction, so the bill row and its links are kept or rolled back
        // together.
        links.commit();
    });
    DB::instance().streamController().announce(QStringLiteral("bill_member_rel"));
    return saved;
}

BillBean saveWithLinks(BillBean bill)
{
    BillBean saved;
    connection().transaction([&] {
        saved = BillController::instance().createOrUpdateBill(bill);
        // createOrUpdateBill answers a new bill lacking a type or an amount with an empty bean
        // instead of throwing. Throwing here ends the transaction before the rid is dereferenced
        // for the links.
        if (!saved.rid)
            throw AppException(QStringLiteral("保存失败"));
        const QList<TagBean> tags = TagManager::instance().tagsOf(JsonKinds::idList(saved.tags));
        SqlBatch links = connection().batch();
        TagManager::instance().recreateBillTagRel(tags, *saved.rid, links);
        MemberManager::instance().recreateBillMemberRel(saved, &links);
        links.commit();
    });
    DB::instance().streamController().announce(QStringLiteral("bill_tag_rel"));
    DB::instance().streamController().announce(QStringLiteral("bill_member_rel"));
    return saved;
}

void savePayer(BillBean bill, qint64 mid)
{
    bill.payer = QString::number(mid);
    if (!bill.combine || bill.combine->isEmpty()) {
        BillController::instance().createOrUpdateBill(bill);
        return;
    }
    QList<BillBean> bills;
    // Only the holder lists its parts; another part changes alone.
    if (!bill.isSubCombineBill()) {
        for (BillBean part : bill.combineBills.value_or(QList<BillBean> {})) {
            part.payer = bill.payer;
            appendOnce(bills, part, bill.rid.value_or(0));
        }
    }
    // Set by hand because updateBills, unlike createOrUpdateBill, does not stamp it.
    bill.modifyTime = Clock::now();
    bills.prepend(bill);
    BillController::instance().updateBills(bills);
}

BillBean confirmBnplPaid(BillBean bill, const CashBean &cash, const QDateTime &paidTime, bool currencyEnable)
{
    const qint64 cid = cash.cid.value_or(0);
    const QString code = cashCurrencyCode(cash);
    bill.markBnplPaid(cid, paidTime);
    if (currencyEnable) {
        // The bill's payCode is replaced even when set, while its currencyCode is filled only when
        // empty.
        bill.payCode = code;
        if (!bill.currencyCode || bill.currencyCode->isEmpty())
            bill.currencyCode = code;
    }
    BillBean saved;
    connection().transaction([&] {
        saved = BillController::instance().createOrUpdateBill(bill);
        saved.loadRelateBills();
        QList<BillBean> targets;
        for (BillBean refund : saved.refundBills) {
            // Skips just the refunds that are not pending and already have an account. With
            // payState 0, one with cid 3 is left alone and one without a cid takes the account;
            // with payState 1 a refund is marked paid whatever its cid.
            if (refund.payState != 1 && refund.cid)
                continue;
            if (refund.payState == 1)
                refund.markBnplPaid(cid, paidTime);
            else
                refund.cid = cid;
            if (currencyEnable) {
                // Unlike on the bill itself, a payCode the refund already has is kept.
                if (!refund.payCode || refund.payCode->isEmpty())
                    refund.payCode = code;
                if (!refund.currencyCode || refund.currencyCode->isEmpty())
                    refund.currencyCode = code;
            }
            targets.append(refund);
        }
        BillController::instance().updateBills(targets);
    });
    return saved;
}

} // namespace BillAttributeWrites
