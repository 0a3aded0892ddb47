/*
 * Checks that the analyse box takes its margin from the responsive scope around it, and that its
 * decoration uses the installed theme's card colour.
 */
#include "app/app_theme.h"
#include "support/test_environment.h"
#include "widgets/analyse_box.h"
#include "widgets/responsive_navigator.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(SharedAnalyseBase, MarginFollowsTheResponsiveScope)
{
    QWidget outside;
    EXPECT_EQ(CommonMixin::AnalyseBase::marginForAnalyseBox(&outside), QMargins(8, 10, 8, 0));
    // Without a scope the answer is an empty optional, which is different from a scope that
    // answers false.
    EXPECT_FALSE(ResponsiveNavigator::maybeRouteIsDialog(&outside).has_value());

    ResponsiveNavigatorScope navigator(nullptr);
    auto *page = new QWidget(&navigator);
    DecoratedBox *box = CommonMixin::AnalyseBase::buildBox(new QLabel(QStringLiteral("content")));
    box->setParent(page);
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(page), false);
    EXPECT_EQ(box->margin(), QMargins(0, 10, 0, 0));
    navigator.setRouteIsDialog(true);
    // Taking the box out and putting it back makes it meet the scope again after the flag has
    // changed.
    box->setParent(nullptr);
    box->setParent(page);
    EXPECT_EQ(box->margin(), QMargins(8, 10, 8, 0));
    EXPECT_EQ(box->padding(), QMargins());

    const BoxDecoration decoration = CommonMixin::AnalyseBase::getDecoration(box);
    EXPECT_EQ(decoration.fill, AppTheme::instance().installed().card);
    EXPECT_EQ(decoration.shadowColor.alpha(), 22);
    EXPECT_DOUBLE_EQ(decoration.shadowBlur, 0.5);
}

} // namespace
