/*
 * Turns a list of subscriptions and one clock reading into the header's figures: money totals,
 * renewal counts, the list ending soon and the pie slices. The money figures first settle whether
 * the list mixes currencies, and only then divide amounts by a rate. The month's expense asks a
 * per-thread cache for renewal counts; on a miss the chain of renewals is walked from near the
 * month's start, one cycle at a time. The cache must be told of the current zone before it is
 * asked for counts.
 */
#include "features/functions/subscription/subscription_figures.h"

#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/valid_period.h"
#include "core/managers/cash_manager.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>

namespace SubscriptionFigures {

namespace {

// More steps than this from the start are jumped over: the day of month has
// settled by then (every month of the cycle, a common February included, was
// passed), so the remaining steps add whole months without clamping.
constexpr qint64 kSettlingSteps = 48;
// Keeps a custom cycle inside the int that step() narrows its day count to.
constexpr qint64 kLongestCycleDays = 100'000'000;

// One renewal period, in months or in days. Both zero means there is no usable cycle, and the
// walks must not start on it.
struct Cycle
{
    int months = 0; // 12, 3 or 1 for the fixed cycles
    qint64 days = 0; // the custom cycle's calendar days
    bool valid() const { return months > 0 || days > 0; }
};

Cycle cycleOf(const QDateTime &start, const SubscriptionExtra &extra)
{
    switch (extra.recycle()) {
    case 1:
        return {12, 0};
    case 2:
        return {3, 0};
    case 3:
        return {1, 0};
    // A custom cycle is as long as the first period: a start on 1 March and an end on 11 March at
    // the same clock time repeat every 10 days.
    case 0: {
        const std::optional<QDateTime> end = extra.endDate();
        if (!end)
            return {};
        // Under one day the period would never move forward.
        const qint64 days = wallClockDaysBetween(start, *end);
        if (days < 1 || days > kLongestCycleDays)
            return {};
        return {0, days};
    }
    default:
        return {};
    }
}

QDateTime step(const QDateTime &from, const Cycle &cycle, qint64 count = 1)
{
    // Months are added by the calendar, not as a number of days, so a monthly renewal keeps its
    // day wherever the month has it.
    if (cycle.months > 0)
        return DateTimeUtils::addMonths(from, int(cycle.months * count));
    return DateTimeUtils::addDays(from, int(cycle.days * count));
}

// A renewal of the chain from `start` that lies before `target`, late enough
// that only a few steps remain; the start itself when the chain is short.
QDateTime fastForward(const QDateTime &start, const Cycle &cycle, const QDateTime &target)
{
    // Also keeps the step counts below from being reckoned on a negative distance.
    if (target <= start)
        return start;
    if (cycle.days > 0) {
        // One step fewer than fits, so the result stays before the target. With 7 days and a
        // target 59 days on, 59 / 7 - 1 = 7 steps land on day 49.
        const qint64 steps = start.date().daysTo(target.date()) / cycle.days - 1;
        return steps > 0 ? step(start, cycle, steps) : start;
    }
    const QDate a = start.date();
    const QDate b = target.date();
    // Only year and month count here, again less one step. A monthly chain 100 months long gives
    // 99 steps: 48 are walked singly, the other 51 added in one jump.
    const qint64 steps = (qint64(b.year() - a.year()) * 12 + (b.month() - a.month())) / cycle.months - 1;
    if (steps <= kSettlingSteps)
        return start;
    // Single steps let a day cut short by a short month stay short; one jump from the start would
    // bring the 31st back.
    QDateTime p = start;
    for (qint64 i = 0; i < kSettlingSteps; ++i)
        p = step(p, cycle);
    return step(p, cycle, steps - kSettlingSteps);
}

double converted(const AssetBean &subscription, double amount, bool multiCurrency, const RateOf &rate)
{
    // With a single currency the figure stays in that currency, and no rate is asked for.
    if (!multiCurrency)
        return amount;
    // An empty rate function counts as 1. An amount of 72 at a rate of 7.2 becomes 10; a divisor
    // that is not positive leaves the amount as it is.
    const double divisor = rate ? rate(currencyOf(subscription)) : 1.0;
    return divisor > 0 ? amount / divisor : amount;
}

// What one subscription's renewals in one month are reckoned from: its start
// and cycle as instants and as wall-clock times, its stop, the month and the
// zone whose clock changes the walk steps over.
struct RenewalInputs
{
    qint64 start = 0;
    qint64 startWall = 0;
    int recycle = 0;
    qint64 end = 0;
    qint64 endWall = 0;
    // Tells a missing stop from one whose millisecond value happens to be 0.
    bool stopped = false;
    qint64 stop = 0;
    // The month's first instant, so that all readings of the clock within one month share an
    // entry.
    qint64 month = 0;

