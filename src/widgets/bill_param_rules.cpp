/*
 * Works out what the bill editor shows for a bill and applies the edits whose rules span several
 * fields. The functions keep no state between calls: they decide from the records passed in, and
 * only names of members and accounts are looked up through the managers. Labels fall back to a
 * general word when the bill has no value to show. Functions that change the bill do so in place,
 * and those that can refuse report it in their result, so callers have to look at that before
 * going on.
 */
#include "widgets/bill_param_rules.h"

#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/payment_cash_group.h"
#include "core/db/beans/bill_members.h"
#include "core/db/beans/invoice_bean.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace BillParamRules {

namespace {

// The two values of `income` the rules tell apart. The cash and payer labels give any other value
// the receiving wording.
constexpr qint64 kExpense = 2;
constexpr qint64 kTransfer = 3;

void removeAll(QList<BillEditMenu> &menus, std::initializer_list<BillEditMenu> dropped)
{
    menus.removeIf(
        [&dropped](BillEditMenu menu) { return std::find(dropped.begin(), dropped.end(), menu) != dropped.end(); });
}

// An id of 0 counts as none, just like an unset one.
bool hasId(const std::optional<qint64> &id)
{
    return id && *id != 0;
}

QString memberName(qint64 mid)
{
    // An id the manager does not know still gives a visible mark instead of an empty label.
    const std::optional<MemberBean> member = MemberManager::instance().memberOf(mid);
    return member ? member->name : QStringLiteral("？");
}

QString accountName(const CashBean &cash)
{
    return (cash.isCredit ? translate(QStringLiteral("信·")) : QString()) + cash.name;
}

} // namespace

// The order matters: removals by book and bill come first, the rows the bill's own data demands
// come last. A transfer loses its contact row in the middle, yet gets it back at the end if it
// carries a contact.
QList<BillEditMenu> stripMenus(const QList<BillEditMenu> &editMenu, const BillBookBean &book, const BillBean &bill)
{
    QList<BillEditMenu> menus = editMenu;
    menus.removeAll(BillEditMenu::none);
    if (book.bookType == 1) {
        // Put first only when missing; a configured payer row keeps its place. A transfer loses it
        // again below.
        if (!menus.contains(BillEditMenu::payer))
            menus.prepend(BillEditMenu::payer);
        menus.removeAll(BillEditMenu::shouxufei);
    }
    if (book.isShare()) {
        removeAll(menus,
                  {BillEditMenu::shouxufei, BillEditMenu::baoxiao, BillEditMenu::contact, BillEditMenu::invoice,
                   BillEditMenu::bnpl, BillEditMenu::merchant});
    }
    if (bill.income == kTransfer) {
        removeAll(menus,
                  {BillEditMenu::cash, BillEditMenu::more, BillEditMenu::baoxiao, BillEditMenu::invoice,
                   BillEditMenu::bnpl, BillEditMenu::payer, BillEditMenu::member, BillEditMenu::contact,
                   BillEditMenu::merchant});
    } else {
        // The fee row is left to transfers only, and even they have lost it above in a shared book
        // or one of type 1.
        menus.removeAll(BillEditMenu::shouxufei);
    }
    if (bill.income != kExpense)
        removeAll(menus, {BillEditMenu::invoice, BillEditMenu::bnpl});
    // Without this row a contact already on the bill could not be seen in the strip. It goes to
    // the end, whatever its configured place was.
    if (hasId(bill.contact) && !menus.contains(BillEditMenu::contact))
        menus.append(BillEditMenu::contact);
    if (hasId(bill.merchantId) && !menus.contains(BillEditMenu::merchant))
        menus.append(BillEditMenu::merchant);
    return menus;
}

double buttonHeight(int menuButtonHeight)
{
    // The clamp comes before the scaling, so results run from 24 to 57.6: 10 becomes 20 * 1.2 =
    // 24, 30 becomes 36 and 60 becomes 48 * 1.2 = 57.6.
    return std::clamp(menuButtonHeight, 20, 48) * 1.2;
}

QString moreLabel(const BillBean &bill)
{
    // With both flags set the text is "不计入预算&收支", with neither just "不计入". The joined text is
    // translated in one piece, not part by part.
    QStringList parts;
    if (bill.excludeBudget.value_or(false))
        parts << QStringLiteral("预算");
    if (bill.noStatistics.value_or(false))
        parts << QStringLiteral("收支");
    return translate(QStringLiteral("不计入") + parts.join(QLatin1Char('&')));
}

QString baoxiaoLabel(const BillBean &bill)
{
    return translate(bill.canReimbursement.value_or(false) ? QStringLiteral("待报销") : QStringLiteral("报销"));
}

