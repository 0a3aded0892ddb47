#include "app/app_navigator.h"
#include "support/fake_responsive_dialogs.h"
#include "support/test_environment.h"
#include "widgets/response_layouts/safe_navigator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SafeNavigator, RunsQueuedActionsInOrderOnceTheWindowCanNavigate)
{
    QPointer<AppNavigator> before = AppNavigator::global();
    AppNavigator::setGlobal(nullptr);
    QStringList ran;

    // A picture and a PDF file handed over before there is a window.
    SafeNavigator::go([&ran] { ran.append(QStringLiteral("recognise picture")); });
    SafeNavigator::go([&ran] {
        ran.append(QStringLiteral("import invoice"));
        // Queued from inside an action: runs after what came before it, not
        // within the action.
        SafeNavigator::go([&ran] { ran.append(QStringLiteral("follow-up")); });
        ran.append(QStringLiteral("import invoice done"));
    });
    SafeNavigator::go([] { throw std::runtime_error("broken file"); });
    SafeNavigator::go([&ran] { ran.append(QStringLiteral("after a failure")); });
    EXPECT_TRUE(ran.isEmpty());
    settleEvents();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(SafeNavigator::pendingCount(), 4);

    // The queue keeps looking until a navigator with a page is there.
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; }, {}}});
    navigator.pushNamed(QStringLiteral("/home"));
    AppNavigator::setGlobal(&navigator);
    ASSERT_TRUE(processEventsUntil([&ran] { return ran.size() == 5; }));
    EXPECT_EQ(ran,
              QStringList({QStringLiteral("recognise picture"), QStringLiteral("import invoice"),
                           QStringLiteral("import invoice done"), QStringLiteral("after a failure"),
                           QStringLiteral("follow-up")}));
    EXPECT_EQ(SafeNavigator::pendingCount(), 0);

    // Once it can, an action still waits for the event loop, and runs once.
    SafeNavigator::go([&ran] { ran.append(QStringLiteral("later")); });
    EXPECT_EQ(ran.size(), 5);
    settleEvents();
    settleEvents();
    EXPECT_EQ(ran.size(), 6);
    EXPECT_EQ(ran.last(), QStringLiteral("later"));

    AppNavigator::setGlobal(before);
}

TEST(SafeNavigator, ANavigatorWithoutAPageYetCannotNavigateEither)
{
    QPointer<AppNavigator> before = AppNavigator::global();
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; }, {}}});
    AppNavigator::setGlobal(&navigator);
    QStringList ran;
    SafeNavigator::go([&ran] { ran.append(QStringLiteral("open picture")); });
    // The queue looked at the navigator and found no page.
    settleEvents();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(SafeNavigator::pendingCount(), 1);

    // Its first page lets the action run.
    navigator.pushNamed(QStringLiteral("/home"));
    settleEvents();
    EXPECT_EQ(ran, QStringList {QStringLiteral("open picture")});
    EXPECT_EQ(SafeNavigator::pendingCount(), 0);

    AppNavigator::setGlobal(before);
}

} // namespace
