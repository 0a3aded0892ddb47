/*
 * Turns one bill into the plain values a card shows: titles, subtitle pieces, signed amounts,
 * account text, day column and remark block. Nothing is kept between calls: the methods read the
 * bill and the card's options, and ask the shared managers for names, types and settings at that
 * moment. The title and remark texts fall back on the type name, the subtitle is joined from
 * optional pieces, and the amount is picked from several forms, the first that applies winning.
 * The free functions ahead of the class hold the sign rules and member sums the amounts rest on.
 */
#include "widgets/bill_card/base_bill_card.h"

#include "core/db/countable_amount.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/optional_text.h"
#include "common/translation_service.h"
#include "core/controllers/invoice_controller.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_helper.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "widgets/color_palette.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

const QString kArrow = QStringLiteral(" → ");
// Joins the two sides in the account line; titles use the typographic arrow above.
const QString kAccountArrow = QStringLiteral(" -> ");

// Such a bill gets no sign, and the amount methods leave its combined parts and refunds out. A
// bill without a type id matches neither case.
bool isRefundType(const BillBean &bill)
{
    return bill.tid == SystemTid::refund || bill.tid == SystemTid::reimbursement;
}

// Zero both when there is no split and when the split is empty, so a count of at least one also
// proves that `members` may be dereferenced.
int memberCount(const BillBean &bill)
{
    return bill.members ? int(bill.members->members.size()) : 0;
}

// A free function, so that it can be handed to `BillMember::info` as the lookup.
std::optional<MemberBean> memberOf(qint64 mid)
{
    return MemberManager::instance().memberOf(mid);
}

QList<BillTagChip> chipsOf(const BillBean &bill)
{
    QList<BillTagChip> chips;
    for (const TagBean &tag : bill.tagList.value_or(QList<TagBean> {}))
        chips.append({tag.name, tag.color});
    return chips;
}

// Adds up only the portions of the given members: with 30 for member 1, 20 for member 2 and 50 for
// member 3, the ids 1 and 3 give 80. No match gives 0.
double sharedAmount(const BillMembers &split, const QList<qint64> &memberIds)
{
    double total = 0;
    for (const BillMember &member : split.members) {
        if (memberIds.contains(member.mid))
            total += member.amount;
    }
    return total;
}

} // namespace

BillCardSettings billCardSettings()
{
    BillCardSettings settings;
    const ProfileBean &profile = DataCenter::instance().profile().get();
    settings.billTime = profile.bill_setting.billTime;
    // A stored scale of zero or less is ignored and the default of the settings stays, so text is
    // never scaled away.
    if (profile.ext_setting.pcSetting && profile.ext_setting.pcSetting->fontScale > 0)
        settings.fontScale = profile.ext_setting.pcSetting->fontScale;
    settings.languageCode = DataCenter::instance().languageCode();
    return settings;
}

// `value` is the amount after refunds and matters for expenses only; the other kinds take their
// sign from the kind or the type id.
BillSign billSignOf(const BillBean &bill, double value)
{
    if (bill.income == BillKind::transfer || isRefundType(bill))
        return {};
    BillSign result;
    switch (bill.income) {
    case BillKind::income:
        result = {QStringLiteral("+"), BillTone::income};
        break;
    case BillKind::expense:
        // Refunds can exceed the expense: 100 spent and 120 refunded arrive here as -20 and give
        // "+" in the income tone. The caller prints the absolute value, so the card reads +20.
        if (NumExtension::isZero(value))
            result = {};
        else if (value > 0)
            result = {QStringLiteral("-"), BillTone::expense};
        else
            result = {QStringLiteral("+"), BillTone::income};
        break;
    case BillKind::loan:
        // Borrowing and collecting bring money in, lending and repaying send it out. A loan bill
        // of another type keeps the empty sign.
        if (bill.tid == SystemTid::borrowed || bill.tid == SystemTid::collected)
            result = {QStringLiteral("+"), BillTone::income};
        else if (bill.tid == SystemTid::lent || bill.tid == SystemTid::repaid)
            result = {QStringLiteral("-"), BillTone::expense};
        break;
    default:
        break;
    }
    // A bill left out of the statistics keeps its sign but not its colour.
    if (bill.noStatistics.value_or(false))
        result.tone = BillTone::plain;
    return result;
}

