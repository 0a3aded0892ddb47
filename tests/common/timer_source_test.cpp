/*
 * Drives debounce, start and cancel of a timer source, first on a manual source whose time moves
 * only through advance, then on the system source and the real event loop. With the manual source
 * a deadline can be checked to the millisecond, while the last test has to wait for events.
 */
#include "common/timer_source.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

TEST(TimerSource, DebounceRunsOnlyTheLastCallOfAKey)
{
    ManualTimerSource source;
    QStringList ran;
    source.debounce(QStringLiteral("a"), std::chrono::milliseconds(120), nullptr, [&] { ran.append("first"); });
    source.advance(100);
    source.debounce(QStringLiteral("a"), std::chrono::milliseconds(120), nullptr, [&] { ran.append("second"); });
    source.debounce(QStringLiteral("b"), std::chrono::milliseconds(50), nullptr, [&] { ran.append("other"); });
    // The second request for "a" came at 100 and restarted its 120 ms, so it is due at 220. This
    // step ends at 219, past "b" at 150.
    source.advance(119);
    EXPECT_EQ(ran, QStringList {"other"});
    EXPECT_TRUE(source.isDebouncePending(QStringLiteral("a")));
    source.advance(1);
    EXPECT_EQ(ran, (QStringList {"other", "second"}));
    EXPECT_FALSE(source.isDebouncePending(QStringLiteral("a")));

    source.debounce(QStringLiteral("a"), std::chrono::milliseconds(10), nullptr, [&] { ran.append("dropped"); });
    source.cancelDebounce(QStringLiteral("a"));
    source.advance(100);
    EXPECT_EQ(ran.size(), 2);
}

TEST(TimerSource, CallsOfAGoneContextAreDropped)
{
    ManualTimerSource source;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    source.start(std::chrono::milliseconds(10), context.get(), [&] { ++calls; });
    context.reset();
    source.advance(20);
    EXPECT_EQ(calls, 0);
}

TEST(TimerSource, SystemSourceRunsAndCancelsOnTheEventLoop)
{
    TimerSource &source = TimerSource::system();
    QObject context;
    int ran = 0;
    int cancelled = 0;
    source.start(std::chrono::milliseconds(0), &context, [&] { ++ran; });
    const TimerSource::Id dropped = source.start(std::chrono::milliseconds(0), &context, [&] { ++cancelled; });
    source.cancel(dropped);
    EXPECT_TRUE(processEventsUntil([&] { return ran == 1; }));
    // A cancelled timer that still fired could do so after the first one, so the remaining events
    // run before the count is checked.
    drainEvents();
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(&TimerSource::current(), &source);
}

} // namespace
