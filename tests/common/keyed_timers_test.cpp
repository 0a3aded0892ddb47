#include "common/keyed_timers.h"

#include "support/test_environment.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(KeyedTimersTest, DebounceRunsOnlyTheLastCallOfAKey)
{
    QStringList ran;
    KeyedTimers::debounce(QStringLiteral("loadCashs"), 30ms, [&] { ran.append(QStringLiteral("first")); });
    KeyedTimers::debounce(QStringLiteral("loadCashs"), 30ms, [&] { ran.append(QStringLiteral("second")); });
    KeyedTimers::debounce(QStringLiteral("other"), 30ms, [&] { ran.append(QStringLiteral("other")); });
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 2; }, 2000ms));
    drainEvents();
    EXPECT_EQ(ran, (QStringList {QStringLiteral("second"), QStringLiteral("other")}));
    EXPECT_FALSE(KeyedTimers::isPending(QStringLiteral("loadCashs")));
}

TEST(KeyedTimersTest, ThrottleRunsAtOnceAndDropsCallsInsideTheWindow)
{
    int runs = 0;
    EXPECT_TRUE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    EXPECT_FALSE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(
        processEventsUntil([&] { return KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }); }, 2000ms));
    EXPECT_EQ(runs, 2);
    KeyedTimers::cancel(QStringLiteral("t"));
    EXPECT_TRUE(KeyedTimers::throttle(QStringLiteral("t"), 40ms, [&] { ++runs; }));
    EXPECT_EQ(runs, 3);
    KeyedTimers::cancelAll();
}

TEST(KeyedTimersTest, CancelDropsThePendingCall)
{
    bool ran = false;
    KeyedTimers::debounce(QStringLiteral("reloadDayOfTargets"), 10ms, [&] { ran = true; });
    EXPECT_TRUE(KeyedTimers::isPending(QStringLiteral("reloadDayOfTargets")));
    KeyedTimers::cancel(QStringLiteral("reloadDayOfTargets"));
    QElapsedTimer clock;
    clock.start();
    processEventsUntil([&] { return ran || clock.elapsed() > 60; }, 1000ms);
    EXPECT_FALSE(ran);
}
