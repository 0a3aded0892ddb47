/*
 * Works out how one bill row sits in its list: its rounded corners, headers, divider, sub-title
 * parts and header totals. The row compares its own bill with the previous and next bills held in
 * options_, and the day and month boundary tests both go through the virtual groupTime, so a
 * subclass that groups by another time moves them together. The results are computed on each call
 * from options_ and bill_, so nothing has to be refreshed after an option changes.
 */
#include "widgets/bill_card/normal_bill_card.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"

namespace {

BaseBillCardOptions baseOf(const NormalBillCardOptions &options)
{
    return {options.level,        options.filter,   options.showTypeFullname,
            options.showCashIcon, options.numStyle, options.showReimurse};
}

// A group of one row is both start and end and gets four round corners; a row in the middle gets
// none, so stacked rows read as one card.
CornerRadii groupCorners(bool starts, bool ends)
{
    constexpr double radius = 8;
    if (starts && ends)
        return CornerRadii::all(radius);
    if (starts)
        return {radius, radius, 0, 0};
    if (ends)
        return {0, 0, radius, radius};
    return {};
}

// Loan bills count only with the borrowed or lent type. Style 0 and the timeline leave the account
// text off such rows.
bool isTransferLike(const BillBean &bill)
{
    return bill.income == BillKind::transfer
        || (bill.income == BillKind::loan && (bill.tid == SystemTid::borrowed || bill.tid == SystemTid::lent));
}

} // namespace

bool sameBillDay(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // A missing or invalid time matches nothing, not even another missing one, so neighbouring
    // bills without a time each form their own group.
    return a && b && a->isValid() && b->isValid() && a->date() == b->date();
}

bool sameBillMonth(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // The year is compared too, which keeps January of two different years apart.
    return a && b && a->isValid() && b->isValid() && a->date().year() == b->date().year()
        && a->date().month() == b->date().month();
}

NormalBillCardOptions NormalBillCardOptions::fromProfile()
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    NormalBillCardOptions options;
    options.style = setting.billStyle;
    options.showTypeFullname = setting.showFullTypename;
    options.showWeek = setting.billWeek;
    options.iconSize = setting.iconSize;
    return options;
}

// The base is initialised before options_, so baseOf still reads the full options before they are
// moved away.
NormalBillCard::NormalBillCard(BillBean bill, NormalBillCardOptions options)
    : BaseBillCard(std::move(bill), baseOf(options))
    , options_(std::move(options))
{
}

bool NormalBillCard::hasSubTitle() const
{
    return BaseBillCard::hasSubTitle() || options_.bookEnable;
}

std::optional<QDateTime> NormalBillCard::groupTime(const BillBean &bill) const
{
    return bill.billTime;
}

bool NormalBillCard::isDayStart() const
{
    return !options_.previousBill || !sameBillDay(groupTime(*options_.previousBill), groupTime(bill_));
}

bool NormalBillCard::isDayEnd() const
{
    return !options_.nextBill || !sameBillDay(groupTime(*options_.nextBill), groupTime(bill_));
}

bool NormalBillCard::isMonthStart() const
{
    return !options_.previousBill || !sameBillMonth(groupTime(*options_.previousBill), groupTime(bill_));
}

bool NormalBillCard::isMonthEnd() const
{
    return !options_.nextBill || !sameBillMonth(groupTime(*options_.nextBill), groupTime(bill_));
}

CornerRadii NormalBillCard::corners() const
{
    if (groupsByMonth())
        return groupCorners(isMonthStart(), isMonthEnd());
    // Only day grouping depends on a decoration; month groups are rounded with or without one.
    if (!options_.decoration)
        return {};
    return groupCorners(isDayStart(), isDayEnd());
}

bool NormalBillCard::isLastRow() const
{
    if (groupsByMonth())
        return isMonthEnd();
    // Without a decoration no row counts as last here, so dividers also run between days.
    return options_.decoration && isDayEnd();
}

bool NormalBillCard::showsDayHeader() const
{
    // Style 4 keeps its day headers under month grouping as well. A bill without a time gets none,
    // as dayHeaderText would be empty.
    return (groupsByDay() || options_.style == 4) && options_.groupEnable && isDayStart() && bill_.billTime;
}

bool NormalBillCard::showsMonthHeader() const
{
    return groupsByMonth() && options_.groupEnable && isMonthStart();
}

bool NormalBillCard::showsDayColumn() const
{
    return options_.style >= 0 && options_.style <= 3 && groupsByMonth() && options_.showDay;
}

bool NormalBillCard::showsDivider() const
{
    return options_.dividerEnable && options_.style != 4 && !isLastRow();
}

bool NormalBillCard::weekFlag() const
{
    return options_.showWeek && options_.groupEnable && !groupsByDay();
}

bool NormalBillCard::iconOnTop() const
{
    return hasExtConent() || hasSubTitle();
}

