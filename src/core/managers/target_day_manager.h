#pragma once

#include "common/async_mutex.h"
#include "common/date_time_utils.h"
#include "common/observable.h"
#include "core/db/beans/target_day_bean.h"
#include "core/db/query_subscription.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The process-wide keeper of the target days (anniversaries and countdowns):
// every target_day row in table order with its next occurrence, and for the
// calendar a map from day keys ("yyyyMMdd") to the ids of the target days on
// that day, over a window that widens as the user browses. The date
// arithmetic runs on a worker over plain copies; the results are applied on
// the interface thread, one computation at a time.
class TargetDayManager
{
public:
    using DayTargetIds = QHash<QString, QList<qint64>>;

    static TargetDayManager &instance();

    // Start-up and the re-binding after the database file was replaced:
    // drops the earlier subscriptions, then follows the table (each result
    // replaces the list) and the new-day event; both recompute the dates
    // 300 ms after the last of them. Raises the database's StateError when
    // none is open.
    QCoro::Task<> init();
    // Without a database: no subscriptions, an empty list and day map.
    void clear();

    // Schedules calculateNextDate and reloadDayOfTargets, each 300 ms after
    // the last request.
    void debounceLoad();
    // The next occurrence of every cached target day, on or after today.
    QCoro::Task<> calculateNextDate();
    // Computes the whole covered window again from the current list.
    void reloadDayOfTargets();
    // Widens the covered window to `range` (or the calendar window of the
    // date's month: 8 days before its 1st to the 7th of the next month) and
    // computes the days not covered yet. Callers that must not wait drop the
    // task; the work runs to its end anyway.
    QCoro::Task<> loadDayOfTargets(const QDateTime &date, const std::optional<DateRange> &range = std::nullopt);

    bool hasTargetDay(const QDateTime &date) const;
    // The cached target days on that day, in the order they were found.
    QList<TargetDayBean> targetsOfDay(const QDateTime &date) const;
    std::optional<TargetDayBean> targetDayOf(qint64 targetId) const;
    // The row of that id with its next occurrence, at once and after every
    // change of target_day; the caller owns the query.
    std::unique_ptr<WatchedQuery<std::optional<TargetDayBean>>> targetDayOfStream(qint64 targetId) const;
    // The nearest upcoming target day, else the passed one closest to today.
    std::optional<TargetDayBean> nearestTargetDay() const;

    // A new day (no id) goes last in the order (`sort` = the number of rows)
    // and takes its new id; else its row is rewritten.
    TargetDayBean updateTargetDay(TargetDayBean day) const;
    // Rewrites every row in one call (after a reorder).
    void updateTargetDays(const QList<TargetDayBean> &days) const;
    // Starts deleting the background picture, removes the reminder, then
    // the row and the cached entry.
    QCoro::Task<> deleteTargetDay(TargetDayBean day);

    Observable<QList<TargetDayBean>> &targetDays() { return targetDays_; }
    Observable<DayTargetIds> &dayTargetIds() { return dayTargetIds_; }
    const DateRange &loadedRange() const { return loadedRange_; }

    // How a deleted day's picture is deleted (the image service unless
    // replaced); not waited for.
    void setBackgroundDeleter(std::function<void(const QString &)> deleter);
    // How a deleted day's calendar reminder is removed; awaited.
    using ReminderDeleter = std::function<QCoro::Task<>(std::optional<QString> notifyId)>;
    void setReminderDeleter(ReminderDeleter deleter);

private:
    TargetDayManager();
    void cancelSubscriptions();
    static DateRange todayRange();

    Observable<QList<TargetDayBean>> targetDays_;
    Observable<DayTargetIds> dayTargetIds_;
    DateRange loadedRange_;
    QuerySubscription tableSubscription_;
    quint64 newDaySubscription_ = 0;
    // Bumped by every reload, so a window computed before it is not stored.
    quint64 reloadGeneration_ = 0;
    AsyncMutex lock_;
    std::function<void(const QString &)> backgroundDeleter_;
    ReminderDeleter reminderDeleter_;
};

// Whether a target day of that date, repeat rule and calendar falls on `day`.
bool isTargetDay(const QDateTime &date, const std::optional<RepeatBean> &repeat, bool isNongli, const QDateTime &day);
// The next occurrence after this very moment: an occurrence at 00:00 today
// has passed already. Now for a day without date.
QDateTime syncCalculateNextDate(const TargetDayBean &day);
