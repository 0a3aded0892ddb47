#include "common/clock.h"

#include <mutex>

namespace {

std::mutex &sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

Clock::Source &source()
{
    static Clock::Source current;
    return current;
}

} // namespace

QDateTime Clock::now()
{
    Source current;
    {
        const std::lock_guard lock(sourceMutex());
        current = source();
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
    const std::lock_guard lock(sourceMutex());
    source() = std::move(replacement);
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