QString reimburseGroupLabel(const std::optional<QString> &projectName)
{
    return translate(QStringLiteral("项目-")) + (projectName ? *projectName : translate(QStringLiteral("无")));
}

bool isHighlightedBnpl(const BillBean &bill)
{
    return bill.payState == 1 || bill.payState == 2;
}

QString bnplLabel(const BillBean &bill)
{
    if (bill.payState == 1)
        return translate(QStringLiteral("待支付"));
    if (bill.payState == 2)
        return translate(QStringLiteral("已支付"));
    return translate(QStringLiteral("先用后付"));
}

QString invoiceLabel(const std::optional<InvoiceBean> &invoice)
{
    if (!invoice)
        return translate(QStringLiteral("发票"));
    // Any status other than 1 reads as still to be issued.
    return translate(invoice->status == 1 ? QStringLiteral("已开票") : QStringLiteral("待开票"));
}

QString feeLabel(const BillBean &bill, double feeAmount, bool feeFromAmount)
{
    if (feeAmount <= 0)
        return translate(QStringLiteral("手续费"));
    // Matches transferAmounts: a fee taken from the amount is in the bill currency, one paid on
    // top is in the pay currency.
    const QString code = feeFromAmount ? bill.currencyCodeOrBaseCode() : bill.payCodeOrBaseCode();
    return labelledFigure(translate(QStringLiteral("手续费")), NumExtension::numCurrencyWithCode(feeAmount, code));
}

QString cashLabel(const BillBean &bill, const std::optional<CashBean> &cash,
                  const std::optional<PaymentCashGroup> &group)
{
    // A group without payments counts as no group. With exactly one payment that payment's account
    // is shown and `cash` is ignored; from two on only the general wording remains.
    if (!group || group->payments.isEmpty())
        return cash ? accountName(*cash) : translate(QStringLiteral("无账户"));
    if (group->payments.size() == 1)
        return accountName(CashManager::instance().cashOf(group->payments.first().cid));
    return translate(bill.income == kExpense ? QStringLiteral("[组合付款]") : QStringLiteral("[组合收款]"));
}

QString payerLabel(const BillBean &bill)
{
    if (bill.payerMid() > 0)
        return memberName(bill.payerMid());
    return translate(bill.income == kExpense ? QStringLiteral("付款人") : QStringLiteral("收款人"));
}

QString memberLabel(const BillBean &bill)
{
    if (!bill.members || bill.members->members.isEmpty())
        return translate(QStringLiteral("无成员"));
    if (bill.members->members.size() == 1)
        return memberName(bill.members->members.first().mid);
    return translateArgs(QStringLiteral("等%s人"), {QString::number(bill.members->members.size())});
}

// A group replaces the bill's discount altogether. If the group's is zero the plain label appears,
// even when the bill has a figure of its own.
QString discountLabel(const BillBean &bill, const std::optional<PaymentCashGroup> &group)
{
    std::optional<double> discount = bill.discount;
    QString code = bill.income == kTransfer ? bill.payCodeOrBaseCode() : bill.currencyCodeOrBaseCode();
    if (group) {
        discount = group->discount;
        code = group->currencyCode.value_or(bill.currencyCodeOrBaseCode());
    }
    if (!discount || NumExtension::isZero(*discount))
        return translate(QStringLiteral("优惠"));
    return translate(QStringLiteral("优惠")) + QLatin1Char(' ') + NumExtension::numCurrencyWithCode(*discount, code);
}

QString timeLabel(const BillBean &bill, bool showTime)
{
    // A bill without a time shows today's date, and no hours or minutes even with `showTime`.
    if (!bill.billTime)
        return formatDate(QDateTime::currentDateTime(), false);
    return formatDate(*bill.billTime, showTime);
}

void toggleReimbursement(BillBean &bill, bool noStatisticsTouched, std::optional<bool> reckonOut)
{
    // An unset flag counts as off, so the first call turns it on.
    const bool next = !bill.canReimbursement.value_or(false);
    bill.canReimbursement = next;
    // For a bill without `rid`, untouched statistics and `reckonOut` unset, the first call sets
    // both flags and the second clears both. With `reckonOut` false only the reimbursement flag
    // moves.
    if (!noStatisticsTouched && !bill.rid && reckonOut.value_or(true))
        bill.noStatistics = next;
}

bool isBnplState(const BillBean &bill, BnplAction action)
{
    switch (action) {
    case BnplAction::pending:
        return bill.payState == 1;
    case BnplAction::paid:
        return bill.payState == 2;
    case BnplAction::clear:
        break;
    }
    // The clear entry is the current state when the bill is neither pending nor paid.
    return !isHighlightedBnpl(bill);
}

