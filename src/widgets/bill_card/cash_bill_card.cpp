/*
 * Turns a bill into the account page's row by overriding the text, amount and grouping hooks of
 * the plain bill row. Grouping, dates and the cycle header start from the bill's effective cash
 * time, and rows join a group while that time stays in the same cycle as the neighbour's.
 * leavesAccount() settles which side of a transfer the page is on, and the type name, sign,
 * currency and colour follow from it. The cycle methods supply the header above a group, with
 * totals taken from the options and not summed here.
 */
#include "widgets/bill_card/cash_bill_card.h"

#include "common/clock.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_controller.h"

namespace {

constexpr qint64 kInstallmentCreationTid = 495;

// Starts from the profile's settings and then overwrites fields, so the values set here win over
// the user's choices.
NormalBillCardOptions rowOptions(const CashBillCardOptions &cash)
{
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.group = GroupUnit::month;
    options.amountExtEnable = true;
    options.showDay = true;
    options.previousBill = cash.previousBill;
    options.nextBill = cash.nextBill;
    options.showTypeFullname = cash.showTypeFullname;
    options.iconSize = cash.iconSize;
    options.showWeek = cash.showWeek;
    options.decoration = cash.decoration;
    BillQueryFilter filter;
    // An account without an id leaves the filter's account list at its default.
    if (cash.cash.cid)
        filter.cids = {*cash.cash.cid};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    options.filter = filter;
    return options;
}

QString currencyOf(const CashBean &cash)
{
    // A missing code and an empty one both fall back to the base currency.
    return cash.currency && !cash.currency->isEmpty() ? *cash.currency
                                                      : BillAmountEnvironment::current().baseCodeOrDefault();
}

bool isEmptyInstallmentCreation(const BillBean &bill)
{
    // A missing amount counts as 0, so such a bill is treated as empty too.
    return bill.tid == kInstallmentCreationTid && NumExtension::isNegligible(bill.amount.value_or(0));
}

} // namespace

bool sameStatementCycle(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b, int startDay)
{
    if (startDay == 1)
        return sameBillMonth(a, b);
    // A missing or invalid time matches nothing, not even another missing one, so outside calendar
    // months such rows each form a group of their own.
    if (!a || !b || !a->isValid() || !b->isValid())
        return false;
    // Two times share a cycle when their cycles begin at the same moment, which also keeps equal
    // months of different years apart.
    return monthStartOfDate(*a, startDay) == monthStartOfDate(*b, startDay);
}

// The base is built first, so rowOptions() copies what it needs before the options are moved into
// cash_.
CashBillCard::CashBillCard(BillBean bill, CashBillCardOptions options)
    : NormalBillCard(std::move(bill), rowOptions(options))
    , cash_(std::move(options))
{
}

std::optional<QDateTime> CashBillCard::groupTime(const BillBean &bill) const
{
    return bill.effectiveCashTime();
}

bool CashBillCard::isMonthStart() const
{
    // The first row has no predecessor and therefore opens a cycle.
    return !options_.previousBill
        || !sameStatementCycle(groupTime(*options_.previousBill), groupTime(bill_), cash_.startDay);
}

bool CashBillCard::isMonthEnd() const
{
    return !options_.nextBill || !sameStatementCycle(groupTime(*options_.nextBill), groupTime(bill_), cash_.startDay);
}

bool CashBillCard::leavesAccount() const
{
    // The first test keeps a bill without an account from matching a page account without an id.
    // The result is also true for non-transfer bills booked on this account, so callers that mean
    // a transfer check the kind as well.
    return bill_.cid && bill_.cid == cash_.cash.cid;
}

QString CashBillCard::typeName() const
{
    if (bill_.income == BillKind::transfer)
        return translate(leavesAccount() ? QStringLiteral("转出") : QStringLiteral("转入"));
    return NormalBillCard::typeName();
}

QString CashBillCard::date() const
{
    return dateText(bill_.effectiveCashTime(), true);
}