    friend bool operator==(const RenewalInputs &, const RenewalInputs &) = default;
    // Covers the same fields as the comparison. A new input of the count has to be added to both
    // the struct and this hash.
    friend size_t qHash(const RenewalInputs &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.start, key.startWall, key.recycle, key.end, key.endWall, key.stopped, key.stop,
                          key.month);
    }
};

// The clock reading as milliseconds, without the zone's offset. It is good for telling readings
// apart, not as an instant.
qint64 wallOf(const QDateTime &moment)
{
    return moment.date().toJulianDay() * 86'400'000 + moment.time().msecsSinceStartOfDay();
}

// The renewals counted in a month, kept for the subscriptions whose inputs
// hold: a stop or an edit of one subscription walks that one's chain again,
// not every other's from its start. Bounded; emptied when the zone changes.
class RenewalCounts
{
public:
    // Once for each figure: counts of another zone's clock are dropped.
    void followZone()
    {
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (zone != zone_) {
            counts_.clear();
            zone_ = zone;
        }
    }
    // Call this only for a renewing subscription. The key holds neither the type nor the renewal
    // flag, so a 0 stored for one that does not renew would be handed to a renewing one with equal
    // dates.
    int countOf(const QDateTime &start, const SubscriptionExtra &extra, const QDateTime &now)
    {
        RenewalInputs key;
        key.start = start.toMSecsSinceEpoch();
        key.startWall = wallOf(start);
        key.recycle = extra.recycle();
        // Fixed cycles ignore the end date, so leaving it out of their key keeps an edit of it
        // from forcing a new walk.
        if (const std::optional<QDateTime> end = extra.endDate(); end && key.recycle == 0) {
            key.end = end->toMSecsSinceEpoch();
            key.endWall = wallOf(*end);
        }
        const std::optional<QDateTime> stop = extra.stopDate();
        key.stopped = stop.has_value();
        key.stop = stop ? stop->toMSecsSinceEpoch() : 0;
        key.month = monthWindow(now).start.toMSecsSinceEpoch();
        if (const auto found = counts_.constFind(key); found != counts_.cend())
            return *found;
        // At the bound everything is dropped at once; the entries still needed are counted again
        // on their next use.
        if (counts_.size() >= kMostKept)
            counts_.clear();
        const int count
            = stop ? getRenewCountInMonthBeforeStop(start, extra, now, *stop) : getRenewCountInMonth(start, extra, now);
        counts_.insert(key, count);
        return count;
    }

private:
    static constexpr qsizetype kMostKept = 8192;
    QByteArray zone_;
    QHash<RenewalInputs, int> counts_;
};

RenewalCounts &renewalCounts()
{
    // One cache for each thread, so no lock is needed.
    thread_local RenewalCounts counts;
    return counts;
}

const SubscriptionExtra &emptyExtra()
{
    static const SubscriptionExtra empty;
    return empty;
}

} // namespace

double managerRate(const QString &code)
{
    const std::optional<CurrencyBean> currency = CashManager::instance().currencyOf(code);
    return currency && currency->rate > 0 ? currency->rate : 1.0;
}

const SubscriptionExtra &extraOf(const AssetBean &subscription)
{
    // A cast of a null pointer gives null too, so a missing extra and one of another kind both end
    // at the shared empty one.
    const auto *extra = dynamic_cast<const SubscriptionExtra *>(subscription.extraInfo().get());
    return extra ? *extra : emptyExtra();
}

QString currencyOf(const AssetBean &subscription)
{
    return extraOf(subscription).currency();
}

QString categoryOf(const AssetBean &subscription)
{
    return extraOf(subscription).category().value_or(translate(QStringLiteral("其他")));
}

