/*
 * Counts wrong lock codes in one stored JSON record and works out how long entry must wait. Every
 * query and recordFailure() go through read(), which also repairs the record: an unusable one is
 * removed, and an end too far ahead is pulled in. Nothing is held in memory between calls, so the
 * store is the single source of the count.
 */
#include "app/profile/app_lock_attempts.h"

#include "common/clock.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace {

const QString kAttemptsKey = QStringLiteral("kStorageLockFailures");
// Far beyond any count a person types; anything larger is not our record.
constexpr int kMostFailures = 100'000;

} // namespace

AppLockAttempts::AppLockAttempts(KeyValueStore &store)
    : store_(store)
{
}

qint64 AppLockAttempts::waitFor(int failures)
{
    if (failures < kFreeAttempts)
        return 0;
    qint64 wait = kFirstWaitMs;
    // Doubles once per failure past the fifth: 5 give 30 s, 6 give 60 s, 9 give 480 s, and 10 give
    // 960 s, cut to 900 s below. Stopping at the limit also keeps a huge count from overflowing.
    for (int extra = kFreeAttempts; extra < failures && wait < kLongestWaitMs; ++extra)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

AppLockAttempts::Record AppLockAttempts::read() const
{
    const nlohmann::ordered_json stored = store_.read(kAttemptsKey);
    if (stored.is_null())
        return {};
    const auto field = [&stored](const char *name) -> std::optional<qint64> {
        if (!stored.is_object() || !stored.contains(name) || !stored[name].is_number_integer())
            return std::nullopt;
        return stored[name].get<qint64>();
    };
    const std::optional<qint64> failures = field("failures");
    const std::optional<qint64> until = field("until");
    // The range is checked before the count is narrowed to int below.
    if (!failures || !until || *failures < 0 || *failures > kMostFailures || *until < 0) {
        logInfo(QStringLiteral("unreadable lock attempts record cleared"), QStringLiteral("secure"));
        store_.remove(kAttemptsKey);
        return {};
    }
    Record record {int(*failures), *until};
    // A clock set back would leave the end further away than the count
    // earns: the wait starts again from now, no longer.
    const qint64 now = Clock::nowMSecsSinceEpoch();
    const qint64 longest = waitFor(record.failures);
    if (record.until - now > longest) {
        record.until = now + longest;
        // The shortened end must be stored. With 5 failures and the clock set back an hour, the
        // end moves to 30 s from now; left unsaved, each later read would move it again and the
        // wait would not run down.
        write(record);
    }
    return record;
}

void AppLockAttempts::write(const Record &record) const
{
    // An empty record is kept as no key at all, which read() turns back into zeros.
    if (record.failures == 0 && record.until == 0)
        store_.remove(kAttemptsKey);
    else
        store_.write(kAttemptsKey, nlohmann::ordered_json {{"failures", record.failures}, {"until", record.until}});
}

int AppLockAttempts::failures() const
{
    return read().failures;
}

qint64 AppLockAttempts::remainingWaitMs() const
{
    return std::max<qint64>(0, read().until - Clock::nowMSecsSinceEpoch());
}

QString AppLockAttempts::waitMessage() const
{
    const qint64 remaining = remainingWaitMs();
    if (remaining <= 0)
        return {};
    // Rounds up, so 1 ms left shows as 1 second and 29,001 ms as 30; a running wait is not shown
    // as 0.
    const qint64 seconds = (remaining + 999) / 1000;
    return translate(QStringLiteral("错误次数过多，请%s秒后再试")).replace(QStringLiteral("%s"), QString::number(seconds));
}

qint64 AppLockAttempts::recordFailure()
{
    Record record = read();
    // Capped at the largest count read() accepts; one more would make the next read discard the
    // record and its wait.
    record.failures = std::min(record.failures + 1, kMostFailures);
    const qint64 wait = waitFor(record.failures);
    if (wait > 0)
        record.until = Clock::nowMSecsSinceEpoch() + wait;
    write(record);
    return wait;
}

void AppLockAttempts::recordSuccess()
{
    write({});
}