QString CashBillCard::dayHeaderText() const
{
    const std::optional<QDateTime> time = bill_.effectiveCashTime();
    // Without a money time the header text is empty.
    if (!time)
        return {};
    return formatDate(*time, false, currentDateTextContext()) + QLatin1Char(' ')
        + formatDateSkeleton(time->date(), QStringLiteral("E"), billCardSettings().languageCode);
}

BillSubTitle CashBillCard::wSubTitle(const BillSubTitleOptions &options) const
{
    // Works on a copy and overrides the caller's choices: date and split are forced on, the
    // account name off, and the weekday follows the page's option.
    BillSubTitleOptions own = options;
    own.date = true;
    own.cash = false;
    own.week = cash_.showWeek;
    own.split = true;
    return subTitleWith(timeAndWeek(bill_.effectiveCashTime(), true, own.week, date()), own);
}

// Picks sign and tone by bill kind, lets a pending payment override them, then chooses the amount
// and its currency. The layout argument has no influence.
BillAmountView CashBillCard::wAmount(bool) const
{
    if (!bill_.amountCountable)
        return BillAmountView::unreadable();
    BillAmountView view;
    // Such a bill shows no amount at all rather than a zero.
    if (isEmptyInstallmentCreation(bill_)) {
        view.form = BillAmountView::Form::none;
        return view;
    }
    switch (bill_.income) {
    case BillKind::income:
        view.sign = QStringLiteral("+");
        view.tone = BillTone::income;
        break;
    case BillKind::expense:
        view.sign = QStringLiteral("-");
        view.tone = BillTone::expense;
        break;
    case BillKind::transfer:
        view.sign = leavesAccount() ? QStringLiteral("-") : QStringLiteral("+");
        view.tone = BillTone::body;
        break;
    case BillKind::loan:
        // Lending and repaying take money out; the other loan types bring it in.
        view.sign = bill_.tid == SystemTid::lent || bill_.tid == SystemTid::repaid ? QStringLiteral("-")
                                                                                   : QStringLiteral("+");
        view.tone = BillTone::body;
        break;
    default:
        view.sign = QStringLiteral("+");
        view.tone = BillTone::body;
        break;
    }
    // Has to come after the switch, whose tone it replaces; the sign stays.
    const bool pending = bill_.payState == 1;
    if (pending)
        view.tone = BillTone::secondary;
    // A pending bill with nothing left after refunds shows an unsigned 0, matching the full-refund
    // label from wAmountExt().
    if (pending && NumExtension::isNegligible(bill_.realAmount())) {
        view.sign.clear();
        view.value = 0;
        view.valueText = NumExtension::numCurrencyWithCode(0, bill_.payCodeOrBaseCode());
        return view;
    }
    // Everything except an incoming transfer is shown as paid, in the payment currency.
    if (bill_.income != BillKind::transfer || leavesAccount()) {
        view.value = bill_.payAmountOrAmount();
        view.valueText = NumExtension::numCurrencyWithCode(view.value, bill_.payCodeOrBaseCode());
        if (bill_.discount.value_or(0) > 0) {
            // The discount is converted by the exchange rate before it is added back: a value of
            // 65 with a discount of 5 at rate 7 gives a gross of 100. A missing rate counts as 1.
            const double gross = view.value + *bill_.discount * bill_.exchangerate.value_or(1);
            view.grossText = NumExtension::numCurrencyWithCode(gross, bill_.payCodeOrBaseCode());
        }
        return view;
    }
    // An incoming transfer shows the bill's own amount in the bill's currency instead of what the
    // source account paid.
    view.value = ownAmount(bill_);
    view.valueText = NumExtension::numCurrencyWithCode(view.value, bill_.currencyCodeOrBaseCode());
    return view;
}