// The stop date is not looked at: a stopped subscription still passes, and callers that care test
// the stop themselves.
bool isRenewing(const SubscriptionExtra &extra)
{
    return extra.type() == 0 && extra.autoRenew() == true;
}

bool hasMultiCurrency(const QList<AssetBean> &subscriptions)
{
    QString first;
    for (const AssetBean &subscription : subscriptions) {
        const QString code = currencyOf(subscription);
        if (first.isEmpty())
            first = code;
        else if (code != first)
            return true;
    }
    return false;
}

double totalExpense(const QList<AssetBean> &subscriptions, const QDateTime &now, const RateOf &rate)
{
    const bool multi = hasMultiCurrency(subscriptions);
    double sum = 0;
    for (const AssetBean &subscription : subscriptions)
        sum += converted(subscription, subscription.cacluteSubscriptionTotalCost(now), multi, rate);
    return sum;
}

MonthWindow monthWindow(const QDateTime &now)
{
    // Adding a month to a 1st never clamps and carries over the year: 15 December 2024 gives 1
    // December 2024 to 1 January 2025.
    const QDate first(now.date().year(), now.date().month(), 1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0))};
}

namespace {

// Renewals in the month of `now`, up to the stop when there is one (a
// renewal at the stop counts).
int renewalsInMonth(const QDateTime &start, const SubscriptionExtra &extra, const QDateTime &now,
                    const std::optional<QDateTime> &stop)
{
    if (!isRenewing(extra))
        return 0;
    const Cycle cycle = cycleOf(start, extra);
    if (!cycle.valid())
        return 0;
    const MonthWindow window = monthWindow(now);
    // The walk ends at the stop or at the month's end, whichever comes first; a stop before the
    // month leaves nothing to count.
    const QDateTime limit = stop && *stop < window.end ? *stop : window.end;
    if (limit < window.start)
        return 0;
    int count = 0;
    // A start on 5 June with a 10-day cycle, seen in June, counts the 15th and the 25th and breaks
    // at 5 July, giving 2.
    for (QDateTime p = fastForward(start, cycle, window.start); p < limit;) {
        p = step(p, cycle);
        // A renewal exactly at the limit goes on to the window test: at a stop inside the month it
        // counts, at the month's end it does not.
        if (p > limit)
            break;
        // The start is the first payment, which monthlyActualExpense adds itself.
        if (p != start && window.contains(p))
            ++count;
    }
    return count;
}

} // namespace

int getRenewCountInMonth(const QDateTime &start, const SubscriptionExtra &extra, const QDateTime &now)
{
    return renewalsInMonth(start, extra, now, std::nullopt);
}

int getRenewCountInMonthBeforeStop(const QDateTime &start, const SubscriptionExtra &extra, const QDateTime &now,
                                   const QDateTime &stop)
{
    return renewalsInMonth(start, extra, now, stop);
}

double monthlyActualExpense(const QList<AssetBean> &subscriptions, const QDateTime &now, const RateOf &rate)
{
    const bool multi = hasMultiCurrency(subscriptions);
    RenewalCounts &counts = renewalCounts();
    counts.followZone();
    double sum = 0;
    for (const AssetBean &subscription : subscriptions) {
        if (!subscription.date)
            continue;
        const QDateTime &start = *subscription.date;
        const SubscriptionExtra &extra = extraOf(subscription);
        // The first payment, counted if the start lies in this month. With two renewals after it,
        // n is 3 and a price of 4 adds 12.
        int n = start.date().year() == now.date().year() && start.date().month() == now.date().month() ? 1 : 0;
        if (isRenewing(extra))
            n += counts.countOf(start, extra, now);
        sum += converted(subscription, subscription.unitPrice, multi, rate) * n;
    }
    return sum;
}