BaseBillCard::BaseBillCard(BillBean bill, BaseBillCardOptions options)
    : bill_(std::move(bill))
    , base_(std::move(options))
{
}

BaseBillCard::~BaseBillCard() = default;

// The bill by itself, without its combined parts or refunds; callers add and subtract those.
double BaseBillCard::ownAmount(const BillBean &bill)
{
    return bill.currencyAmountOrAmount();
}

// An absent list comes back empty, so callers can loop over it or test it without a check of their
// own.
QList<BillBean> BaseBillCard::combinesOf(const BillBean &bill)
{
    return bill.combineBills.value_or(QList<BillBean> {});
}

BillTypeBean BaseBillCard::type() const
{
    return BillTypeManager::instance().typeOfTid(bill_.tid.value_or(0));
}

QString BaseBillCard::typeName() const
{
    const BillTypeBean found = type();
    // A fixed deposit's interest is filed under the loans' system parent;
    // beside the deposit it is plain interest, never "借款·利息".
    if (bill_.rbid) {
        // The link alone does not decide: when the lookup finds nothing, or an entry of another
        // type, the card's own name option below applies.
        const std::optional<RecycleBillBean> deposit = CashManager::instance().fixedDepositOf(*bill_.rbid);
        if (deposit && deposit->type == 1)
            return found.shortname();
    }
    return base_.showTypeFullname ? found.fullname() : found.shortname();
}

QString BaseBillCard::dateText(const std::optional<QDateTime> &time, bool numericMonthDay) const
{
    if (!time || !time->isValid())
        return {};
    // The relative words come before every numeric form, so on 1 January the day before reads as
    // yesterday and not as a date of the old year.
    if (isToday(*time))
        return translate(QStringLiteral("今天"));
    if (isYesterday(*time))
        return translate(QStringLiteral("昨天"));
    // This form carries no year, whichever year the date lies in.
    if (numericMonthDay)
        return formatDateSkeleton(time->date(), QStringLiteral("Md"), QLocale().name());
    // In 2025, 5 March 2025 gives 3/5 and 5 March 2024 gives 2024/3/5. The year is compared with
    // the app's clock.
    if (time->date().year() == Clock::now().date().year())
        return time->date().toString(QStringLiteral("M/d"));
    return time->date().toString(QStringLiteral("yyyy/M/d"));
}

QString BaseBillCard::date() const
{
    return dateText(bill_.billTime, false);
}

bool BaseBillCard::hasSubTitle() const
{
    if (billCardSettings().billTime)
        return true;
    if (bill_.payState == 1 || bill_.cid || bill_.members)
        return true;
    // An unset flag counts as true here, so the answer is false only when the flag is stored as
    // false and no check above held.
    return bill_.canReimbursement.value_or(true);
}

bool BaseBillCard::hasExtConent() const
{
    if (hasText(bill_.remark) || hasText(bill_.photos) || !bill_.tagList.value_or(QList<TagBean> {}).isEmpty())
        return true;
    // Asked last, so the invoice lookup runs only for a bill with no remark, photo or tag.
    return InvoiceController::instance().hasLinkedInvoiceForBill(bill_.rid);
}

QString BaseBillCard::accountName(const std::shared_ptr<const CashBean> &cash, const QString &missing)
{
    return cash ? cash->name : missing;
}

QString BaseBillCard::loanContactName() const
{
    if (!bill_.loan)
        return QStringLiteral("?");
    bool isNumber = false;
    // The loan's name field holds the contact's group id as text: "42" looks up group 42. Text
    // that is no number looks up 0, and a failed lookup shows a question mark.
    const qint64 id = bill_.loan->name.toLongLong(&isNumber);
    const std::optional<CommonGroupBean> contact = CommonGroupManager::instance().groupOf(isNumber ? id : 0);
    return contact ? contact->name : QStringLiteral("?");
}

