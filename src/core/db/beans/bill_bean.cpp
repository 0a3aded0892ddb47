/*
 * Turns bill records to and from JSON, works out their amounts in up to three currencies and
 * builds the labels shown with them. Id texts such as extend1, extend2 and combine become loaded
 * bills through loadAll, which then fills tagList from them; sums and labels see only what has
 * been loaded. Refund handling follows the same links, spreads the refunded money over the bills
 * of one payment and hands changed bills to BillController. Currency choices go through one shared
 * BillAmountEnvironment, whose overrides win over the settings and managers.
 */
#include "core/db/beans/bill_bean.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/num_extension.h"
#include "common/optional_text.h"
#include "common/translation_service.h"
#include "core/controllers/invoice_controller.h"
#include "core/controllers/recycle_controller.h"
#include "core/core_settings.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/type_converters.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/tag_manager.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace JsonKinds;

namespace {

// Palette of the derived display labels.
const QColor kBlue = QColor::fromRgba(0xFF2196F3);
const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kAmber = QColor::fromRgba(0xFFFFC107);
const QColor kRed = QColor::fromRgba(0xFFF44336);
const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);

TagBean displayTag(const QString &name, const QColor &color)
{
    TagBean tag(name);
    tag.color = color;
    return tag;
}

// Amounts per currency code, in the order the codes first came.
using CurrencyTotals = QList<std::pair<QString, double>>;

// The linear search keeps the codes in first-come order, which a sorted map would lose: 10 USD, 5
// EUR and 3 USD give 13 USD, then 5 EUR.
void addChildren(CurrencyTotals &totals, const QList<BillBean> &children)
{
    for (const BillBean &child : children) {
        const QString code = child.currencyCodeOrBaseCode();
        const auto found = std::find_if(totals.begin(), totals.end(), [&code](const std::pair<QString, double> &entry) {
            return entry.first == code;
        });
        if (found == totals.end())
            totals.append({code, child.currencyAmountOrAmount()});
        else
            found->second += child.currencyAmountOrAmount();
    }
}

} // namespace

// An absent tid is no loan movement. loadAll reads extend3 as a loan id only when this is true.
bool SystemTid::isLoanMovement(std::optional<qint64> tid)
{
    static const qint64 loanTids[] = {borrowed, lent, interestPaid, interestReceived, collected, repaid};
    return tid && std::find(std::begin(loanTids), std::end(loanTids), *tid) != std::end(loanTids);
}

// On these bills extend1 can hold the origin's id, while on a transfer it holds the id of its fee
// bill, so the kind must be known before the link is followed.
bool SystemTid::isChild(std::optional<qint64> tid)
{
    return tid && (*tid == fee || *tid == refund || *tid == reimbursement);
}

// One instance for the whole process, created on first use. It is handed out by non-const
// reference, so an override set on it changes later calculations for all bills.
BillAmountEnvironment &BillAmountEnvironment::current()
{
    static BillAmountEnvironment environment;
    return environment;
}

// Only an absent baseCurrency falls through to the settings. An empty code from either source ends
// as CNY, so the result is not empty.
QString BillAmountEnvironment::baseCodeOrDefault() const
{
    std::optional<QString> code = baseCurrency;
    if (!code)
        code = coreSettings().baseCurrency();
    return code && !code->isEmpty() ? *code : QStringLiteral("CNY");
}

bool BillAmountEnvironment::multiCurrencyOn() const
{
    if (currencyEnable)
        return *currencyEnable;
    return coreSettings().currencyEnable();
}

// A set hook decides alone, also for an absent book id. Without one, a bill that has no book
// counts as not shared.
bool BillAmountEnvironment::inSharedBook(std::optional<qint64> bid) const
{
    if (isShareBook)
        return isShareBook(bid);
    return bid && BookManager::instance().bookOf(*bid).isShare();
}

// The rate is the number of currency units in one base unit, since callers divide by it: 90 at a
// rate of 0.125 is 720 in base currency. A missing, non-finite, zero or negative rate becomes 1.0,
// which keeps the division valid and the figure unchanged.
double BillAmountEnvironment::usableRate(const QString &code) const
{
    std::optional<double> rate;
    if (rateOf) {
        rate = rateOf(code);
    } else if (const std::optional<CurrencyBean> currency
               = CashManager::instance().currencyOf(code, baseCodeOrDefault())) {
        rate = currency->rate;
    }
    if (!rate || !std::isfinite(*rate) || *rate <= 0.0)
        return 1.0;
    return *rate;
}

// A sole member bears the whole amount, so the recorded share is replaced by it. The amount must
// be set before this runs; several members are left as they are.
void BillBean::normalizeMembers()
{
    if (members && members->members.size() == 1)
        members = BillMembers::fromMember(members->members.first().mid, amount.value_or(0.0));
}

