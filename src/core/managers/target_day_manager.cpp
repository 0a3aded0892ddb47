#include "core/managers/target_day_manager.h"

#include "core/controllers/notification_helper.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/keyed_timers.h"
#include "common/lunar_calendar.h"
#include "core/db/app_database.h"
#include "core/db/daos/target_day_dao.h"
#include "core/db/db.h"
#include "core/http/apis.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds kDebounce(300);
const QString kNextDateKey = QStringLiteral("calcuateNextDate");
const QString kReloadDaysKey = QStringLiteral("reloadDayOfTargets");

// What the next-occurrence rule needs of one target day, copied off the
// observable list so that a worker may use it.
struct NextDateEntry
{
    qint64 id = 0;
    bool isNongli = false;
    QDateTime date;
    std::optional<RepeatBean> repeat;
    // None: today.
    std::optional<QDateTime> referenceDay;
};

// What the day map needs of one target day.
struct DayEntry
{
    qint64 id = 0;
    QDateTime date;
    std::optional<RepeatBean> repeat;
    bool isNongli = false;
};

// A count below 1 never moves forward, so such a rule is taken as none.
bool repeats(const std::optional<RepeatBean> &repeat)
{
    return repeat && repeat->unit != RepeatUnit::None && repeat->count > 0;
}

// The most days one step can span: skipping n / this many steps at once
// never passes the reference day.
int longestStep(const RepeatBean &repeat, bool isNongli)
{
    switch (repeat.unit) {
    case RepeatUnit::Day:
        return repeat.count;
    case RepeatUnit::Week:
        return repeat.count * 7;
    case RepeatUnit::Month:
        return repeat.count * (isNongli ? 30 : 31);
    case RepeatUnit::Year:
        return repeat.count * (isNongli ? 385 : 366);
    case RepeatUnit::None:
        break;
    }
    return 1;
}

QDateTime nextSolarOccurrence(const RepeatBean &repeat, const QDateTime &start, const QDateTime &reference, qint64 skip)
{
    QDateTime current = skip < 2 ? start : repeat.nextDate(start, int(skip), start);
    while (current < reference)
        current = repeat.nextDate(current, 1, start);
    return current;
}

QDateTime nextLunarOccurrence(const RepeatBean &repeat, const QDateTime &start, const QDateTime &reference, qint64 skip)
{
    const LunarDate first = LunarCalendar::fromSolar(start.date());
    // A day of a leap month comes back in that leap month in the years that
    // have it, and in the ordinary month of its number in the others.
    const int leapMonthHint = first.isLeapMonth ? first.month : 0;
    LunarDate current = first;
    if (skip > 1)
        current = repeat.nextLunarDate(current, LunarExt::toSolorDate(current), leapMonthHint, first.day, int(skip));
    QDateTime solar = LunarExt::toSolorDate(current);
    while (solar.isValid() && solar < reference) {
        current = repeat.nextLunarDate(current, solar, leapMonthHint, first.day);
        const QDateTime next = LunarExt::toSolorDate(current);
        // Beyond the calendar's range nothing moves on any more.
        if (!next.isValid() || next <= solar)
            return start;
        solar = next;
    }
    return solar.isValid() ? solar : start;
}

// The first occurrence on or after the reference day (an occurrence on it
// counts); the date itself for a one-off day or one not begun yet.
QDateTime nextOccurrence(const NextDateEntry &entry)
{
    const QDateTime start = roundDate(entry.date);
    const QDateTime reference = entry.referenceDay.value_or(roundDate(Clock::now()));
    const qint64 days = start.date().daysTo(reference.date());
    if (days <= 0 || !repeats(entry.repeat))
        return start;
    const qint64 skip = days / longestStep(*entry.repeat, entry.isNongli);
    return entry.isNongli ? nextLunarOccurrence(*entry.repeat, start, reference, skip)
                          : nextSolarOccurrence(*entry.repeat, start, reference, skip);
}

QHash<qint64, QDateTime> computeNextDate(const QList<NextDateEntry> &entries)
{
    QHash<qint64, QDateTime> next;
    for (const NextDateEntry &entry : entries)
        next.insert(entry.id, nextOccurrence(entry));
    return next;
}

QString dayKey(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// A window shorter than one calendar day holds nothing computed yet.
bool isSingleDay(const DateRange &range)
{
    return DateTimeUtils::addDays(range.start, 1) > range.end;
}

TargetDayManager::DayTargetIds computeLoadDayOfTargets(const DateRange &window, const QList<DayEntry> &entries,
                                                       const DateRange &covered)
{
    const bool coveredNothing = isSingleDay(covered);
    TargetDayManager::DayTargetIds ids;
    for (QDate day = window.start.date(); day <= window.end.date(); day = day.addDays(1)) {
        const QDateTime midnight = roundDate(day);
        if (!coveredNothing && midnight > covered.start && midnight < covered.end)
            continue;
        for (const DayEntry &entry : entries) {
            if (!isTargetDay(entry.date, entry.repeat, entry.isNongli, midnight))
                continue;
            QList<qint64> &dayIds = ids[dayKey(day)];
            if (!dayIds.contains(entry.id))
                dayIds.append(entry.id);
        }
    }
    return ids;
}

// From 8 days before the 1st of the date's month to the 7th of the next
// month: the weeks a month page of the calendar shows.
DateRange defaultWindow(const QDateTime &date)
{
    return {roundDate(DateTimeUtils::copyWith(date, std::nullopt, std::nullopt, -7)),
            roundDate(DateTimeUtils::copyWith(date, std::nullopt, date.date().month() + 1, 7))};
}

// The debounced recomputations run on their own; their failures end in the
// log instead of being lost with the dropped task.
QCoro::Task<> logFailure(QCoro::Task<> task, QString what)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        logError(what, error);
    }
}