QString BaseBillCard::wTitle() const
{
    const QString missing = QStringLiteral(" / ");
    if (bill_.income == BillKind::transfer) {
        const QString from = accountName(bill_.cash, missing);
        const QString to = accountName(bill_.toCash, missing);
        if (bill_.rbid) {
            const std::optional<RecycleBillBean> deposit = CashManager::instance().fixedDepositOf(*bill_.rbid);
            if (deposit && deposit->type == 1) {
                const QString name = hasText(deposit->name) ? *deposit->name : translate(QStringLiteral("定期"));
                // A deposit stands in for the side without an account. With `cid` set the money
                // left that account, so the deposit is the target; otherwise the deposit is the
                // source.
                return bill_.cid ? from + kArrow + name : name + kArrow + to;
            }
        }
        return from + kArrow + to;
    }
    if (bill_.income == BillKind::loan && bill_.loan
        && (bill_.tid == SystemTid::borrowed || bill_.tid == SystemTid::lent)) {
        // The arrow follows the money: from the contact into the account when borrowing, the other
        // way when lending. Repayments and collections do not get here and show their type name.
        const QString contact = loanContactName();
        const QString account = accountName(bill_.cash, missing);
        return bill_.tid == SystemTid::borrowed ? contact + kArrow + account : account + kArrow + contact;
    }
    return typeName();
}

BillRichTitle BaseBillCard::wRichTitle() const
{
    BillRichTitle title;
    title.chips = chipsOf(bill_);
    const QString remark = bill_.remark.value_or(QString()).trimmed();
    // A remark of blanks alone is empty after trimming, so the title still has text.
    title.text = remark.isEmpty() ? typeName() : remark;
    return title;
}

QString BaseBillCard::timeAndWeek(const std::optional<QDateTime> &time, bool withDate, bool week,
                                  const QString &dateText) const
{
    const BillCardSettings settings = billCardSettings();
    const bool hasTime = time && time->isValid();
    QString piece;
    // Empty when the user's setting hides times or the bill has no valid time; the date then
    // stands without a trailing space.
    const QString clock = settings.billTime && hasTime
        ? formatDateTimeSkeleton(*time, QStringLiteral("Hm"), settings.languageCode)
        : QString();
    if (withDate)
        piece = clock.isEmpty() ? dateText : dateText + QLatin1Char(' ') + clock;
    else
        piece = clock;
    if (week && hasTime)
        piece += QLatin1Char(' ') + formatDateSkeleton(time->date(), QStringLiteral("E"), settings.languageCode);
    // With neither date nor clock, the weekday would start with its separating space; trimming
    // removes it.
    return piece.trimmed();
}

