/*
 * Checks where zyPopRoute goes, judged by the widget it is given: it closes an enclosing dialog
 * with the result, otherwise it pops the nearest page stack that can go back, then the global one.
 * The fallback runs when neither stack has a page to leave. The second test lets each call use up
 * one of these options, so its calls depend on their order.
 */
#include "widgets/zy_pop_route.h"

#include "support/dialog_test_window.h"

#include "app/app_navigator.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/responsive_navigator.h"

#include <gtest/gtest.h>

namespace {

QList<AppRoute> twoRoutes()
{
    return {{QStringLiteral("/a"), [] { return new QWidget; }, {}},
            {QStringLiteral("/b"), [] { return new QWidget; }, {}}};
}

TEST(ZyPopRoute, ClosesTheDialogThatHoldsTheViewWithTheResult)
{
    DialogTestWindow window;
    // A page of the responsive layout that shows as its dialog.
    auto *content = new ResponsiveNavigatorScope(nullptr, {.routeIsDialog = true});
    auto *save = new QWidget(content);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
    window.settledTop();
    int fallbacks = 0;
    zyPopRoute(
        save, [&] { ++fallbacks; }, QStringLiteral("saved"));
    // The task completes with the value given to zyPopRoute, so waiting for it proves both the
    // closing and the result.
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QVariant>(QStringLiteral("saved")));
    EXPECT_EQ(fallbacks, 0);
}

TEST(ZyPopRoute, GoesBackOnTheNearestPageStackThenTheRootOneThenRunsTheFallback)
{
    DialogTestWindow window;
    AppNavigator root(twoRoutes(), window.get());
    AppNavigator::setGlobal(&root);
    root.offAllNamed(QStringLiteral("/a"));
    root.pushNamed(QStringLiteral("/b"));
    AppNavigator nested(twoRoutes(), window.get());
    nested.offAllNamed(QStringLiteral("/a"));
    nested.pushNamed(QStringLiteral("/b"));
    int fallbacks = 0;
    const auto fallback = [&] { ++fallbacks; };

    // Both stacks hold two pages, so this call takes nested to one and leaves root at two.
    zyPopRoute(nested.currentWidget(), fallback);
    EXPECT_EQ(nested.routeStack(), QStringList {QStringLiteral("/a")});
    EXPECT_EQ(root.routeStack().size(), 2);
    // The nested stack cannot go back any more: the root one does.
    zyPopRoute(nested.currentWidget(), fallback);
    EXPECT_EQ(root.routeStack(), QStringList {QStringLiteral("/a")});
    zyPopRoute(root.currentWidget(), fallback);
    EXPECT_EQ(fallbacks, 1);
    // root is local to this test, so the global pointer is cleared before root is destroyed.
    AppNavigator::setGlobal(nullptr);
}

} // namespace