std::optional<BaseBillCard::AmountExt> CashBillCard::wAmountExt() const
{
    // The payment state takes the place of the running balance while the bill is pending.
    if (bill_.payState == 1) {
        const bool refunded = NumExtension::isNegligible(bill_.realAmount());
        return AmountExt {translate(refunded ? QStringLiteral("全额退款") : QStringLiteral("待支付")), BillTone::orange,
                          10};
    }
    if (isEmptyInstallmentCreation(bill_))
        return std::nullopt;
    // The balance is labelled in the currency of the account it belongs to: the target for an
    // incoming transfer, otherwise the bill's own account, also when no target is loaded. With
    // neither present the formatter gets no code.
    const std::shared_ptr<const CashBean> &concerned = leavesAccount() || !bill_.toCash ? bill_.cash : bill_.toCash;
    const std::optional<QString> code = concerned ? std::optional<QString>(currencyOf(*concerned)) : std::nullopt;
    return AmountExt {NumExtension::numCurrencyWithCode(bill_.balance, code), BillTone::secondary, 12};
}

BillDayColumn CashBillCard::wDay() const
{
    std::optional<QDateTime> time = bill_.effectiveCashTime();
    // Falls back to the creation time, so the day column stays empty just when both times are
    // missing.
    if (!time)
        time = bill_.createTime;
    if (!time)
        return {};
    return dayColumnOf(time);
}

BillTone CashBillCard::amountColor() const
{
    // Colours transfers by direction, while wAmount() gives them the neutral body tone.
    if (bill_.income == BillKind::transfer)
        return leavesAccount() ? BillTone::expense : BillTone::income;
    return NormalBillCard::amountColor();
}

CornerRadii CashBillCard::corners() const
{
    // The cycle header above carries the group's top corners.
    return isMonthEnd() ? CornerRadii {0, 0, 8, 8} : CornerRadii {};
}

bool CashBillCard::totalIsZero(double value) const
{
    return NumExtension::isNegligible(value);
}

DateRange CashBillCard::cycle() const
{
    // The epoch fallback means the title and span still get a range to format when the bill has no
    // money time.
    const QDateTime time = bill_.effectiveCashTime().value_or(QDateTime::fromMSecsSinceEpoch(0));
    return monthRangeOfDate(time, cash_.startDay);
}

QString CashBillCard::cycleTitle() const
{
    // Named after the cycle's end: one running from 10 January to 9 February is titled February.
    return formatDateSkeleton(cycle().end.date(), QStringLiteral("yMMM"), billCardSettings().languageCode);
}

QString CashBillCard::cycleSpan() const
{
    const DateRange range = cycle();
    const QString language = billCardSettings().languageCode;
    return formatDateSkeleton(range.start.date(), QStringLiteral("MMMd"), language) + QStringLiteral(" ~ ")
        + formatDateSkeleton(range.end.date(), QStringLiteral("MMMd"), language);
}

// Payout 30 and income 100 give three pieces, -30, +100 and a balance of 70. With one side
// negligible the balance is left out, as it would repeat the other figure, and with both
// negligible the list is empty.
QList<BillTotalsPiece> CashBillCard::cycleTotals() const
{
    const QString code = currencyOf(cash_.cash);
    QList<BillTotalsPiece> pieces;
    const bool hasPayout = !NumExtension::isNegligible(cash_.total.payout);
    const bool hasIncome = !NumExtension::isNegligible(cash_.total.income);
    if (hasPayout)
        pieces.append(
            {QStringLiteral("-"), NumExtension::numCurrencyWithCode(cash_.total.payout, code), BillTone::expense});
    if (hasIncome)
        pieces.append(
            {QStringLiteral("+"), NumExtension::numCurrencyWithCode(cash_.total.income, code), BillTone::income});
    if (hasPayout && hasIncome)
        pieces.append({QStringLiteral("结余"),
                       NumExtension::numCurrencyWithCode(cash_.total.income - cash_.total.payout, code),
                       BillTone::secondary});
    return pieces;
}

bool CashBillCard::showsUnbilledRibbon() const
{
    // The ribbon disappears once the cycle's end has passed, so the answer depends on the current
    // time and can change without any change to the bill.
    return cash_.isStatementCycle && cash_.cash.isCredit && cycle().end > Clock::now();
}