bool canMarkPaid(std::optional<qint64> shownCid)
{
    return shownCid && *shownCid > 0;
}

BnplOutcome applyBnpl(BillBean &bill, BnplAction action, std::optional<qint64> shownCid,
                      std::optional<QDateTime> paidTime)
{
    BnplOutcome outcome;
    switch (action) {
    case BnplAction::clear:
        // The account is assigned after clearBnpl, so `shownCid` is what the bill ends up with, or
        // no account if none was shown.
        bill.clearBnpl();
        // A pending bill gets its planned account back.
        bill.cid = shownCid;
        outcome.applied = true;
        break;
    case BnplAction::pending:
        bill.markBnplPending(shownCid);
        outcome.applied = true;
        outcome.dropsPaymentGroup = true;
        break;
    case BnplAction::paid:
        // The account is checked before the time, so a caller can ask with no time yet and still
        // get the toast.
        if (!canMarkPaid(shownCid)) {
            outcome.toast = translate(QStringLiteral("请先选择账户"));
            break;
        }
        // No time chosen leaves the bill alone with an empty toast, so an empty toast does not
        // mean success; `applied` does.
        if (!paidTime)
            break;
        bill.markBnplPaid(*shownCid, *paidTime);
        outcome.applied = true;
        outcome.dropsPaymentGroup = true;
        break;
    }
    return outcome;
}

std::optional<QString> bookChangeRefusal(const BillBean &bill, const BillBookBean &chosen)
{
    // Applies only to a transfer that has a `rid`; one without passes this test. When both rules
    // match, this reason is the one given.
    if (bill.income == kTransfer && bill.rid && chosen.bookType == 1)
        return translate(QStringLiteral("AA账本不支持记录转账账单"));
    if (bill.hasRelativeBill() && chosen.isShare())
        return translate(QStringLiteral("已报销或退款的账单不支持更改到共享账本"));
    return std::nullopt;
}

bool applyMemberResult(BillBean &bill, const BillMembers &result)
{
    // An empty answer leaves the bill untouched, whereas a first member with id 0 is a real answer
    // that takes all members off.
    if (result.members.isEmpty())
        return false;
    if (result.members.first().mid == 0) {
        bill.members.reset();
        return true;
    }
    // The members' sum fills in only a missing or zero amount. With a sum of 30 an unset amount
    // becomes 30, while an amount of 50 stays 50.
    if (result.calcType == 2 && NumExtension::isZero(bill.amount.value_or(0.0)))
        bill.amount = result.sumAmount();
    bill.members = result;
    return true;
}

// For an amount of 100, a rate of 7, a fee of 2 and a discount of 5, a fee taken from the amount
// gives out 700 - 5 = 695 and in 98. A fee paid on top gives out 700 + 2 - 5 = 697 and in 100. The
// fee on top is added after the conversion and is not multiplied by the rate.
TransferAmounts transferAmounts(const BillBean &bill, double amount, double fee, bool feeFromAmount,
                                bool currencyEnable)
{
    TransferAmounts amounts;
    const double rate = currencyEnable ? bill.exchangerate.value_or(1.0) : 1.0;
    if (bill.exchangerate) {
        amounts.out = amount * rate;
        amounts.outCode = bill.payCodeOrBaseCode();
    } else {
        amounts.out = amount;
        amounts.outCode = bill.currencyCodeOrBaseCode();
    }
    amounts.in = amount;
    amounts.inCode = bill.currencyCodeOrBaseCode();
    if (fee > 0) {
        if (feeFromAmount)
            amounts.in = amount - fee;
        else
            amounts.out += fee;
    }
    // The discount lowers only the outgoing side, and never below zero: 3 with a discount of 5
    // goes out as 0.
    amounts.out = std::max(0.0, amounts.out - bill.discount.value_or(0.0));
    return amounts;
}

QString formatCardNo(const QString &cardNo)
{
    // The lookahead skips a group that ends the string, so no gap trails: "12345678" becomes "1234
    // 5678" and "123456789" becomes "1234  5678  9".
    static const QRegularExpression group(QStringLiteral("\\d{4}(?!$)"));
    QString formatted;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = group.globalMatch(cardNo);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies from the end of the previous match, so characters between two groups that are not
        // digits are kept.
        formatted += cardNo.mid(last, match.capturedEnd() - last) + QStringLiteral("  ");
        last = match.capturedEnd();
    }
    // Adds what follows the last match; a number too short for any match comes back unchanged.
    return formatted + cardNo.mid(last);
}

} // namespace BillParamRules
