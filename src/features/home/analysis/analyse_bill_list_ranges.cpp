/*
 * Turns a unit and a half-open range into the page's date text, its neighbouring range, its
 * average divisor and its trend grouping, and derives from the filter which bills a source leaves
 * out and which kind it starts on. The functions work from their arguments and keep no state; the
 * current time is passed in. The text, the stepping and the divisor share lastDay, so an exclusive
 * end becomes a day in one place here.
 */
#include "features/home/analysis/analyse_bill_list_page.h"

#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"

// The drill-down page's periods and the rules its filters follow: how a
// period is named, stepped and averaged, and which bills a source leaves out.

namespace {

// Integer division drops the month to its quarter's first: August gives (8 - 1) / 3 * 3 + 1 = 7,
// December gives 10.
QDate quarterStart(const QDate &date)
{
    return QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
}

QDateTime midnight(const QDate &date)
{
    return AnalyseBase::midnightOf(date.year(), date.month(), date.day());
}

std::optional<qint64> millis(const std::optional<QDateTime> &time)
{
    return time ? std::optional(time->toMSecsSinceEpoch()) : std::nullopt;
}

} // namespace

QString AnalyseBillListPage::getDateDescription(AnalyseDateUnit unit, const BillDateRange &range,
                                                const QString &languageCode, const QDate &today)
{
    const auto format = [&languageCode](const QDate &date, const char *skeleton) {
        return formatDateSkeleton(date, QString::fromLatin1(skeleton), languageCode);
    };
    const std::optional<QDate> last = lastDay(range);
    switch (unit) {
    case AnalyseDateUnit::Year:
        return range.start ? format(range.start->date(), "y") : QString();
    case AnalyseDateUnit::Quarter:
        return range.start ? format(range.start->date(), "yQQQ") : QString();
    case AnalyseDateUnit::Month:
        return range.start ? format(range.start->date(), "yMMM") : QString();
    case AnalyseDateUnit::Week: {
        if (!range.start || !last)
            return {};
        const QDate first = range.start->date();
        // 29 December 2025 to 4 January 2026 shows the year on both sides, a week inside today's
        // year on neither, and a week inside another year on the start alone.
        if (first.year() != last->year())
            return format(first, "yMMMd") + QStringLiteral(" ~ ") + format(*last, "yMMMd");
        if (first.year() == today.year())
            return format(first, "MMMd") + QStringLiteral(" ~ ") + format(*last, "MMMd");
        return format(first, "yMMMd") + QStringLiteral(" ~ ") + format(*last, "MMMd");
    }
    case AnalyseDateUnit::All:
        break;
    }
    if (!range.start && !range.end)
        return translate(QStringLiteral("全部时间"));
    const QString start = range.start ? format(range.start->date(), "yMMMd") : QStringLiteral("∞");
    const QString end = last ? format(*last, "yMMMd") : QStringLiteral("∞");
    if (range.start && last && range.start->date() == *last)
        return start;
    return start + QStringLiteral(" ~ ") + end;
}

std::optional<QDate> AnalyseBillListPage::lastDay(const BillDateRange &range)
{
    if (!range.end)
        return std::nullopt;
    // One millisecond before the exclusive end falls on the last day inside: 1 April 00:00 becomes
    // 31 March. An end later in a day gives that same day.
    return range.end->addMSecs(-1).date();
}

std::optional<BillDateRange> AnalyseBillListPage::nextDateRange(AnalyseDateUnit unit, const BillDateRange &range,
                                                                bool next, const QDateTime &now)
{
    // A range open at either end cannot be moved. All gets it back unchanged, which is not a
    // refusal; the other units refuse.
    if (!range.start || !range.end)
        return unit == AnalyseDateUnit::All ? std::optional(range) : std::nullopt;
    const int sign = next ? 1 : -1;
    const QDate start = range.start->date();
    switch (unit) {
    case AnalyseDateUnit::Week:
        return BillDateRange {range.start->addDays(7 * sign), range.end->addDays(7 * sign)};
    case AnalyseDateUnit::Month: {
        // A month that begins on day d runs to the first instant of day d of
        // the month after; a day the month lacks rolls over.
        const QDateTime first = AnalyseBase::midnightOf(start.year(), start.month() + sign, start.day());
        const QDate firstDay = first.date();
        // Counted from the day the start landed on, so after a rollover the end follows the new
        // start and not the old day.
        return BillDateRange {first, AnalyseBase::midnightOf(firstDay.year(), firstDay.month() + 1, firstDay.day())};
    }
    case AnalyseDateUnit::Quarter: {
        const QDate first = quarterStart(start).addMonths(3 * sign);
        // Only forward steps are held back: in May a range of April to June would move to 1 July,
        // past 1 April, and is refused, while stepping back has no limit.
        if (next && first > quarterStart(now.date()))
            return std::nullopt;
        return BillDateRange {midnight(first), midnight(first.addMonths(3))};
    }
    case AnalyseDateUnit::Year: {
        const int year = start.year() + sign;
        return BillDateRange {AnalyseBase::midnightOf(year, 1, 1), AnalyseBase::midnightOf(year + 1, 1, 1)};
    }
    case AnalyseDateUnit::All:
        break;
    }
    const std::optional<QDate> last = lastDay(range);
    // Under All only a single day steps, by one day each way; a longer range comes back as it was.
    if (!last || start != *last)
        return range;
    return BillDateRange {range.start->addDays(sign), range.end->addDays(sign)};
}