double dailyAverageExpense(const QList<AssetBean> &subscriptions, const QDateTime &now, const RateOf &rate)
{
    const bool multi = hasMultiCurrency(subscriptions);
    double sum = 0;
    for (const AssetBean &subscription : subscriptions) {
        const SubscriptionExtra &extra = extraOf(subscription);
        const bool renewing = isRenewing(extra);
        if (renewing && extra.stopDate())
            continue;
        const std::optional<QDateTime> end = extra.endDate();
        // A period that was paid once and is over no longer costs anything per day.
        if (extra.type() == 0 && !renewing && end && *end < now)
            continue;
        if (!subscription.date || *subscription.date >= now)
            continue;
        const QDateTime &start = *subscription.date;
        int days = 0;
        // Without an end the price is spread over the days since the start, so the share shrinks
        // as time passes.
        if (extra.type() == 1) {
            days = DateTimeUtils::getDaysDifference(start, now);
        } else if (extra.type() != 0 || !end) {
            continue;
        } else if (!renewing || extra.recycle() == 0) {
            // A single period or a custom cycle is spread over the days from start to end.
            days = DateTimeUtils::getDaysDifference(start, *end);
        } else {
            // The current period is measured back from the next renewal: a monthly one due on 1
            // March 2025 spans 28 days. The fixed lengths serve when there is no next renewal.
            const std::optional<QDateTime> next = extra.getNextRenewDate(start, now);
            switch (extra.recycle()) {
            case 1:
                days = next ? DateTimeUtils::getDaysDifference(DateTimeUtils::addYears(*next, -1), *next) : 365;
                break;
            case 2:
                days = next ? DateTimeUtils::getDaysDifference(DateTimeUtils::addMonths(*next, -3), *next) : 90;
                break;
            case 3:
                days = next ? DateTimeUtils::getDaysDifference(DateTimeUtils::addMonths(*next, -1), *next) : 30;
                break;
            default:
                continue;
            }
        }
        // At least one day, so that a subscription begun today does not divide by zero.
        sum += converted(subscription, subscription.unitPrice, multi, rate) / std::max(days, 1);
    }
    return sum;
}

int autoRenewSubscriptions(const QList<AssetBean> &subscriptions)
{
    return int(std::count_if(subscriptions.begin(), subscriptions.end(), [](const AssetBean &subscription) {
        const SubscriptionExtra &extra = extraOf(subscription);
        return extra.autoRenew() == true && !extra.stopDate();
    }));
}

QList<AssetBean> expiringSoon(const QList<AssetBean> &subscriptions, const QDateTime &now)
{
    const QDateTime horizon = DateTimeUtils::addDays(now, 7);
    QList<AssetBean> soon;
    for (const AssetBean &subscription : subscriptions) {
        const SubscriptionExtra &extra = extraOf(subscription);
        if (extra.type() != 0 || !subscription.date)
            continue;
        const std::optional<QDateTime> end = extra.getEndDate(*subscription.date, now);
        // Both ends are open: at 10:00 on 1 June, an end at 09:59 on 8 June is listed and one at
        // 10:00 is not.
        if (end && *end > now && *end < horizon)
            soon.append(subscription);
    }
    return soon;
}

QList<PieChartItem> pieChartItems(const QList<AssetBean> &subscriptions, const QDateTime &now, const RateOf &rate)
{
    const bool multi = hasMultiCurrency(subscriptions);
    QList<PieChartItem> items;
    // Maps a category to its index in the list, which holds only until slices are removed below.
    QHash<QString, qsizetype> positions;
    for (const AssetBean &subscription : subscriptions) {
        const QString key = categoryOf(subscription);
        const double amount = converted(subscription, subscription.cacluteSubscriptionTotalCost(now), multi, rate);
        const auto found = positions.constFind(key);
        if (found != positions.cend()) {
            items[*found].value += amount;
            continue;
        }
        PieChartItem item;
        item.id = items.size() + 1;
        item.name = key;
        item.value = amount;
        positions.insert(key, items.size());
        items.append(item);
    }
    // Small slices go before the percentages and colours are worked out, so they take no share and
    // no colour. The negated test also drops a value that is not a number.
    items.removeIf([](const PieChartItem &item) { return !(item.value > 0.000001); });
    items = PieChartItem::calculatePercentage(items);
    const QList<QColor> colors = PieChartItem::palette(items.size());
    // The test for an empty palette guards the remainder from a zero divisor.
    for (qsizetype i = 0; i < items.size() && !colors.isEmpty(); ++i)
        items[i].color = colors.at(i % colors.size());
    return items;
}

} // namespace SubscriptionFigures
