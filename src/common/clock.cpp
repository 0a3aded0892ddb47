#include "common/clock.h"

#include <mutex>

namespace {

std::mutex &clockSourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

Clock::Source &clockSource()
{
    static Clock::Source current;
    return current;
}

} // namespace

QDateTime Clock::now()
{
    Source current;
    {
        const std::lock_guard lock(clockSourceMutex());
        current = clockSource();
    }
    // A substituted source may hand out UTC or offset values; callers compare
    // calendar fields, so they always get local time.
    return current ? current().toLocalTime() : QDateTime::currentDateTime();
}

qint64 Clock::nowMSecsSinceEpoch()
{
    return now().toMSecsSinceEpoch();
}

void Clock::setSource(Source replacement)
{
    const std::lock_guard lock(clockSourceMutex());
    clockSource() = std::move(replacement);
}

void Clock::setFixed(const QDateTime &instant)
{
    const qint64 msecs = instant.toMSecsSinceEpoch();
    setSource([msecs] { return QDateTime::fromMSecsSinceEpoch(msecs); });
}

void Clock::reset()
{
    setSource({});
}
