#include "support/test_environment.h"
#include "widgets/zy_dynamic_size_grid_view.h"
#include "widgets/zy_scroll_configuration.h"

#include <gtest/gtest.h>

#include <QScroller>
#include <QScrollerProperties>
#include <QTest>

namespace {

struct ScrollingGrid
{
    ScrollingGrid()
    {
        grid = new ZyDynamicSizeGridView([](int) { return new QWidget; }, 100, 100);
        configuration = std::make_unique<ZyScrollConfiguration>(grid);
        configuration->resize(400, 200);
        configuration->show();
    }
    ZyDynamicSizeGridView *grid;
    std::unique_ptr<ZyScrollConfiguration> configuration;
};

TEST(ZyScrollConfiguration, ThinBarFollowsTheChildsOwnPosition)
{
    ScrollingGrid view;
    ZyScrollConfiguration &configuration = *view.configuration;
    EXPECT_EQ(configuration.controller(), view.grid->verticalScrollBar());
    EXPECT_EQ(view.grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(ZyScrollConfiguration::thumbColor(), QColor(0, 0, 0, 26));
    // At rest the bar hides and takes no presses from the content.
    EXPECT_FALSE(configuration.isBarShown());

    QScrollBar *controller = configuration.controller();
    controller->setValue(controller->maximum() / 2);
    EXPECT_TRUE(configuration.isBarShown());
    const QRectF thumb = configuration.thumbRect();
    EXPECT_DOUBLE_EQ(thumb.width(), 4);
    EXPECT_DOUBLE_EQ(thumb.right(), 400 - 2);
    // A page of 200 out of 2500 points is shorter than the least thumb.
    EXPECT_DOUBLE_EQ(thumb.height(), 48);
    EXPECT_NEAR(thumb.center().y(), 100, 1);

    // Dragging the thumb to the bottom scrolls to the end.
    QWidget *surface = configuration.childAt(thumb.center().toPoint());
    ASSERT_TRUE(surface);
    ASSERT_NE(surface, view.grid->viewport());
    const QPoint grab = surface->mapFrom(&configuration, thumb.center().toPoint());
    QTest::mousePress(surface, Qt::LeftButton, {}, grab);
    QTest::mouseMove(surface, grab + QPoint(0, 300));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, grab + QPoint(0, 300));
    EXPECT_EQ(controller->value(), controller->maximum());

    // Once the pointer has left, the bar hides after a moment.
    drainEvents();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&configuration, &leave);
    EXPECT_TRUE(processEventsUntil([&] { return !configuration.isBarShown(); }));
}

TEST(ZyScrollConfiguration, MouseDragsTheContentAsAFingerWould)
{
    ScrollingGrid view;
    QWidget *surface = view.grid->viewport();
    ASSERT_TRUE(QScroller::hasScroller(surface));
    const QScrollerProperties properties = QScroller::scroller(surface)->scrollerProperties();
    // A press that does not turn into a drag reaches the content quickly,
    // and the content never springs past its ends.
    EXPECT_LE(properties.scrollMetric(QScrollerProperties::MousePressEventDelay).toDouble(), 0.1);
    EXPECT_EQ(properties.scrollMetric(QScrollerProperties::VerticalOvershootPolicy)
                  .value<QScrollerProperties::OvershootPolicy>(),
              QScrollerProperties::OvershootAlwaysOff);
}

} // namespace