// Writes the stored fields only. Loaded links such as cash, refundBills and tagList are left out,
// so a bill read back by formJson needs loadAll again.
Json BillBean::toJson() const
{
    Json json = Json::object();
    json["rid"] = value(rid);
    json["bid"] = value(bid);
    json["cid"] = value(cid);
    json["toCid"] = value(toCid);
    json["tid"] = value(tid);
    json["income"] = income;
    json["billTime"] = LedgerJson::millis(billTime);
    json["amount"] = value(amount);
    json["remark"] = value(remark);
    json["photos"] = value(photos);
    json["createTime"] = LedgerJson::millis(createTime);
    json["modifyTime"] = LedgerJson::millis(modifyTime);
    json["extend1"] = value(extend1);
    json["extend2"] = value(extend2);
    json["extend3"] = value(extend3);
    json["extra"] = value(extra);
    json["payState"] = value(payState);
    json["bnplPreCid"] = value(bnplPreCid);
    json["bnplPaidTime"] = LedgerJson::millis(bnplPaidTime);
    json["merchantId"] = value(merchantId);
    json["canReimbursement"] = flagValue(canReimbursement);
    json["refundAmount"] = value(refundAmount);
    json["excludeBudget"] = flagValue(excludeBudget);
    json["noStatistics"] = flagValue(noStatistics);
    json["rbid"] = value(rbid);
    json["tags"] = value(tags);
    json["members"] = value(BillMembersConverter::instance().encode(members));
    json["discount"] = value(discount);
    json["baseCode"] = value(baseCode);
    json["currencyCode"] = value(currencyCode);
    json["exchangerate"] = value(exchangerate);
    json["currencyAmount"] = value(currencyAmount);
    json["payCode"] = value(payCode);
    json["payAmount"] = value(payAmount);
    json["sRid"] = value(sRid);
    json["cRid"] = value(cRid);
    json["sBid"] = value(sBid);
    json["unsync"] = value(unsync);
    json["updator"] = value(updator);
    json["creator"] = value(creator);
    json["payer"] = value(payer);
    json["combine"] = value(combine);
    json["insId"] = value(insId);
    json["isAuto"] = value(isAuto);
    json["reimburseGroup"] = value(reimburseGroup);
    json["contact"] = value(contact);
    json["splitFrom"] = value(splitFrom);
    json["splitted"] = flagValue(splitted);
    json["relationId"] = value(relationId);
    return json;
}

BillBean BillBean::formJson(const Json &json)
{
    BillBean bill;
    bill.amount = optReal(json, "amount").value_or(0.0);
    bill.members = BillMembersConverter::instance().decode(optText(json, "members"));
    bill.rid = optInt(json, "rid");
    bill.bid = optInt(json, "bid");
    bill.cid = optInt(json, "cid");
    bill.toCid = optInt(json, "toCid");
    bill.tid = optInt(json, "tid");
    bill.income = int(optInt(json, "income").value_or(BillKind::expense));
    bill.billTime = LedgerJson::optDate(json, "billTime");
    bill.remark = optText(json, "remark");
    bill.photos = optText(json, "photos");
    bill.createTime = LedgerJson::optDate(json, "createTime");
    bill.modifyTime = LedgerJson::optDate(json, "modifyTime");
    bill.extend1 = optText(json, "extend1");
    bill.extend2 = optText(json, "extend2");
    bill.extend3 = optText(json, "extend3");
    bill.extra = optText(json, "extra");
    bill.payState = optInt(json, "payState");
    bill.bnplPreCid = optInt(json, "bnplPreCid");
    bill.bnplPaidTime = LedgerJson::optDate(json, "bnplPaidTime");
    bill.merchantId = optInt(json, "merchantId");
    bill.canReimbursement = lenientFlag(json, "canReimbursement");
    bill.refundAmount = optReal(json, "refundAmount");
    bill.excludeBudget = lenientFlag(json, "excludeBudget");
    bill.noStatistics = lenientFlag(json, "noStatistics");
    bill.rbid = optInt(json, "rbid");
    bill.tags = optText(json, "tags");
    bill.discount = optReal(json, "discount");
    bill.baseCode = optText(json, "baseCode");
    bill.currencyCode = optText(json, "currencyCode");
    bill.exchangerate = optReal(json, "exchangerate");
    bill.currencyAmount = optReal(json, "currencyAmount");
    bill.payCode = optText(json, "payCode");
    bill.payAmount = optReal(json, "payAmount");
    bill.sRid = optText(json, "sRid");
    bill.cRid = optText(json, "cRid");
    bill.sBid = optText(json, "sBid");
    bill.unsync = optInt(json, "unsync");
    bill.updator = optInt(json, "updator");
    bill.creator = optInt(json, "creator");
    bill.payer = optText(json, "payer");
    bill.combine = optText(json, "combine");
    bill.insId = optInt(json, "insId");
    bill.isAuto = optInt(json, "isAuto");
    bill.reimburseGroup = optInt(json, "reimburseGroup");
    bill.contact = optInt(json, "contact");
    bill.splitFrom = optInt(json, "splitFrom");
    bill.splitted = lenientFlag(json, "splitted");
    bill.relationId = optText(json, "relationId");
    // Comes after amount has been read, because a sole member's share is taken from it and not
    // from the decoded text.
    bill.normalizeMembers();
    return bill;
}

// The copy starts without loaded links, so its sums leave out combined bills and refunds until
// loadAll has run on it.
BillBean BillBean::copy() const
{
    BillBean result = *this;
    if (members)
        result.members = members->deepCopy();
    // Loaded links belong to this snapshot alone.
    result.balance = 0.0;
    result.cash.reset();
    result.toCash.reset();
    result.loan.reset();
    result.insPeriod.reset();
    result.insPhoto.reset();
    result.relateBill.reset();
    result.tagList.reset();
    result.refundBills.clear();
    result.combineBills.reset();
    result.splitParent.reset();
    result.splitBills.reset();
    result.relatedBills.reset();
    // loadCommbines may have raised a sole member's share to the total of the whole payment. With
    // combineBills dropped, it has to go back to this bill's own amount.
    result.normalizeMembers();
    return result;
}

bool BillBean::isShare() const
{
    return hasText(sBid);
}

bool BillBean::hasMember() const
{
    return members && !members->members.isEmpty();
}

qint64 BillBean::payerMid() const
{
    return payer ? idOf(*payer) : 0;
}

// An instalment bill shows its plan's photo and ignores photos. loadTags fills insPhoto, so before
// that the list is empty.
QStringList BillBean::photoUrls() const
{
    if (insId)
        return hasText(insPhoto) ? QStringList {*insPhoto} : QStringList {};
    if (!hasText(photos))
        return {};
    return photos->split(QLatin1Char(','));
}

