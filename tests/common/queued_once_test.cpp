// A queued action runs once for all the requests of one turn, again for a
// request after it ran, and never once its owner has gone.
#include "common/queued_once.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

TEST(QueuedOnceTest, ManyRequestsInOneTurnRunOnceAndAGoneOwnerRunsNothing)
{
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    QueuedOnce later(owner.get(), [&runs] { ++runs; });
    later.request();
    later.request();
    later.request();
    EXPECT_EQ(runs, 0) << "nothing runs before the event loop turns";
    EXPECT_TRUE(later.isPending());
    ASSERT_TRUE(processEventsUntil([&] { return !later.isPending(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    later.request();
    ASSERT_TRUE(processEventsUntil([&] { return runs == 2; }));

    later.request();
    owner.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

} // namespace
