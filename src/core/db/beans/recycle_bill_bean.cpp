/*
 * Computes when a recurring bill is due next, and reads and writes the fixed-deposit settings kept
 * as JSON text in extra. nextDate first rules out inactive and ended bills, then picks a day by
 * the rule's unit, checks it against the end date and lastly hands it to applyStartTime. The
 * deposit methods meet in fixedDeposit, whose parsed term depositEndDate uses when no end date is
 * stored.
 */
#include "core/db/beans/recycle_bill_bean.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/recycle_bill_ops.h"

#include <QHash>

#include <algorithm>

namespace {

// The month may exceed 12, which the quarter rule relies on: month 14 of 2023 is February 2024.
QDateTime midnight(int year, int month, int day)
{
    // Rolls over instead of clamping: 30 February is 1 or 2 March.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    return roundDate(first.addDays(day - 1));
}

// Day v of the month, its last day for 32 or for a day the month lacks.
QDateTime dayOrLastInMonth(int year, int month, int v)
{
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    const int last = first.daysInMonth();
    return roundDate(QDate(first.year(), first.month(), v == 32 || v > last ? last : v));
}

// The earliest day among the values that is not before the bound, whatever their order; nothing if
// the list is empty or all its days are too early.
std::optional<QDateTime> smallestFrom(const QList<int> &values, int year, int month,
                                      const std::optional<QDateTime> &notBefore)
{
    std::optional<QDateTime> best;
    for (const int v : values) {
        const QDateTime candidate = dayOrLastInMonth(year, month, v);
        if (notBefore && candidate < *notBefore)
            continue;
        if (!best || candidate < *best)
            best = candidate;
    }
    return best;
}

} // namespace

std::optional<QDateTime> RecycleBillBean::nextDate() const
{
    const QDateTime today = roundDate(Clock::now());
    const QDateTime start = startDate ? roundDate(*startDate) : today;
    if (state != 0)
        return std::nullopt;
    if (endDate && *endDate < today)
        return std::nullopt;

    // The start itself is due while it lies ahead, or on the start day as long as nothing has run
    // yet.
    const bool firstRunIsStart = today < start || (today.date() == start.date() && !lastExcuteDate);
    // Where weekly and monthly rules continue from: the day after the last
    // run, unless the start was moved past it.
    QDateTime from = start;
    if (lastExcuteDate && *lastExcuteDate >= from)
        from = DateTimeUtils::addDays(*lastExcuteDate, 1);

    std::optional<QDateTime> q;
    switch (date.unit) {
    case RecycleUnit::day: {
        if (firstRunIsStart) {
            q = start;
            break;
        }
        const int n = date.values.isEmpty() ? 0 : date.values.first();
        if (n <= 0)
            break;
        const QDateTime base = roundDate(lastExcuteDate.value_or(start));
        const qint64 k = base.date().daysTo(today.date());
        // The second modulo keeps r within 0 to n - 1 even when the last run lies after today.
        // With n = 3 and a last run 7 days ago, r = 1 and the result is today + 2, which is 9 days
        // after that run.
        const int r = int(((k % n) + n) % n);
        q = DateTimeUtils::addDays(today, n - r);
        break;
    }
    case RecycleUnit::week:
        // Seven days from the starting point cover each weekday once; Qt numbers them from 1 for
        // Monday to 7 for Sunday.
        for (int i = 0; i < 7 && !q; ++i) {
            const QDateTime candidate = DateTimeUtils::addDays(from, i);
            if (date.values.contains(candidate.date().dayOfWeek()))
                q = candidate;
        }
        break;
    case RecycleUnit::month: {
        const int year = from.date().year();
        const int month = from.date().month();
        // The bound is rounded because candidates are whole days; a time of day left in it would
        // drop a run due on that very day.
        q = smallestFrom(date.values, year, month, roundDate(from));
        // With days 5 and 15 and a start from 20 March, March has none left, so April is searched
        // without a bound and gives 5 April.
        if (!q && !date.values.isEmpty())
            q = smallestFrom(date.values, month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, std::nullopt);
        break;
    }
    case RecycleUnit::quarter:
    case RecycleUnit::year: {
        if (firstRunIsStart) {
            q = start;
            break;
        }
        const QDate base = lastExcuteDate.value_or(start).date();
        const int n = date.values.isEmpty() ? 1 : date.values.first();
        // Counts from the last run, not from today: 15 November 2023 plus one quarter is month 14,
        // so 15 February 2024.
        q = date.unit == RecycleUnit::quarter ? midnight(base.year(), base.month() + 3 * n, base.day())
                                              : midnight(base.year() + n, base.month(), base.day());
        break;
    }
    }

    // Checked before applyStartTime, so the end date is held against the computed day and not the
    // adjusted time.
    if (q && endDate && *endDate < *q)
        return std::nullopt;
    if (q)
        q = RecycleBillOps::applyStartTime(*this, *q);
    return q;
}

QDateTime RecycleBillBean::depositEndDate() const
{
    if (endDate)
        return *endDate;
    const QDateTime base = startDate.value_or(Clock::now());
    const FixedDepositExtra deposit = fixedDeposit();
    // A term below 1 counts as 1, so the end always lies at least one unit after the start.
    return addDepositTerm(base, std::max(1, deposit.term()), deposit.termUnit());
}

FixedDepositExtra RecycleBillBean::fixedDeposit() const
{
    if (!extra || extra->isEmpty())
        return FixedDepositExtra();
    // A page asks a deposit's settings many times over (its order, totals,
    // dates and figures): the same text is parsed once per thread while
    // it stays among the recent ones.
    thread_local QHash<QString, nlohmann::ordered_json> parsed;
    // The text itself is the key, so changed settings simply miss the cache and no invalidation is
    // needed.
    if (const auto found = parsed.constFind(*extra); found != parsed.cend())
        return FixedDepositExtra(*found);
    try {
        nlohmann::ordered_json json = LedgerJson::parseObject(*extra);
        if (parsed.size() >= 1024)
            parsed.clear();
        // Stored before the move below, which would leave nothing dependable to store.
        parsed.insert(*extra, json);
        return FixedDepositExtra(std::move(json));
    } catch (const std::exception &error) {
        // Settings that cannot be read are taken as none, as for a new deposit.
        logInfo(QStringLiteral("Unreadable deposit settings: %1").arg(errorText(error)), QStringLiteral("recycle"));
        return FixedDepositExtra();
    }
}

void RecycleBillBean::setFixedDeposit(const FixedDepositExtra &deposit)
{
    extra = LedgerJson::compactText(deposit.json());
}