// The caller supplies the date piece, and the rest comes from the bill as the options ask. Text
// and marks are separate: the pieces are joined into one string, the marks are listed beside it.
BillSubTitle BaseBillCard::subTitleWith(const QString &datePiece, const BillSubTitleOptions &options) const
{
    QStringList pieces {datePiece};
    if (options.book)
        pieces.append(BookManager::instance().bookOf(bill_.bid.value_or(0)).name);
    if (options.cash && bill_.cash)
        pieces.append(bill_.cash->name);
    if (options.member && memberCount(bill_) >= 1) {
        const QList<BillMember> &members = bill_.members->members;
        QString text = members.first().info(memberOf).name;
        // The number counts the whole split, the named first member included: three members give
        // the first name followed by 等3人.
        if (members.size() >= 2)
            text += QLatin1Char(' ') + translateArgs(QStringLiteral("等%s人"), {QString::number(members.size())});
        pieces.append(text);
    }
    // Unlike in `hasSubTitle`, an unset flag does not count: the comparison holds only for a
    // stored true.
    if (base_.showReimurse && bill_.canReimbursement == true && !bill_.hasBaoxiao())
        pieces.append(translate(QStringLiteral("待报销")));
    // Has to run before the join, or an empty date or a nameless book would leave a stray
    // separator.
    pieces.removeIf([](const QString &piece) { return piece.trimmed().isEmpty(); });

    BillSubTitle result;
    result.text = pieces.join(QStringLiteral(" · "));
    const bool splitted = bill_.splitted.value_or(false);
    // A split bill goes on without any text because its mark may still be shown. For other bills,
    // no text means no marks either.
    if (result.text.isEmpty() && !splitted)
        return result;
    result.present = true;
    // Only shared bills get a cloud: when unsynced wherever they are shown, otherwise only next to
    // the book's name.
    if (bill_.isShare() && (bill_.unsync == 1 || options.book)) {
        BillSubTitleMark cloud {bill_.unsync == 1 ? BillSubTitleMark::Kind::cloudOff : BillSubTitleMark::Kind::cloud,
                                std::nullopt};
        if (type().del == 3)
            cloud.color = QColor(Qt::red);
        result.marks.append(cloud);
    }
    if (options.split && splitted)
        result.marks.append({BillSubTitleMark::Kind::split, QColor::fromRgba(0xFF008080)});
    // The colour is derived from the relation id, so bills of one relation are marked alike.
    if (hasText(bill_.relationId))
        result.marks.append(
            {BillSubTitleMark::Kind::relation, ColorPalette::staticColorWithId(qint64(qHash(*bill_.relationId)))});
    return result;
}

BillSubTitle BaseBillCard::wSubTitle(const BillSubTitleOptions &options) const
{
    return subTitleWith(timeAndWeek(bill_.billTime, options.date, options.week, date()), options);
}

bool BaseBillCard::showsDetailsButton() const
{
    return bill_.income == BillKind::auxiliary && (bill_.tid == SystemTid::bookSettlement || bill_.insId);
}

// The part of the bill that falls to the filtered members. Empty without a member filter or a
// split, and `wAmount` then shows the whole bill.
std::optional<BillAmountView> BaseBillCard::memberShareAmount() const
{
    if (!base_.filter || base_.filter->memberIds.isEmpty() || memberCount(bill_) < 1)
        return std::nullopt;
    const QList<qint64> &memberIds = base_.filter->memberIds;
    const QList<BillBean> combines = combinesOf(bill_);

    // Mixed means the bills' own amounts cannot simply be added: someone shares the bill or a
    // refund, or several currencies meet. The sum then uses `amount` and the split portions, and
    // is printed in the base currency.
    bool mixed = memberCount(bill_) >= 2;
    for (const BillBean &refund : bill_.refundBills)
        mixed = mixed || memberCount(refund) >= 2;
    if (!mixed) {
        QSet<QString> codes {bill_.currencyCodeOrBaseCode()};
        for (const BillBean &refund : bill_.refundBills)
            codes.insert(refund.currencyCodeOrBaseCode());
        for (const BillBean &part : combines)
            codes.insert(part.currencyCodeOrBaseCode());
        mixed = codes.size() > 1;
    }

    double share = 0;
    if (memberCount(bill_) == 1) {
        // A sole member carries the whole bill, so no ids are compared; combined parts are added
        // on top.
        share = ownAmount(bill_);
        if (!isRefundType(bill_) && !combines.isEmpty()) {
            const auto partAmount
                = [mixed](const BillBean &part) { return mixed ? part.amount.value_or(0) : ownAmount(part); };
            share = partAmount(bill_);
            for (const BillBean &part : combines)
                share += partAmount(part);
        }
    } else {
        share = sharedAmount(*bill_.members, memberIds);
    }
    if (!isRefundType(bill_)) {
        for (const BillBean &refund : bill_.refundBills) {
            if (memberCount(refund) < 1)
                continue;
            // Only the filtered members' part of a refund counts. If a member has 60 of a bill of
            // 100 and 10 of its refund of 30, the share is 60 - 10 = 50.
            share -= mixed ? sharedAmount(*refund.members, memberIds) : ownAmount(refund);
        }
    }
    // A refund larger than the share gives 0, not a negative amount; `billAmount` turns the sign
    // instead.
    share = std::max(0.0, share);

    BillAmountView view;
    view.form = BillAmountView::Form::memberShare;
    view.value = share;
    const bool zero = NumExtension::isZero(share);
    if (zero)
        view.valueText = NumExtension::numCurrencyWithCode(0, bill_.currencyCodeOrBaseCode());
    else
        view.valueText
            = NumExtension::numCurrencyWithCode(share, mixed ? bill_.baseCode : bill_.currencyCodeOrBaseCode());
    if (zero || isRefundType(bill_))
        view.tone = BillTone::plain;
    else
        view.tone = bill_.income == BillKind::expense ? BillTone::expense : BillTone::income;
    return view;
}

