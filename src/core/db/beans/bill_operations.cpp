/*
 * Computes figures for a bill together with its split parts and related bills, changes its
 * currency, refund and tag links, and edits member splits. Most functions read or change only the
 * records passed in; setLoanAmount may ask the server for a rate, getCommbines and
 * processRefundOrBaoxiao go through BillController, and buildTagRel writes SQL. The split edits
 * mark or change one participant and usually finish with computeMemberAmount, which adjusts the
 * others. Id lists such as tags and extend2 are comma-separated text, read entry by entry through
 * wholeNumber.
 */
#include "core/db/beans/bill_operations.h"

#include "common/errors.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace BillOperations {
namespace {

constexpr qint64 kRefundType = 506;
constexpr qint64 kReimbursementType = 507;

// The whole text must be a number that fits 64 bits: " 12 " gives 12, while "12a", an empty text
// or an overflow gives none.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Every kind except expense counts as positive, transfers included. In a mixed group the base
// amount is taken, so that the summands share one currency.
double signedContribution(const BillBean &bill, bool mixed)
{
    const double value = mixed ? bill.realBaseAmount() : bill.realAmount();
    return bill.income == BillKind::expense ? -value : value;
}

} // namespace

// income and amount are written in any case and date only when a time is set; the remaining keys
// go through putIfSet.
Json toShareJson(const BillBean &bill)
{
    using JsonKinds::putIfSet;
    using JsonKinds::value;
    Json json = Json::object();
    putIfSet(json, "tid", value(bill.tid));
    json["income"] = bill.income;
    if (bill.billTime)
        json["date"] = bill.billTime->toMSecsSinceEpoch();
    json["amount"] = bill.realAmount();
    putIfSet(json, "remark", value(bill.remark));
    putIfSet(json, "photos", value(bill.photos));
    putIfSet(json, "tags", value(bill.tags));
    putIfSet(json, "members", value(BillMembersConverter::instance().encode(bill.members)));
    putIfSet(json, "discount", value(bill.discount));
    putIfSet(json, "payer", value(bill.payer));
    return json;
}

double splitTotalAmount(const BillBean &bill)
{
    double total = 0.0;
    // A bill marked as split that names no splitFrom is itself the parent; otherwise the parent's
    // amount comes from splitParent. The else keeps the two from both being counted. A parent of
    // 30 with loaded parts of 20 and 50 gives 100.
    if (bill.splitted.value_or(false) && !bill.splitFrom)
        total = bill.realAmount();
    else if (bill.splitParent)
        total = bill.splitParent->realAmount();
    for (const BillBean &part : bill.splitBills.value_or(QList<BillBean> {}))
        total += part.realAmount();
    return total;
}

bool isRelatedBill(const BillBean &bill)
{
    return bill.relationId && !bill.relationId->isEmpty();
}

bool isCombineBill(const BillBean &bill)
{
    return bill.combine && !bill.combine->isEmpty();
}

int relatedBillsCount(const BillBean &bill)
{
    return bill.relatedBills ? int(bill.relatedBills->size()) : 0;
}

bool relatedBillsHasMultipleCurrencies(const BillBean &bill)
{
    if (!bill.relatedBills || bill.relatedBills->isEmpty())
        return false;
    // The set collapses equal codes, so more than one entry means the group mixes currencies. The
    // bill itself takes part in the comparison.
    QSet<QString> codes {bill.currencyCodeOrBaseCode()};
    for (const BillBean &related : *bill.relatedBills)
        codes.insert(related.currencyCode.value_or(related.baseCodeNotNull()));
    return codes.size() > 1;
}

double relatedBillsTotalAmountWithSelfMultiCurrency(const BillBean &bill)
{
    // Decided once for the whole group and applied to each summand.
    // relatedBillsTotalAmountCurrencyCode makes the same test, so its code fits this sum; keep the
    // two in step. An expense of 100 with an income of 30 gives -70.
    const bool mixed = relatedBillsHasMultipleCurrencies(bill);
    double total = signedContribution(bill, mixed);
    for (const BillBean &related : bill.relatedBills.value_or(QList<BillBean> {}))
        total += signedContribution(related, mixed);
    return total;
}