TargetDayDao &targetDayDao()
{
    return dbInstance().dao<TargetDayDao>();
}

} // namespace

bool isTargetDay(const QDateTime &date, const std::optional<RepeatBean> &repeat, bool isNongli, const QDateTime &day)
{
    const QDate first = date.date();
    const QDate target = day.date();
    if (first > target)
        return false;
    if (first == target)
        return true;
    if (!repeats(repeat))
        return false;
    return nextOccurrence({0, isNongli, roundDate(first), repeat, roundDate(target)}).date() == target;
}

QDateTime syncCalculateNextDate(const TargetDayBean &day)
{
    const QDateTime now = Clock::now();
    if (!day.date)
        return now;
    return nextOccurrence({day.targetId.value_or(0), day.isNongli.value_or(false), *day.date, day.repeat, now});
}

TargetDayManager &TargetDayManager::instance()
{
    static TargetDayManager manager;
    return manager;
}

TargetDayManager::TargetDayManager()
    : loadedRange_(todayRange())
    , backgroundDeleter_([](const QString &uri) { Apis::batchDeleteImage({uri}); })
    , reminderDeleter_(&NotificationHelper::deleteNotification)
{
}

DateRange TargetDayManager::todayRange()
{
    const QDateTime now = Clock::now();
    return {roundDate(now), endOfDay(now)};
}

void TargetDayManager::setBackgroundDeleter(std::function<void(const QString &)> deleter)
{
    backgroundDeleter_ = std::move(deleter);
}

void TargetDayManager::setReminderDeleter(ReminderDeleter deleter)
{
    reminderDeleter_ = std::move(deleter);
}

void TargetDayManager::cancelSubscriptions()
{
    tableSubscription_.cancel();
    if (newDaySubscription_)
        AppEventBus::instance().cancel(newDaySubscription_);
    newDaySubscription_ = 0;
}

QCoro::Task<> TargetDayManager::init()
{
    cancelSubscriptions();
    tableSubscription_.follow(targetDayDao().findAllStream(), [this](const QList<TargetDayBean> &days) {
        targetDays_.set(days);
        debounceLoad();
    });
    newDaySubscription_
        = AppEventBus::instance().listen<EventNewDay>(nullptr, [this](const EventNewDay &) { debounceLoad(); });
    co_return;
}

void TargetDayManager::clear()
{
    cancelSubscriptions();
    KeyedTimers::cancel(kNextDateKey);
    KeyedTimers::cancel(kReloadDaysKey);
    ++reloadGeneration_;
    targetDays_.set({});
    dayTargetIds_.set({});
    loadedRange_ = todayRange();
}

void TargetDayManager::debounceLoad()
{
    // An emptied list runs both too, so the calendar drops the days of the
    // last target day deleted.
    KeyedTimers::debounce(kNextDateKey, kDebounce,
                          [this] { logFailure(calculateNextDate(), QStringLiteral("calculate target days")); });
    KeyedTimers::debounce(kReloadDaysKey, kDebounce, [this] { reloadDayOfTargets(); });
}

QCoro::Task<> TargetDayManager::calculateNextDate()
{
    const AsyncMutex::Guard guard = co_await lock_.lock();
    const QDateTime now = Clock::now();
    QList<NextDateEntry> entries;
    for (const TargetDayBean &day : targetDays_.get()) {
        if (repeats(day.repeat))
            entries.append({day.targetId.value_or(0), day.isNongli.value_or(false), day.date.value_or(now), day.repeat,
                            roundDate(now)});
    }
    const QHash<qint64, QDateTime> next = co_await QtConcurrent::run(&computeNextDate, entries);

    QList<TargetDayBean> days = targetDays_.get();
    for (TargetDayBean &day : days) {
        const auto found = next.constFind(day.targetId.value_or(0));
        day.calculatedNextDate = found != next.cend() ? *found : day.date.value_or(Clock::now());
    }
    // The records' equality leaves the computed date out: a plain set would
    // find the list unchanged, keep the old one and tell nobody.
    targetDays_.replace(days);
}

void TargetDayManager::reloadDayOfTargets()
{
    dayTargetIds_.set({});
    ++reloadGeneration_;
    std::optional<DateRange> request;
    if (!isSingleDay(loadedRange_)) {
        request = loadedRange_;
        loadedRange_ = todayRange();
    }
    logFailure(loadDayOfTargets(Clock::now(), request), QStringLiteral("load days of target days"));
}

