/*
 * Checks delayed and rate-limited calls that are told apart by a string key. Debounce waits and
 * runs the latest call, throttle runs at once and then refuses calls for a while, and cancel ends
 * either. Most tests install a manual clock first and move it by hand, so the edges can be checked
 * to the millisecond.
 */
#include "common/keyed_timers.h"

#include "support/manual_timer_source.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(KeyedTimersTest, DebounceRunsOnlyTheLastCallOfAKey)
{
    ScopedManualTimers timers;
    QStringList ran;
    KeyedTimers::debounce(QStringLiteral("loadCashs"), 30ms, [&] { ran.append(QStringLiteral("first")); });
    KeyedTimers::debounce(QStringLiteral("loadCashs"), 30ms, [&] { ran.append(QStringLiteral("second")); });
    KeyedTimers::debounce(QStringLiteral("other"), 30ms, [&] { ran.append(QStringLiteral("other")); });
    timers.advance(29);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(KeyedTimers::isPending(QStringLiteral("loadCashs")));
    timers.advance(1);
    // The second call replaced the first under the same key; the other key has its own wait and is
    // not disturbed.
    EXPECT_EQ(ran, (QStringList {QStringLiteral("second"), QStringLiteral("other")}));
    EXPECT_FALSE(KeyedTimers::isPending(QStringLiteral("loadCashs")));

    // A later call starts the wait again.
    ran.clear();
    KeyedTimers::debounce(QStringLiteral("loadCashs"), 30ms, [&] { ran.append(QStringLiteral("early")); });
    timers.advance(20);
    KeyedTimers::debounce(QStringLiteral("loadCashs"), 30ms, [&] { ran.append(QStringLiteral("late")); });
    // The call at 20 ms moves the end from 30 to 50 ms. This step reaches 49, past the first end,
    // so a wait that was not restarted would show here.
    timers.advance(29);
    EXPECT_TRUE(ran.isEmpty());
    timers.advance(1);
    EXPECT_EQ(ran, QStringList {QStringLiteral("late")});
}

TEST(KeyedTimersTest, ThrottleRunsAtOnceAndDropsCallsInsideTheWindow)
{
    ScopedManualTimers timers;
    int runs = 0;
    EXPECT_TRUE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    EXPECT_FALSE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    // The refused calls do not lengthen the window: it still ends 40 ms after the call that ran,
    // at the next step of 1 ms.
    timers.advance(39);
    EXPECT_FALSE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    timers.advance(1);
    EXPECT_TRUE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    EXPECT_EQ(runs, 2);
    // Cancelling ends the window early, so the next call runs without the clock moving.
    KeyedTimers::cancel(QStringLiteral("t"));
    EXPECT_TRUE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    EXPECT_EQ(runs, 3);
    // The last call opened a new window, which is not left behind under its key.
    KeyedTimers::cancelAll();
}

TEST(KeyedTimersTest, CancelDropsThePendingCall)
{
    ScopedManualTimers timers;
    bool ran = false;
    KeyedTimers::debounce(QStringLiteral("reloadDayOfTargets"), 10ms, [&] { ran = true; });
    EXPECT_TRUE(KeyedTimers::isPending(QStringLiteral("reloadDayOfTargets")));
    KeyedTimers::cancel(QStringLiteral("reloadDayOfTargets"));
    EXPECT_FALSE(KeyedTimers::isPending(QStringLiteral("reloadDayOfTargets")));
    // The timer itself must be gone as well, not just the key.
    EXPECT_EQ(timers.source.pendingCount(), 0);
    timers.advance(100);
    EXPECT_FALSE(ran);
}

TEST(KeyedTimersTest, WithoutATestClockTheWaitsRunOnTheEventLoop)
{
    bool ran = false;
    KeyedTimers::debounce(QStringLiteral("loadCashs"), 10ms, [&] { ran = true; });
    EXPECT_FALSE(ran);
    // The real timer fires only while events are processed, so the test has to run the loop until
    // the call arrives.
    EXPECT_TRUE(processEventsUntil([&] { return ran; }));
    EXPECT_FALSE(KeyedTimers::isPending(QStringLiteral("loadCashs")));
}