// A running period counts only the part begun so far, in months for Year and Quarter and in days
// for Month and Week; any other period counts in full. All has no divisor and gives 0, so the
// result must be tested before dividing.
int AnalyseBillListPage::avgDaysOf(AnalyseDateUnit unit, const BillDateRange &range, const QDateTime &now)
{
    const std::optional<QDate> last = lastDay(range);
    if (!range.start || !last)
        return 0;
    const QDate start = range.start->date();
    const QDate today = now.date();
    const bool running = *range.start <= now && now < *range.end;
    switch (unit) {
    case AnalyseDateUnit::Year:
        return start.year() != today.year() ? 12 : today.month();
    case AnalyseDateUnit::Quarter: {
        const QDate quarter = quarterStart(start);
        if (quarter != quarterStart(today))
            return 3;
        // Both months are counted: in May of the quarter starting in April this gives 5 - 4 + 1 =
        // 2.
        return today.month() - quarter.month() + 1;
    }
    case AnalyseDateUnit::Month: {
        // Calendar days since the range's first day, at most the period's.
        const int period = int(start.daysTo(*last)) + 1;
        if (!running)
            return period;
        return std::min(period, int(start.daysTo(today)) + 1);
    }
    case AnalyseDateUnit::Week:
        return running ? int(start.daysTo(today)) + 1 : 7;
    case AnalyseDateUnit::All:
        break;
    }
    return 0;
}

// Member pages keep these bills whatever the filter holds; elsewhere naming type 506 or 507 brings
// them in, and an empty type list leaves them out.
bool AnalyseBillListPage::excludeRefund(SourceType source, const BillQueryFilter &filter)
{
    if (source == SourceType::Member)
        return false;
    return !filter.tids.contains(506) && !filter.tids.contains(507);
}

bool AnalyseBillListPage::excludeShouxufei(SourceType source, const BillQueryFilter &filter)
{
    if (source == SourceType::Tag)
        return false;
    return !filter.tids.contains(505);
}

// For a bill type the type's own kind wins and filter.income is not looked at; a type without one
// starts on 0. Elsewhere the filter's kind comes first, and without it All starts on every kind
// and the other sources on expense.
int AnalyseBillListPage::initialIncome(SourceType source, qint64 id, const BillQueryFilter &filter)
{
    if (source == SourceType::BillType)
        return int(BillTypeManager::instance().typeOfTid(id).income.value_or(0));
    if (filter.income)
        return int(*filter.income);
    return source == SourceType::All ? 0 : 2;
}

// A filter field takes part in the reload decision only by being listed here. Id lists compare in
// order, so the same ids in another order count as a change.
bool AnalyseBillListPage::filtersEqualForAnalyseReload(const BillQueryFilter &a, const BillQueryFilter &b)
{
    return millis(a.range.start) == millis(b.range.start) && millis(a.range.end) == millis(b.range.end)
        && a.excludeBudget == b.excludeBudget && a.includeSubType == b.includeSubType && a.income == b.income
        && a.chartIncomeList == b.chartIncomeList && a.bids == b.bids && a.cids == b.cids && a.tids == b.tids
        && a.memberIds == b.memberIds && a.payerMids == b.payerMids && a.contactIds == b.contactIds
        && a.tagIds == b.tagIds && a.merchantIds == b.merchantIds && a.incomes == b.incomes;
}

GroupUnit AnalyseBillListPage::trendGroup(AnalyseDateUnit unit)
{
    // The trend keys quarters by day, so they are grouped by day as well.
    switch (unit) {
    case AnalyseDateUnit::All:
        return GroupUnit::year;
    case AnalyseDateUnit::Year:
        return GroupUnit::month;
    case AnalyseDateUnit::Quarter:
    case AnalyseDateUnit::Month:
    case AnalyseDateUnit::Week:
        break;
    }
    return GroupUnit::day;
}