QCoro::Task<> TargetDayManager::loadDayOfTargets(const QDateTime &date, const std::optional<DateRange> &range)
{
    // Copies first: the arguments may be gone once the lock is ours.
    const DateRange request = range.value_or(defaultWindow(date));
    const AsyncMutex::Guard guard = co_await lock_.lock();
    const DateRange covered = loadedRange_;
    if (request.start > covered.start && request.end < covered.end)
        co_return;
    const DateRange window {std::min(request.start, covered.start), std::max(request.end, covered.end)};

    const QDateTime now = Clock::now();
    QList<DayEntry> entries;
    for (const TargetDayBean &day : targetDays_.get())
        entries.append({day.targetId.value_or(0), day.date.value_or(now), day.repeat, day.isNongli.value_or(false)});
    const quint64 generation = reloadGeneration_;
    const DayTargetIds found = co_await QtConcurrent::run(&computeLoadDayOfTargets, window, entries, covered);
    // A reload cleared the map meanwhile and computes its window again from
    // the newer list; these days would be stale.
    if (generation != reloadGeneration_)
        co_return;

    loadedRange_ = window;
    DayTargetIds ids = dayTargetIds_.get();
    for (auto entry = found.cbegin(); entry != found.cend(); ++entry)
        ids.insert(entry.key(), entry.value());
    dayTargetIds_.set(ids);
}

bool TargetDayManager::hasTargetDay(const QDateTime &date) const
{
    return !dayTargetIds_.get().value(dayKey(date.date())).isEmpty();
}

QList<TargetDayBean> TargetDayManager::targetsOfDay(const QDateTime &date) const
{
    QList<TargetDayBean> days;
    for (qint64 id : dayTargetIds_.get().value(dayKey(date.date()))) {
        if (std::optional<TargetDayBean> day = targetDayOf(id))
            days.append(std::move(*day));
    }
    return days;
}

std::optional<TargetDayBean> TargetDayManager::targetDayOf(qint64 targetId) const
{
    for (const TargetDayBean &day : targetDays_.get()) {
        if (day.targetId == targetId)
            return day;
    }
    return std::nullopt;
}

std::unique_ptr<WatchedQuery<std::optional<TargetDayBean>>> TargetDayManager::targetDayOfStream(qint64 targetId) const
{
    return targetDayDao().queryAdapter().queryStream(
        QStringLiteral("SELECT * FROM target_day WHERE targetId = ?1 LIMIT 1"), {targetId},
        QStringLiteral("target_day"), [](const SqlRow &row) {
            TargetDayBean day = TargetDayDao::fromRow(row);
            const QDateTime now = Clock::now();
            day.calculatedNextDate = nextOccurrence(
                {day.targetId.value_or(0), day.isNongli.value_or(false), day.date.value_or(now), day.repeat});
            return day;
        });
}

std::optional<TargetDayBean> TargetDayManager::nearestTargetDay() const
{
    const QList<TargetDayBean> &days = targetDays_.get();
    std::optional<qsizetype> upcoming;
    std::optional<qsizetype> passed;
    int upcomingScore = 0;
    int passedScore = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        // days() counts a passed day one further, as its page shows it.
        const int score = days[i].days();
        if (days[i].isPassed()) {
            if (!passed || score < passedScore) {
                passed = i;
                passedScore = score;
            }
        } else if (!upcoming || score < upcomingScore) {
            upcoming = i;
            upcomingScore = score;
        }
    }
    if (upcoming)
        return days[*upcoming];
    if (passed)
        return days[*passed];
    return std::nullopt;
}

TargetDayBean TargetDayManager::updateTargetDay(TargetDayBean day) const
{
    TargetDayDao &dao = targetDayDao();
    if (day.targetId) {
        dao.updateFn(day);
        return day;
    }
    const std::optional<SqlRow> count = dao.queryAdapter().queryRow(QStringLiteral("SELECT COUNT(*) FROM target_day"));
    const qint64 *rows = count ? count->at(0).integer() : nullptr;
    day.sort = rows ? *rows : 0;
    day.targetId = dao.insertFn(day);
    return day;
}

void TargetDayManager::updateTargetDays(const QList<TargetDayBean> &days) const
{
    targetDayDao().updatesFn(days);
}

QCoro::Task<> TargetDayManager::deleteTargetDay(TargetDayBean day)
{
    if (day.backgroundUri && !day.backgroundUri->isEmpty() && backgroundDeleter_)
        backgroundDeleter_(*day.backgroundUri);
    // Named first: GCC 12 mishandles a conditional inside an awaited call.
    std::optional<QString> notifyId;
    if (day.notification)
        notifyId = day.notification->notifyId;
    if (reminderDeleter_) {
        try {
            co_await reminderDeleter_(notifyId);
        } catch (const std::exception &error) {
            // A reminder left behind must not keep the day.
            logError(QStringLiteral("delete target day reminder"), error);
        }
    }
    if (!day.targetId)
        co_return;
    targetDayDao().deleteFn(day);
    QList<TargetDayBean> days = targetDays_.get();
    days.removeIf([&](const TargetDayBean &cached) { return cached.targetId == day.targetId; });
    targetDays_.set(days);
}