bool NormalBillCard::showsCashInStyle0() const
{
    // With amountExtEnable style 0 carries the account in its sub-title instead, so the two places
    // never show it together.
    return !options_.amountExtEnable && options_.cashEnable && !isTransferLike(bill_);
}

bool NormalBillCard::timelineCashAllowed() const
{
    return !isTransferLike(bill_);
}

BillSubTitle NormalBillCard::subTitleOfStyle() const
{
    BillSubTitleOptions sub;
    sub.book = options_.bookEnable;
    sub.week = weekFlag();
    sub.split = options_.showSplitFlag;
    switch (options_.style) {
    case 0:
        sub.cash = options_.amountExtEnable;
        sub.date = options_.dateEnable;
        break;
    case 1:
    case 2:
        sub.cash = options_.cashEnable;
        break;
    case 3:
        sub.cash = options_.amountExtEnable && options_.cashEnable;
        break;
    case 4:
        // The date is left out only where day grouping with headers already names it.
        sub.date = !(groupsByDay() && options_.groupEnable);
        sub.member = false;
        sub.cash = options_.amountExtEnable && options_.cashEnable && timelineCashAllowed();
        break;
    default:
        break;
    }
    return wSubTitle(sub);
}

QString NormalBillCard::dayHeaderText() const
{
    if (!bill_.billTime)
        return {};
    const DateTextContext context = currentDateTextContext();
    return formatDate(*bill_.billTime, false, context) + QLatin1Char(' ')
        + formatDateSkeleton(bill_.billTime->date(), QStringLiteral("E"), billCardSettings().languageCode);
}

std::optional<QDateTime> NormalBillCard::monthTime() const
{
    if (bill_.billTime)
        return bill_.billTime;
    if (bill_.createTime)
        return bill_.createTime;
    // The last fallback means there is always a value, which monthHeaderText relies on when it
    // dereferences the result.
    return Clock::now();
}

QString NormalBillCard::monthHeaderText() const
{
    return formatDateSkeleton(monthTime()->date(), QStringLiteral("yMMM"), billCardSettings().languageCode);
}

BillTotalsPeriod NormalBillCard::totalsPeriod(const QDateTime &date, GroupUnit unit) const
{
    // Half-open: from the period's first instant up to the next period's,
    // so a bill in the last millisecond of a day still counts in that day.
    BillTotalsPeriod period;
    period.unit = unit;
    // Every unit other than month is treated as a single day: 15 March runs from the start of the
    // 15th to the start of the 16th.
    if (unit != GroupUnit::month) {
        period.begin = roundDate(date.date());
        period.end = roundDate(date.date().addDays(1));
        return period;
    }
    const QDate first(date.date().year(), date.date().month(), 1);
    period.begin = roundDate(first);
    period.end = roundDate(first.addMonths(1));
    if (options_.filter) {
        // The filter's range is half-open as well: its ends narrow the
        // months they fall in.
        const BillDateRange &range = options_.filter->range;
        // The strict comparisons ignore a bound outside the period. A filter starting on 10 March
        // narrows March to begin on the 10th and leaves April whole.
        if (range.start && *range.start > period.begin && *range.start < period.end)
            period.begin = *range.start;
        if (range.end && *range.end > period.begin && *range.end < period.end)
            period.end = *range.end;
    }
    return period;
}

bool NormalBillCard::totalIsZero(double value) const
{
    return NumExtension::isZero(value);
}

QList<BillTotalsPiece> NormalBillCard::totalsDisplay(const std::optional<SQLIncomeBean> &row, bool showBalance) const
{
    if (!row)
        return {};
    const BillTone amountTone = kind() == BillRowKind::cash ? BillTone::body : BillTone::secondary;
    const bool hasIncome = !totalIsZero(row->income);
    const bool hasPayout = !totalIsZero(row->payout);
    // The balance replaces both pieces only when both sides are non-zero; with income alone the
    // ordinary income piece is shown.
    if (showBalance && hasIncome && hasPayout)
        return {{QStringLiteral("结余"), NumExtension::numCurrencyWithCode(row->income - row->payout), amountTone}};
    const std::optional<qint64> kindFilter = options_.filter ? options_.filter->income : std::nullopt;
    QList<BillTotalsPiece> pieces;
    // Negative sums are dropped, and a filter on one kind hides the other side. Without a filter
    // kindFilter is empty and hides neither.
    if (hasIncome && row->income > 0 && kindFilter != BillKind::expense)
        pieces.append({QStringLiteral("收"), NumExtension::numCurrencyWithCode(row->income), amountTone});
    if (hasPayout && row->payout > 0 && kindFilter != BillKind::income)
        pieces.append({QStringLiteral("支"), NumExtension::numCurrencyWithCode(row->payout), amountTone});
    return pieces;
}