// Keeps two totals: `value` after discounts and refunds, `gross` before them. With an own amount
// of 90 from a source of 100, a part of 20 with discount 5 and a refund of 30, value is 90 + 20 -
// 30 = 80 and gross 100 + 25 = 125.
BillAmountView BaseBillCard::billAmount() const
{
    double value = ownAmount(bill_);
    double gross = BillOperations::sourceAmount(bill_);
    if (!isRefundType(bill_)) {
        for (const BillBean &part : combinesOf(bill_)) {
            value += ownAmount(part);
            gross += part.income == BillKind::transfer ? ownAmount(part) : ownAmount(part) + part.discount.value_or(0);
        }
        for (const BillBean &refund : bill_.refundBills)
            value -= ownAmount(refund);
    }
    const BillSign sign = billSignOf(bill_, value);
    BillAmountView view;
    view.value = value;
    view.sign = sign.sign;
    view.tone = sign.tone;
    const QString code = bill_.currencyCodeOrBaseCode();
    // The direction is already in the sign, so a minus in the number would show it twice.
    view.valueText = NumExtension::numCurrencyWithCode(std::abs(value), code);
    // The tolerance keeps floating-point residue from showing a second amount equal to the first.
    if (std::abs(value - gross) > 0.000001)
        view.grossText = NumExtension::numCurrencyWithCode(gross, code);
    return view;
}

BillAmountView BillAmountView::unreadable()
{
    BillAmountView view;
    view.valueText = CountableAmount::placeholder();
    return view;
}

BillAmountView BaseBillCard::wAmount(bool) const
{
    // Must come first: the share and the total below both calculate with amounts that cannot be
    // counted here.
    if (!bill_.amountCountable)
        return BillAmountView::unreadable();
    if (showsDetailsButton()) {
        BillAmountView view;
        view.form = BillAmountView::Form::detailsButton;
        view.buttonText = bill_.insId ? QStringLiteral("分期详情1") : QStringLiteral("结算详情1");
        return view;
    }
    if (std::optional<BillAmountView> share = memberShareAmount())
        return *share;
    return billAmount();
}

std::optional<BaseBillCard::AmountExt> BaseBillCard::wAmountExt() const
{
    return std::nullopt;
}

BillCashText BaseBillCard::wCash() const
{
    // The card's own option wins; the stored setting decides only when the option is unset.
    const bool iconFlag = base_.showCashIcon.value_or(KVManager::instance().billCardShowCashIcon().get());
    BillCashText result;
    // The cases go from special to general and each returns, so a pending bill never shows its
    // loan or combined text.
    if (bill_.payState == 1) {
        if (NumExtension::isZero(bill_.realAmount())) {
            result.text = translate(QStringLiteral("全额退款"));
            return result;
        }
        const std::optional<CashBean> planned = CashManager::instance().cashOfOrNull(bill_.bnplPreCid);
        result.text = translate(QStringLiteral("待支付"));
        result.tone = BillTone::orange;
        if (iconFlag && planned)
            result.icon = planned;
        return result;
    }
    if (bill_.loan) {
        const QString contact = loanContactName();
        const QString account = bill_.cash ? CashDates::nameForBillCard(*bill_.cash) : QStringLiteral("/");
        // Received interest counts as incoming here too, besides the borrowed and collected types.
        const bool contactFirst = bill_.tid == SystemTid::borrowed || bill_.tid == SystemTid::interestReceived
            || bill_.tid == SystemTid::collected;
        result.text = contactFirst ? contact + kAccountArrow + account : account + kAccountArrow + contact;
        return result;
    }
    if (!combinesOf(bill_).isEmpty()) {
        result.text = translate(bill_.income == BillKind::expense ? QStringLiteral("[组合付款]")
                                                                  : QStringLiteral("[组合收款]"));
        return result;
    }
    result.text = bill_.cash ? CashDates::nameForBillCard(*bill_.cash) : QString();
    if (bill_.toCash) {
        result.text += kAccountArrow + CashDates::nameForBillCard(*bill_.toCash);
        return result;
    }
    // Reached only with a single account; a transfer has returned above and shows no icon.
    if (iconFlag && bill_.cash)
        result.icon = *bill_.cash;
    return result;
}