QString relatedBillsTotalAmountCurrencyCode(const BillBean &bill)
{
    return relatedBillsHasMultipleCurrencies(bill) ? bill.baseCodeNotNull() : bill.currencyCodeOrBaseCode();
}

std::optional<qint64> lid(const BillBean &bill)
{
    if (!bill.extend3 || bill.extend3->isEmpty())
        return std::nullopt;
    return wholeNumber(*bill.extend3);
}

double sourceAmount(const BillBean &bill)
{
    // The amount in the bill's own currency is preferred, then the plain amount, then 0. For bills
    // other than transfers the discount is added back: 90 with a discount of 10 gives 100.
    const double base = bill.currencyAmount.value_or(bill.amount.value_or(0.0));
    if (bill.income == BillKind::transfer)
        return base;
    return base + bill.discount.value_or(0.0);
}

void setPayCodeWithDefaultCurrencyCode(BillBean &bill, const std::optional<QString> &code)
{
    // Must be decided before payCode is overwritten, because it compares with the old code. CNY
    // for both turns into USD for both, while a bill currency of EUR paid in CNY stays EUR.
    const bool follows = !bill.currencyCode || bill.currencyCode == bill.payCode;
    bill.payCode = code;
    if (follows)
        bill.currencyCode = code;
}

// The bill is held by reference across the server request, so it must outlive the task. The final
// assignment replaces the whole record, so do not edit the bill elsewhere while the task runs.
QCoro::Task<> setLoanAmount(BillBean &bill, std::optional<QString> payCode, double amount)
{
    // Without multi-currency the requested payCode is ignored and the currency fields are reset.
    if (!BillAmountEnvironment::current().multiCurrencyOn()) {
        bill.resetCurrency();
        bill.amount = centRound(amount);
        co_return;
    }
    // Work on a copy: the bill changes only once the rate is known.
    BillBean updated = bill;
    setPayCodeWithDefaultCurrencyCode(updated, payCode);
    if (updated.currencyCodeOrBaseCode() == updated.payCodeOrBaseCode()) {
        updated.exchangerate.reset();
    } else {
        const Apis::ExchangeRateAnswer answer
            = co_await Apis::exchangerate(updated.currencyCodeOrBaseCode(), updated.payCodeOrBaseCode());
        if (!answer.isOk())
            throw AppException(answer.message);
        updated.exchangerate = answer.rate;
    }
    // Comes after the currencies and the rate are settled on the copy, so that the amount is set
    // against the new values.
    updated.setAmount(amount);
    bill = updated;
}

bool linkRefund(BillBean &bill, const BillBean &refund)
{
    if (!(refund.rid.value_or(0) > 0) || (refund.tid != kRefundType && refund.tid != kReimbursementType))
        return false;
    // The list is rebuilt rather than appended to, which drops unreadable entries, zeros and
    // duplicates: "12, 12,x" with refund 15 becomes "12,15". An id that was already linked still
    // returns true.
    QList<qint64> ids;
    const auto add = [&ids](qint64 id) {
        if (id != 0 && !ids.contains(id))
            ids << id;
    };
    if (bill.extend2) {
        for (const QString &entry : bill.extend2->split(QLatin1Char(',')))
            add(wholeNumber(entry).value_or(0));
    }
    add(*refund.rid);
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    bill.extend2 = texts.join(QLatin1Char(','));
    return true;
}

QList<BillBean> getCommbines(const BillBean &bill)
{
    if (!isCombineBill(bill))
        return {};
    if (bill.combineBills && !bill.combineBills->isEmpty())
        return *bill.combineBills;
    std::optional<BillBean> main = BillController::instance().billOf(wholeNumber(*bill.combine).value_or(0));
    if (!main)
        return {};
    // Fills the parts of the looked-up main bill; the bill passed in is const and keeps its own
    // state.
    main->loadCommbines();
    return main->combineBills.value_or(QList<BillBean> {});
}