BillBookBean BillBean::book() const
{
    if (bid)
        return BookManager::instance().bookOf(*bid);
    BillBookBean placeholder;
    placeholder.name = QStringLiteral("？");
    return placeholder;
}

std::optional<CommonGroupBean> BillBean::merchantGroup() const
{
    if (!merchantId)
        return std::nullopt;
    return CommonGroupManager::instance().groupOf(*merchantId);
}

std::optional<QString> BillBean::merchantName() const
{
    const std::optional<CommonGroupBean> merchant = merchantGroup();
    return merchant ? std::optional<QString>(merchant->name) : std::nullopt;
}

// Text that does not parse, or parses to something other than an object, gives an empty map just
// as no text does. The map is a copy: changes reach the bill only when extra is written again.
QMap<QString, Json> BillBean::extraData() const
{
    QMap<QString, Json> data;
    if (!hasText(extra))
        return data;
    const Json parsed = BoundedJson::parseOrderedOrDiscarded(extra->toStdString());
    if (parsed.is_discarded() || !parsed.is_object())
        return data;
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        data.insert(QString::fromStdString(it.key()), it.value());
    return data;
}

namespace {
const QString kFeeFromAmountKey = QStringLiteral("transferServiceChargeFromAmount");
}

// Has three outcomes: true, false, or nothing when the key is absent or holds another type, so a
// number 1 is not read as true.
std::optional<bool> BillBean::extraValue() const
{
    const QMap<QString, Json> data = extraData();
    const auto found = data.constFind(kFeeFromAmountKey);
    if (found == data.cend() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

// Rebuilds extra from the parsed map, so the other keys survive. An unset flag removes the key,
// and when no key remains extra is cleared instead of holding an empty object.
void BillBean::setExtraValue(const std::optional<bool> &flag)
{
    QMap<QString, Json> data = extraData();
    const QString &key = kFeeFromAmountKey;
    if (flag)
        data.insert(key, Json(*flag));
    else
        data.remove(key);
    if (data.isEmpty()) {
        extra.reset();
        return;
    }
    Json object = Json::object();
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        object[it.key().toStdString()] = it.value();
    extra = QString::fromStdString(object.dump());
}

// After this isShare is false. The local ids, cRid, payer and members stay.
void BillBean::resetShare()
{
    sBid.reset();
    sRid.reset();
    creator.reset();
    updator.reset();
    unsync.reset();
}

// The amounts form a chain: currencyAmount is in currencyCode, times exchangerate it becomes
// payAmount in payCode, and divided by that currency's rate it becomes amount in baseCode. An
// absent code counts as the base currency.
QString BillBean::currencyCodeOrBaseCode() const
{
    return currencyCode.value_or(BillAmountEnvironment::current().baseCodeOrDefault());
}

QString BillBean::payCodeOrBaseCode() const
{
    return payCode.value_or(BillAmountEnvironment::current().baseCodeOrDefault());
}

// A baseCode stored on the bill wins over the current setting, so a later change of base currency
// does not relabel it.
QString BillBean::baseCodeNotNull() const
{
    return baseCode.value_or(BillAmountEnvironment::current().baseCodeOrDefault());
}

// In multi-currency mode setAmount takes a transfer's discount off after the exchange and another
// bill's before it, so the discount's currency depends on the kind.
QString BillBean::discountCode() const
{
    return income == BillKind::transfer ? payCodeOrBaseCode() : currencyCodeOrBaseCode();
}

// Both codes must be stored; an absent one is not compared as the base currency.
bool BillBean::multiCurrency() const
{
    return currencyCode && payCode && *currencyCode != *payCode;
}

// Leaves amount alone. setAmount calls this before it fills in the new figures, as the reverse
// order would wipe them.
void BillBean::resetCurrency()
{
    baseCode.reset();
    currencyCode.reset();
    currencyAmount.reset();
    payCode.reset();
    payAmount.reset();
    exchangerate.reset();
}

// A stored 0 is a real value and is returned; only an absent one falls back to amount.
double BillBean::currencyAmountOrAmount() const
{
    return currencyAmount ? *currencyAmount : amount.value_or(0.0);
}

double BillBean::payAmountOrAmount() const
{
    return payAmount ? *payAmount : amount.value_or(0.0);
}

// Own amount plus combined bills less refunds: 100, a combined 50 and a refund of 30 give 120. A
// refund or reimbursement bill returns just its own figure. The numbers are added without
// conversion; realBaseAmount does the sum in base currency.
double BillBean::realAmount() const
{
    double result = currencyAmountOrAmount();
    if (tid == SystemTid::refund || tid == SystemTid::reimbursement)
        return result;
    for (const BillBean &bill : combineBills.value_or(QList<BillBean> {}))
        result += bill.currencyAmountOrAmount();
    for (const BillBean &bill : refundBills)
        result -= bill.currencyAmountOrAmount();
    return result;
}

// Recursive, unlike realAmount, so a combined bill brings its own loaded refunds with it: 100,
// plus a combined 50 of which 20 came back, less a refund of 30, is 100.
double BillBean::realBaseAmount() const
{
    double result = amount.value_or(0.0);
    if (tid == SystemTid::refund || tid == SystemTid::reimbursement)
        return result;
    for (const BillBean &bill : combineBills.value_or(QList<BillBean> {}))
        result += bill.realBaseAmount();
    for (const BillBean &bill : refundBills)
        result -= bill.realBaseAmount();
    return result;
}

// The gross total of the payment, with refunds not taken off. Member shares are measured against
// this sum.
double BillBean::baseAmountWithCombines() const
{
    double result = amount.value_or(0.0);
    if (tid == SystemTid::refund || tid == SystemTid::reimbursement)
        return result;
    for (const BillBean &bill : combineBills.value_or(QList<BillBean> {}))
        result += bill.amount.value_or(0.0);
    return result;
}

// Derives all three amounts from the entered value and the discount. The kind, book, codes and
// exchangerate must be set beforehand because they choose the branch. discountArg replaces the
// stored discount for this calculation only and is not saved in the bill.
void BillBean::setAmount(double value, std::optional<double> discountArg, bool recalculateRefund)
{
    const double d = discountArg ? *discountArg : discount.value_or(0.0);
    // Checked before anything is written, so a throw leaves the bill as it was.
    if (!std::isfinite(value) || !std::isfinite(d))
        throw ArgumentError(QStringLiteral("A bill amount must be a finite number"));
    const BillAmountEnvironment &environment = BillAmountEnvironment::current();
    const double net = value - d;
    // Shared books take this one-currency path even when multi-currency is on. A transfer keeps
    // the full value in currencyAmount: 100 with a discount of 5 gives currencyAmount 100,
    // payAmount 95 and amount 95.
    if (!environment.multiCurrencyOn() || environment.inSharedBook(bid)) {
        resetCurrency();
        payAmount = centRound(net);
        currencyAmount = centRound(income == BillKind::transfer ? value : net);
        amount = centRound(net);
    } else if (income == BillKind::transfer) {
        // The discount is in the paying currency, so it comes off after the exchange: 100 at 7.0
        // less 5 gives a payAmount of 695.
        currencyAmount = value;
        payAmount = centRound(value * exchangerate.value_or(1.0) - d);
        baseCode = baseCodeNotNull();
        if (payCodeOrBaseCode() == baseCodeNotNull()) {
            amount = payAmount;
        } else {
            amount = centRound(payAmountOrAmount() / environment.usableRate(payCodeOrBaseCode()));
            baseCode = baseCodeNotNull();
        }
    } else {
        // Here the discount comes off first: 110 less 10 is 100, and at an exchangerate of 0.9
        // payAmount is 90. If neither currency is the base and the paying one has a rate of 0.125,
        // amount becomes 720.
        currencyAmount = centRound(net);
        payAmount = centRound(*currencyAmount * exchangerate.value_or(1.0));
        const QString pay = payCode.value_or(baseCodeNotNull());
        // When one side is already in base currency its figure is taken over unchanged. A rate is
        // looked up only when neither is, which avoids a second conversion.
        if (currencyCodeOrBaseCode() == baseCodeNotNull()) {
            amount = currencyAmount;
            baseCode = currencyCodeOrBaseCode();
        } else if (pay == baseCodeNotNull()) {
            amount = payAmount;
            baseCode = payCodeOrBaseCode();
        } else {
            amount = centRound(payAmountOrAmount() / environment.usableRate(pay));
            baseCode = baseCodeNotNull();
        }
    }
    // The returned list holds the refund children and combined bills but not this one, so the
    // caller still has to store this bill.
    if (recalculateRefund && hasText(extend2)) {
        const QList<BillBean> changed = recalculateRefundAmount();
        if (!changed.isEmpty())
            BillController::instance().updateBills(changed);
    }
}

// Works back from the stored amounts and changes only amount and baseCode; no discount is applied.
// In multi-currency mode only income and expense bills are handled, and other kinds keep their
// amount.
void BillBean::calculateBaseAmount()
{
    const BillAmountEnvironment &environment = BillAmountEnvironment::current();
    if (environment.multiCurrencyOn() && !environment.inSharedBook(bid)) {
        if (income != BillKind::income && income != BillKind::expense)
            return;
        if (currencyCodeOrBaseCode() == baseCodeNotNull()) {
            amount = currencyAmount ? std::optional<double>(centRound(*currencyAmount)) : std::nullopt;
            baseCode = currencyCodeOrBaseCode();
        } else if (!payCode) {
            // Without a paying currency the entered amount is converted directly at its own rate:
            // 90 at 0.125 becomes 720.
            const double source = currencyAmount ? *currencyAmount : amount.value_or(0.0);
            amount = centRound(source / environment.usableRate(currencyCodeOrBaseCode()));
            baseCode = baseCodeNotNull();
        } else if (payCodeOrBaseCode() != baseCodeNotNull()) {
            amount = centRound(payAmountOrAmount() / environment.usableRate(payCodeOrBaseCode()));
            baseCode = baseCodeNotNull();
        } else {
            amount = payAmount ? std::optional<double>(centRound(*payAmount)) : std::nullopt;
            baseCode = payCodeOrBaseCode();
        }
        return;
    }
    amount = currencyAmount ? *currencyAmount : payAmountOrAmount();
}

// State 1 is pending and 2 is paid, as the two mark methods set them.
bool BillBean::isBnpl() const
{
    return payState == 1 || payState == 2;
}

// No account has paid yet, so cid is cleared and the planned account waits in bnplPreCid. Leaving
// it in cid would tie the bill to an account before payment.
void BillBean::markBnplPending(std::optional<qint64> plannedCid)
{
    payState = 1;
    cid.reset();
    bnplPreCid = plannedCid;
    bnplPaidTime.reset();
}

// The account that paid goes into cid and the planned one is dropped, whether or not they are the
// same.
void BillBean::markBnplPaid(qint64 paidCid, const QDateTime &paidTime)
{
    payState = 2;
    cid = paidCid;
    bnplPaidTime = paidTime;
    bnplPreCid.reset();
}

// Does not touch cid, so a bill that was pending still has no account until the caller sets one.
void BillBean::clearBnpl()
{
    payState.reset();
    bnplPreCid.reset();
    bnplPaidTime.reset();
}

// The time at which the money moved: a paid deferred bill uses its payment time, and falls back to
// billTime if none was recorded.
std::optional<QDateTime> BillBean::effectiveCashTime() const
{
    if (payState == 2 && bnplPaidTime)
        return bnplPaidTime;
    return billTime;
}

// An expense counts as income when more came back than it cost: amount 100 with refundAmount 120
// qualifies, 100 with 100 does not. Refund and reimbursement bills are left out themselves; the
// surplus is found on the expense they belong to.
bool BillBean::matchesChartIncomeAggregate() const
{
    const bool outOfStatistics = noStatistics.value_or(false);
    if (income == BillKind::income)
        return !outOfStatistics && tid != SystemTid::refund && tid != SystemTid::reimbursement;
    if (income != BillKind::expense)
        return false;
    if (outOfStatistics || !hasText(extend2))
        return false;
    return refundAmount.value_or(0.0) > amount.value_or(0.0);
}

// Brings the shares into line with the payment's total, so amount must be final and combined bills
// loaded before the call. The flag decides whether shares that cannot be settled throw or are left
// as they are.
void BillBean::ensureMembers(bool except)
{
    if (!members || members->members.isEmpty()) {
        members.reset();
        return;
    }
    const double total = baseAmountWithCombines();
    // Tested before the kind, so a transfer may have one member; only several are refused.
    if (members->members.size() == 1) {
        members = BillMembers::fromMember(members->members.first().mid, total);
        return;
    }
    if (income != BillKind::transfer) {
        // Shares are reset only when the recorded total is about zero or no longer matches the
        // bill. A division made for the same total is kept.
        if (NumExtension::isNegligible(members->total) || !NumExtension::isNegligible(members->total - total))
            members->resetWithAmount(total);
        if (!NumExtension::isNegligible(members->sumAmount() - members->total) && except)
            throw AppException(QStringLiteral("金额未分摊完成，请重新设置"));
        return;
    }
    if (except)
        throw AppException(QStringLiteral("转账账单不支持多成员"));
}

QList<qint64> BillBean::refundRids() const
{
    return idList(extend2);
}

// extend2 serves two uses: with canReimbursement set its ids are reimbursements, otherwise, on an
// expense, refunds. This test and hasRefunded cannot both be true, so loadTags does not label the
// same children twice.
bool BillBean::hasBaoxiao() const
{
    return canReimbursement.value_or(false) && hasText(extend2);
}

bool BillBean::hasRefunded() const
{
    return income == BillKind::expense && !canReimbursement.value_or(false) && hasText(extend2);
}

bool BillBean::hasRelativeBill() const
{
    return hasText(extend1) || hasText(extend2);
}

bool BillBean::isOriginBill() const
{
    return !SystemTid::isChild(tid);
}

// Parent and parts both carry splitted; a part also names its parent in splitFrom.
bool BillBean::isSplitParent() const
{
    return splitted.value_or(false) && !splitFrom;
}

bool BillBean::isSubSplitBill() const
{
    return splitted.value_or(false) && splitFrom.has_value();
}

// The leading bill of a combined payment lists several ids with commas, while the others hold a
// single one.
bool BillBean::isSubCombineBill() const
{
    return combine && !combine->contains(QLatin1Char(','));
}

// A caller that already holds the child bills can pass them in and spare a query for each bill.
// Ids not found in the hash are left out.
void BillBean::loadRelateBills(const QHash<qint64, BillBean> *refunds)
{
    const BillController &controller = BillController::instance();
    if (hasText(extend1)) {
        const std::optional<BillBean> found = controller.billOf(idOf(*extend1));
        relateBill = found ? std::make_shared<BillBean>(*found) : nullptr;
    }
    if (hasText(extend2)) {
        // An empty id list would filter nothing.
        const QList<qint64> rids = refundRids();
        if (refunds) {
            // The ones that exist, newest first, as the query would list them.
            QList<BillBean> found;
            for (const qint64 id : rids) {
                if (const auto known = refunds->constFind(id); known != refunds->cend())
                    found.append(*known);
            }
            std::sort(found.begin(), found.end(), [](const BillBean &a, const BillBean &b) {
                // SQLite puts bills without a time last when sorting newest first.
                if (a.billTime != b.billTime)
                    return b.billTime < a.billTime;
                // Equal times fall back to the higher rid, which also puts repeats of one id side
                // by side.
                return b.rid < a.rid;
            });
            // std::unique drops only neighbours, so this has to follow the sort. A repeated id
            // would otherwise count its refund twice.
            found.erase(std::unique(found.begin(), found.end(),
                                    [](const BillBean &a, const BillBean &b) { return a.rid == b.rid; }),
                        found.end());
            refundBills = std::move(found);
        } else {
            refundBills
                = rids.isEmpty() ? QList<BillBean>() : controller.queryBills(BillQuery {.where = {.rids = rids}});
        }
    }
}

// A comma marks the leading bill, which loads the others. A single id marks one of the others,
// which takes its remark and photos from the bill it names and loads no list.
void BillBean::loadCommbines()
{
    if (!combine)
        return;
    const BillController &controller = BillController::instance();
    if (combine->contains(QLatin1Char(','))) {
        QList<BillBean> others;
        for (const qint64 id : idList(combine)) {
            // The list may name this bill too; keeping it would count its amount twice in the
            // sums.
            if (id == 0 || id == rid)
                continue;
            if (std::optional<BillBean> found = controller.billOf(id))
                others.append(std::move(*found));
        }
        combineBills = std::move(others);
        // A sole member bears the whole payment: 100 with a combined 50 makes the share 150.
        if (members && members->members.size() == 1)
            members = BillMembers::fromMember(members->members.first().mid, baseAmountWithCombines());
        return;
    }
    if (const std::optional<BillBean> first = controller.billOf(idOf(*combine))) {
        remark = first->remark;
        photos = first->photos;
    }
}

// Works from either end: a part searches by its splitFrom and the parent by its own rid, so both
// get the same list of parts.
void BillBean::loadSplitRelation()
{
    if (!splitted.value_or(false))
        return;
    const BillController &controller = BillController::instance();
    const std::optional<qint64> key = splitFrom ? splitFrom : rid;
    if (key) {
        QList<BillBean> parts = controller.queryBills(BillQuery {.where = {.splitFrom = *key}});
        if (!parts.isEmpty()) {
            // The option stops the recursion: a part would otherwise load its parent and siblings,
            // and each of those would load them again without end.
            for (BillBean &part : parts)
                part.loadAll({.includeSplitRelation = false});
            splitBills = std::move(parts);
        }
    }
    if (splitFrom) {
        if (std::optional<BillBean> parent = controller.billOf(*splitFrom)) {
            parent->loadAll({.includeSplitRelation = false});
            splitParent = std::make_shared<BillBean>(std::move(*parent));
        } else {
            splitParent.reset();
        }
    }
}

void BillBean::loadRelatedBills()
{
    if (!hasText(relationId))
        return;
    QList<BillBean> related
        = BillController::instance().queryBills(BillQuery {.where = {.relationId = relationId}, .loadAll = true});
    // This bill has the same relationId, so the query can return it as well.
    related.removeIf([this](const BillBean &bill) { return bill.rid == rid; });
    if (!related.isEmpty())
        relatedBills = std::move(related);
}

BillBean &BillBean::loadAll(const BillLoadOptions &options)
{
    const CashManager &cashes = CashManager::instance();
    if (toCid)
        toCash = cashes.sharedCashOf(*toCid);
    if (cid)
        cash = cashes.sharedCashOf(*cid);
    if (SystemTid::isLoanMovement(tid) && hasText(extend3)) {
        const std::optional<LoanBean> found = cashes.loanOf(idOf(*extend3));
        loan = found ? std::make_shared<const LoanBean>(*found) : nullptr;
    }
    loadRelateBills(options.refunds);
    loadCommbines();
    if (options.includeSplitRelation)
        loadSplitRelation();
    // Must come last, since the labels are built from the fee, refund, combined and split bills
    // loaded above.
    loadTags({options.inCash, options.mergeSplit, options.onlyTag});
    return *this;
}

// Replaces the whole list, so calling it after loadTags strips the derived labels. Ids for which
// no tag is found are skipped.
void BillBean::resetTagListToUserTagsOnly()
{
    const TagManager &manager = TagManager::instance();
    QList<TagBean> userTags;
    for (const qint64 id : idList(tags)) {
        if (std::optional<TagBean> tag = manager.tagOf(id))
            userTags.append(std::move(*tag));
    }
    tagList = std::move(userTags);
}

// Starts from the user's tags each time, so repeated calls do not pile up labels. It also sets
// insPeriod and insPhoto, which onlyTag skips.
void BillBean::loadTags(const BillTagOptions &options)
{
    // This assigns tagList, which makes the later dereference valid. The labels reference then
    // points into it, so tagList must not be assigned again further down.
    resetTagListToUserTagsOnly();
    if (options.onlyTag)
        return;
    // Labels go to the front as they are made, so the last made shows first.
    QList<TagBean> &labels = *tagList;
    const auto putFirst
        = [&labels](const QString &name, const QColor &color) { labels.prepend(displayTag(name, color)); };
    const QColor incomeColor = coreSettings().upColor();

    if (rbid && CashManager::instance().fixedDepositOf(*rbid))
        putFirst(translate(QStringLiteral("定期")), kBlue);
    if (contact && CommonGroupManager::instance().groupOf(*contact))
        putFirst(translate(QStringLiteral("往来")), kOrange);

    if (InvoiceController::instance().hasLinkedInvoiceForBill(rid)) {
        const QList<InvoiceBean> invoices = dbInstance().dao<InvoiceDao>().findWithBillId(*rid);
        if (!invoices.isEmpty()) {
            if (invoices.first().status == 1)
                putFirst(translate(QStringLiteral("已开票")), kGreen);
            else
                putFirst(translate(QStringLiteral("待开票")), kAmber);
        }
    }

    if (insId) {
        if (const std::optional<InstallmentBean> plan = RecycleController::instance().snapshotInstallmentOf(*insId)) {
            const QList<qint64> periodRids = idList(plan->rids);
            if (income == BillKind::expense && !periodRids.isEmpty()) {
                // The place in the plan's list gives the period: with ids 7, 9 and 12, rid 9 is at
                // index 1 and so in period 2.
                const int period = int(periodRids.indexOf(rid.value_or(0))) + 1;
                insPeriod = QList<int> {period, plan->periods};
                putFirst(translateArgs(QStringLiteral("第 %s 期"), {QString::number(period)}), kRed);
            }
            // Kept for photoUrls, even when no period label was made.
            insPhoto = plan->photo;
        }
    }

    // Empty unless this is a split parent and merging was asked for, so the loops below then cover
    // this bill alone. The parts must already be loaded.
    const QList<BillBean> parts
        = options.mergeSplit && isSplitParent() ? splitBills.value_or(QList<BillBean> {}) : QList<BillBean> {};

    bool hasReimbursement = false;
    double reimbursed = 0.0;
    CurrencyTotals reimbursedByCurrency;
    if (hasBaoxiao()) {
        reimbursed = refundAmount.value_or(0.0);
        // redistributeRefunds can place part of the money on the other bills of the payment, so
        // the leading bill adds their shares to show the whole.
        if (hasText(combine) && !isSubCombineBill() && combineBills) {
            for (const BillBean &bill : *combineBills)
                reimbursed += bill.refundAmount.value_or(0.0);
        }
        addChildren(reimbursedByCurrency, refundBills);
        hasReimbursement = true;
    }
    for (const BillBean &part : parts) {
        if (!part.hasBaoxiao())
            continue;
        reimbursed += part.refundAmount.value_or(0.0);
        addChildren(reimbursedByCurrency, part.refundBills);
        hasReimbursement = true;
    }
    if (hasReimbursement) {
        const QString own = currencyCodeOrBaseCode();
        // The bill's own currency is shown only if all children use it: 10 and 5 USD on a USD bill
        // give 15 USD. One child in EUR makes the label fall back to the base-currency total.
        const bool inOwnCurrency = reimbursedByCurrency.size() == 1 && reimbursedByCurrency.first().first == own;
        const QString amountText = inOwnCurrency
            ? NumExtension::numCurrencyWithCode(reimbursedByCurrency.first().second, own)
            : NumExtension::numCurrencyWithCode(reimbursed, baseCodeNotNull());
        putFirst(QStringLiteral("已报") + amountText, incomeColor);
    }

    const bool outOfBudget = excludeBudget.value_or(false);
    const bool outOfStatistics = noStatistics.value_or(false);
    // The double case is tested first, so such a bill gets one label and not two.
    if (outOfBudget && outOfStatistics)
        putFirst(translate(QStringLiteral("不计入预算&收支")), kGrey);
    else if (outOfBudget)
        putFirst(translate(QStringLiteral("不计入预算")), kGrey);
    else if (outOfStatistics)
        putFirst(translate(QStringLiteral("不计入收支")), kGrey);

    if (isBnpl())
        putFirst(translate(QStringLiteral("先用后付")), kGreen);

    // On a child bill relateBill can be the origin and not a fee, hence the first check. This
    // label is appended, so it stays behind the user's tags.
    if (!SystemTid::isChild(tid) && relateBill && relateBill->amount.value_or(0.0) > 0.0) {
        labels.append(displayTag(translate(QStringLiteral("手续费")) + QLatin1Char(' ')
                                     + NumExtension::numCurrencyWithCode(relateBill->currencyAmountOrAmount(),
                                                                         relateBill->currencyCodeOrBaseCode()),
                                 coreSettings().downColor()));
    }

    // Unlike reimbursements, refunds are not merged into a base total: one label lists a sum for
    // each currency.
    CurrencyTotals refundedByCurrency;
    if (hasRefunded())
        addChildren(refundedByCurrency, refundBills);
    for (const BillBean &part : parts) {
        if (part.hasRefunded())
            addChildren(refundedByCurrency, part.refundBills);
    }
    if (!refundedByCurrency.isEmpty()) {
        QStringList amounts;
        for (const auto &[code, total] : refundedByCurrency)
            amounts.append(NumExtension::numCurrencyWithCode(total, code));
        putFirst(translate(QStringLiteral("已退")) + QLatin1Char(' ') + amounts.join(QStringLiteral(", ")),
                 incomeColor);
    }

    // With inCash set, the discounts of combined bills are left out and only the bill's own
    // counts.
    const auto addDiscounts = [&options](double &sum, const BillBean &bill) {
        sum += bill.discount.value_or(0.0);
        if (!options.inCash && bill.combineBills) {
            for (const BillBean &other : *bill.combineBills)
                sum += other.discount.value_or(0.0);
        }
    };
    double discounts = 0.0;
    addDiscounts(discounts, *this);
    for (const BillBean &part : parts)
        addDiscounts(discounts, part);
    if (discounts > 0.0 && !NumExtension::isNegligible(discounts))
        putFirst(QStringLiteral("优惠") + NumExtension::numCurrencyWithCode(discounts, discountCode()), incomeColor);

    // Made last, so the merchant is the first label in the list.
    if (const std::optional<QString> merchant = merchantName())
        putFirst(*merchant, kBlue);
}

// Returns the transfer's fee bill without storing it; the caller must do that and, for a new one,
// put its id in extend1. No result means there is no fee to store: either this is not a transfer,
// or the fee is about zero and a fee bill that existed is handed over for deletion.
QCoro::Task<std::optional<BillBean>> BillBean::processShouXuFei(bool feeFromAmount, double fee)
{
    if (income != BillKind::transfer)
        co_return std::nullopt;
    BillController &controller = BillController::instance();
    std::optional<BillBean> existing;
    if (hasText(extend1))
        existing = controller.billOf(idOf(*extend1));

    if (NumExtension::isNegligible(fee)) {
        if (existing) {
            // The task goes on using this bill after the wait, so the caller must keep it alive
            // until the task ends.
            const bool deleted = co_await controller.deleteShareBillOrLocal(*existing);
            // The delete unlinked the stored transfer; this record follows it.
            if (deleted)
                extend1.reset();
        }
        co_return std::nullopt;
    }

    BillBean feeBill;
    if (existing) {
        feeBill = std::move(*existing);
    } else {
        feeBill.income = BillKind::expense;
        feeBill.tid = SystemTid::fee;
        feeBill.bid = bid;
        feeBill.cid = cid;
        feeBill.billTime = billTime;
        feeBill.createTime = createTime;
        feeBill.modifyTime = modifyTime;
        feeBill.tags = tags;
        if (members)
            feeBill.members = members->deepCopy();
        feeBill.amount = fee;
        // A transfer not yet stored has no rid, so its fee bill leaves here without the link back.
        if (rid)
            feeBill.extend1 = QString::number(*rid);
    }
    // A reused fee bill keeps its book, tags and members but follows the transfer's present time
    // and account.
    feeBill.billTime = billTime;
    if (!BillAmountEnvironment::current().multiCurrencyOn()) {
        feeBill.exchangerate.reset();
    } else if (feeFromAmount) {
        // This fee is in the transfer's source currency and passes through its rate: 2 at 7.0 is a
        // payAmount of 14. In the other branch it is already in the paying currency and needs no
        // exchange.
        feeBill.currencyCode = currencyCodeOrBaseCode();
        feeBill.payCode = payCodeOrBaseCode();
        feeBill.exchangerate = exchangerate.value_or(1.0);
    } else {
        feeBill.currencyCode = payCodeOrBaseCode();
        feeBill.payCode = payCodeOrBaseCode();
        feeBill.exchangerate.reset();
    }
    // The fee always leaves the paying account.
    feeBill.cid = cid;
    // setAmount reads the codes and rate set above, and ensureMembers divides the amount it
    // produces, so this order matters.
    feeBill.setAmount(fee);
    feeBill.ensureMembers(false);
    co_return feeBill;
}

// Spreads the refunded total over the payment: origin first, then the other bills in list order.
// All three arguments are changed in place, but the result leaves out origin, so the caller must
// store it separately.
QList<BillBean> redistributeRefunds(BillBean &origin, QList<BillBean> &combineBills, QList<BillBean> &refundBills)
{
    QList<BillBean> result;
    const double own = origin.amount.value_or(0.0);
    double paid = own;
    for (const BillBean &bill : combineBills)
        paid += bill.amount.value_or(0.0);

    double taken = 0.0;
    // The list is newest first, so walking backwards takes the oldest refund first. Each child
    // records what could still be refunded before it: 150 paid with refunds of 90, then 30, gives
    // 150 and 60.
    for (qsizetype i = refundBills.size() - 1; i >= 0; --i) {
        BillBean &child = refundBills[i];
        // std::clamp needs a lower bound no greater than the upper one, so a negative paid total
        // is raised to zero.
        child.refundAmount = std::clamp(paid - taken, 0.0, std::max(paid, 0.0));
        result.append(child);
        taken += child.amount.value_or(0.0);
    }

    // Fills the other bills of the payment in order with what is left.
    const auto fillCombines = [&](double remaining) {
        for (BillBean &bill : combineBills) {
            const double billAmount = bill.amount.value_or(0.0);
            if (remaining > billAmount) {
                bill.refundAmount = billAmount;
                remaining -= billAmount;
            } else {
                bill.refundAmount = remaining;
                remaining = 0.0;
            }
            result.append(bill);
        }
        return remaining;
    };

    // More came back than was paid. With 100 on origin, 50 on another bill and 170 refunded, the
    // other bill gets 50 and the remaining 20 returns to origin, making 120.
    if (taken > paid) {
        origin.refundAmount = own;
        const double excess = fillCombines(taken - own);
        origin.refundAmount = own + excess;
    } else if (!combineBills.isEmpty()) {
        // With the same bills, 120 refunded puts 100 on origin and 20 on the next bill. At 90 all
        // of it stays on origin and the other gets 0, which replaces any earlier figure.
        double remaining = 0.0;
        if (taken <= own) {
            origin.refundAmount = taken;
        } else {
            origin.refundAmount = own;
            remaining = taken - own;
        }
        fillCombines(remaining);
    } else {
        origin.refundAmount = taken;
    }
    return result;
}

// Reloads the links, updates this bill's refundAmount in memory and returns the other affected
// bills for the caller to store. A child bill is not the owner of refunds, so it gives an empty
// list.
QList<BillBean> BillBean::recalculateRefundAmount(const QHash<qint64, BillBean> *refunds)
{
    if (SystemTid::isChild(tid))
        return {};
    loadRelateBills(refunds);
    loadCommbines();
    // Works on a copy because combineBills may be unset. The copy goes back only if it was set, so
    // an ordinary bill does not gain an empty list.
    QList<BillBean> combines = combineBills.value_or(QList<BillBean> {});
    QList<BillBean> result = redistributeRefunds(*this, combines, refundBills);
    if (combineBills)
        combineBills = combines;
    return result;
}

void BillBean::removeRefundOrBaoxiao(qint64 childRid)
{
    if (!hasText(extend2))
        return;
    QList<qint64> ids = refundRids();
    const qsizetype at = ids.indexOf(childRid);
    if (at < 0)
        return;
    ids.removeAt(at);
    QStringList remaining;
    QList<qint64> seen;
    for (const qint64 id : ids) {
        if (seen.contains(id))
            continue;
        seen.append(id);
        remaining.append(QString::number(id));
    }
    if (remaining.isEmpty())
        extend2.reset();
    else
        extend2 = remaining.join(QLatin1Char(','));
    // The recalculation takes its child ids from extend2, which is why that text is rewritten
    // first. This bill is missing from the returned list and has to be added before the update.
    QList<BillBean> changed = recalculateRefundAmount();
    changed.append(*this);
    BillController::instance().updateBills(changed);
}

void BillBean::processRefundOrBaoxiao(const BillBean &child)
{
    BillOperations::processRefundOrBaoxiao(*this, child);
}

// extend1 is preferred, and the first id in extend2 is used only without it. An origin bill gives
// nothing, because its own links lead to its children.
std::optional<BillBean> BillBean::originBill() const
{
    if (!SystemTid::isChild(tid))
        return std::nullopt;
    const BillController &controller = BillController::instance();
    if (hasText(extend1))
        return controller.billOf(idOf(*extend1));
    const QList<qint64> ids = refundRids();
    if (!ids.isEmpty())
        return controller.billOf(ids.first());
    return std::nullopt;
}

// The names are returned as written here, without translate. An unknown kind gives a null string.
QString BillKind::name(int kind)
{
    switch (kind) {
    case income:
        return QStringLiteral("收入");
    case expense:
        return QStringLiteral("支出");
    case transfer:
        return QStringLiteral("转账");
    case loan:
        return QStringLiteral("借款");
    case auxiliary:
        return QStringLiteral("辅助");
    default:
        return {};
    }
}