BillDayColumn BaseBillCard::dayColumnOf(const std::optional<QDateTime> &time) const
{
    const QString language = billCardSettings().languageCode;
    // Without a valid time the day stays empty and the current month fills the column.
    if (!time || !time->isValid())
        return {QString(), formatDateSkeleton(Clock::now().date(), QStringLiteral("MMM"), language)};
    return {QString::number(time->date().day()), formatDateSkeleton(time->date(), QStringLiteral("MMM"), language)};
}

BillDayColumn BaseBillCard::wDay() const
{
    // The creation time steps in only when the bill time is unset, not when it is set but invalid.
    return dayColumnOf(bill_.billTime ? bill_.billTime : bill_.createTime);
}

QString BaseBillCard::wCreator() const
{
    const std::optional<MemberBean> creator = memberOf(bill_.creator.value_or(0));
    const qint64 payerId = bill_.payerMid();
    const std::optional<MemberBean> payer = payerId ? memberOf(payerId) : std::nullopt;
    const QString paid = translate(bill_.income == BillKind::expense ? QStringLiteral("付款") : QStringLiteral("收款"));
    // One person in both roles is named once, with both verbs. Otherwise each known person gets a
    // piece of their own, and an unknown one is left out.
    if (creator && payer && creator->mid == payer->mid)
        return creator->name + QLatin1Char(' ') + translate(QStringLiteral("创建")) + QLatin1Char(',') + paid;
    QStringList pieces;
    if (creator)
        pieces.append(creator->name + QLatin1Char(' ') + translate(QStringLiteral("创建")));
    if (payer)
        pieces.append(payer->name + QLatin1Char(' ') + paid);
    return pieces.join(QStringLiteral("，"));
}

BillRemarkBlock BaseBillCard::wRemarkAndImage() const
{
    BillRemarkBlock block;
    block.tags = chipsOf(bill_);
    block.remark = bill_.remark.value_or(QString()).trimmed();
    block.photos = bill_.photoUrls();
    // The attachments of the bill's issued invoice follow its photos; only
    // web addresses, a local entry of a stored invoice is never opened.
    if (bill_.rid && DB::instance().isOpen() && InvoiceController::instance().hasLinkedInvoiceForBill(bill_.rid)) {
        // The check above also guards this dereference of `rid`.
        for (const QString &entry : InvoiceController::issuedInvoiceAttachmentUrlsForBillId(*bill_.rid)) {
            if (InvoiceHelper::isRemoteAttachmentUrl(entry))
                block.photos.append(entry.trimmed());
        }
    }
    return block;
}

// Goes by kind and statistics flag alone: unlike `billSignOf`, it looks at neither the type id nor
// the value, and everything else gets the body tone.
BillTone BaseBillCard::amountColor() const
{
    const bool counted = !bill_.noStatistics.value_or(false);
    if (bill_.income == BillKind::income && counted)
        return BillTone::income;
    if (bill_.income == BillKind::expense && counted)
        return BillTone::expense;
    return BillTone::body;
}