void processRefundOrBaoxiao(BillBean &bill, const BillBean &refund)
{
    if (!linkRefund(bill, refund))
        return;
    // The link is added first, so the recalculation runs on a bill that already names the refund.
    // The bill is then appended itself, and one updateBills call saves them all.
    QList<BillBean> changed = bill.recalculateRefundAmount();
    changed << bill;
    BillController::instance().updateBills(changed);
}

void buildTagRel(const BillBean &bill, SqlBatch *batch, bool rebuild)
{
    std::optional<SqlBatch> own;
    if (!batch) {
        own.emplace(DB::instance().sql().batch());
        batch = &*own;
    }
    const SqlValue rid = bill.rid ? SqlValue(*bill.rid) : SqlValue();
    // The delete is queued before the inserts; the other way round it would remove the new links.
    // With rebuild false, links are only added.
    if (rebuild)
        batch->execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId = ?1"), {rid});
    if (bill.tags && !bill.tags->isEmpty()) {
        for (const QString &entry : bill.tags->split(QLatin1Char(','))) {
            const std::optional<qint64> tagId = wholeNumber(entry);
            if (!tagId)
                continue;
            // Only an existing tag and a stored bill get a link.
            batch->execute(QStringLiteral("INSERT OR IGNORE INTO bill_tag_rel (billId, tagId) "
                                          "SELECT ?1, tagId FROM tag WHERE tagId = ?2 "
                                          "AND EXISTS (SELECT 1 FROM bill_record WHERE rid = ?1)"),
                           {rid, SqlValue(*tagId)});
        }
    }
    if (own)
        own->commit();
}

void sort(QList<BillBean> &bills)
{
    // A missing time counts as 0, the epoch. Bills equal in both time and rid, such as several
    // unsaved ones, keep their incoming order because the sort is stable.
    std::stable_sort(bills.begin(), bills.end(), [](const BillBean &a, const BillBean &b) {
        const qint64 ta = a.billTime ? a.billTime->toMSecsSinceEpoch() : 0;
        const qint64 tb = b.billTime ? b.billTime->toMSecsSinceEpoch() : 0;
        if (ta != tb)
            return ta > tb;
        return a.rid.value_or(0) > b.rid.value_or(0);
    });
}

// The meaning of value follows calcType: an amount for 2, a number of shares for 1 (2.7 is cut to
// 2), a percentage for 3. With a total of 80, a value of 25 gives portion 0.25 and amount 20.
void setMember(BillMembers &split, qint64 mid, bool recompute, double value)
{
    const auto found = std::find_if(split.members.begin(), split.members.end(),
                                    [mid](const BillMember &member) { return member.mid == mid; });
    if (found == split.members.end())
        return;
    found->fixed = true;
    switch (split.calcType) {
    case 2:
        found->amount = value;
        break;
    case 1:
        found->portion = std::trunc(value);
        break;
    case 3:
        found->portion = value / 100;
        found->amount = centRound(value / 100 * split.total);
        break;
    default:
        break;
    }
    // Recomputing keeps the total and lets the unfixed participants absorb the change. Without it
    // a calcType 2 split takes its total from the rows, so 30 and 45 make 75.
    if (recompute)
        split.computeMemberAmount();
    else if (split.calcType == 2)
        split.total = split.sumAmount();
}

void addMember(BillMembers &split, qint64 mid)
{
    if (std::any_of(split.members.begin(), split.members.end(),
                    [mid](const BillMember &member) { return member.mid == mid; }))
        return;
    BillMember member;
    member.mid = mid;
    // The new row is unfixed, so the computation gives it a share: two unfixed members at 45 each
    // become three at 30. A mid already present returns earlier and changes nothing.
    split.members << member;
    split.computeMemberAmount();
}

void removeMember(BillMembers &split, qint64 mid)
{
    // Removes every row with this mid, then shares the unchanged total among the rest. If nobody
    // is left, the computation returns early and the total stays.
    split.members.removeIf([mid](const BillMember &member) { return member.mid == mid; });
    split.computeMemberAmount();
}

MemberSettle copy(const MemberSettle &row)
{
    MemberSettle result;
    result.mid = row.mid;
    result.cost = row.cost;
    result.income = row.income;
    result.shoukuan = row.shoukuan;
    result.fukuan = row.fukuan;
    return result;
}

} // namespace BillOperations
