/*
 * Checks the placeholder made of a picture, a title and an action: the picture's width, the
 * column's geometry and the shrinking to fit. Width and column are first asked of static functions
 * with plain numbers, then live widgets are resized to see that they follow. Texts are compared
 * with the translation service or with the title handed in.
 */
#include "common/translation_service.h"
#include "support/test_environment.h"
#include "widgets/empty_view.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

namespace {

TEST(EmptyView, PictureWidthIsAFifthOfTheWindowWithinItsLimits)
{
    struct Case
    {
        double windowWidth;
        std::optional<double> iconWidth;
        double expected;
    };
    // A fifth of 300 is 60 and is raised to 70, 350 gives exactly 70, and 2400 gives 480 and is
    // cut to 340. In the last case the given width of 100 wins over the 247.4 that the window
    // would yield.
    const Case cases[] = {
        {1237, std::nullopt, 247.4}, {300, std::nullopt, 70}, {350, std::nullopt, 70},
        {2400, std::nullopt, 340},   {1237, 100, 100},
    };
    for (const Case &item : cases)
        EXPECT_DOUBLE_EQ(EmptyView::pictureWidthFor(item.windowWidth, item.iconWidth), item.expected)
            << item.windowWidth;
}

TEST(EmptyView, FollowsItsWindowAndDropsThePictureInALowWindow)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The window may be lower than what the view asks for.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto *view = new EmptyView;
    layout->addWidget(view);
    window.resize(1237, 800);
    window.show();
    EXPECT_NEAR(view->pictureWidth(), 247, 0.5);
    EXPECT_TRUE(view->isPictureShown());
    window.resize(300, 800);
    EXPECT_DOUBLE_EQ(view->pictureWidth(), 70);
    // 70 / 3 is more than 23 points.
    window.resize(300, 23);
    EXPECT_FALSE(view->isPictureShown());
    // One point more brings the picture back, so hiding it must not be a one-way step.
    window.resize(300, 24);
    EXPECT_TRUE(view->isPictureShown());

    EmptyView noPicture({.icon = QString()});
    EXPECT_FALSE(noPicture.isPictureShown());
}

TEST(EmptyView, GapStandsOnlyBeforeATitleOrAnAction)
{
    const QSizeF picture(120, 90);
    const EmptyView::Column alone = EmptyView::layoutColumn(picture, std::nullopt, std::nullopt);
    EXPECT_EQ(alone.size, picture);
    EXPECT_EQ(alone.picture, QRectF(QPointF(0, 0), picture));

    // The column is as wide as its widest part, here the title, and the narrower picture is
    // centred in it: (200 - 120) / 2 = 40.
    const EmptyView::Column titled = EmptyView::layoutColumn(picture, QSizeF(200, 16), std::nullopt);
    EXPECT_EQ(titled.title, QRectF(0, 90 + 15, 200, 16));
    EXPECT_EQ(titled.picture.left(), 40);
    EXPECT_EQ(titled.size, QSizeF(200, 90 + 15 + 16));

    // The action has 8 points on every side.
    const EmptyView::Column action = EmptyView::layoutColumn(QSizeF(), std::nullopt, QSizeF(60, 30));
    // The gap of 15 stands even with no picture above. The margins turn 60 by 30 into 76 by 46,
    // and the rectangle itself starts after the gap and its own margin, at 23.
    EXPECT_EQ(action.bottom, QRectF(8, 15 + 8, 60, 30));
    EXPECT_EQ(action.size, QSizeF(76, 15 + 46));

    EmptyView bare({.icon = QString(), .showTitle = false});
    EXPECT_EQ(bare.sizeHint(), QSize(0, 20));
}

TEST(EmptyView, StandardMessageIsTranslatedAndTheColumnOnlyShrinks)
{
    EmptyView standard({.icon = QString()});
    EXPECT_EQ(standard.titleText(), translate(EmptyView::defaultTitleKey()));
    EmptyView titled({.icon = QString(), .title = QStringLiteral("暂无账单")});
    EXPECT_EQ(titled.titleText(), QStringLiteral("暂无账单"));

    EmptyView roomy({.icon = QString(), .width = 400, .height = 300});
    roomy.resize(400, 300);
    EXPECT_DOUBLE_EQ(roomy.scale(), 1);
    EXPECT_EQ(roomy.size(), QSize(400, 300));

    EmptyView narrow({.icon = QString(), .title = QStringLiteral("一段比这个格子宽得多的说明文字"), .width = 60});
    narrow.resize(60, 200);
    // The natural width depends on the font, so it is read from the unscaled column instead of
    // being written as a number.
    const double natural = narrow.column().size.width();
    EXPECT_GT(natural, 60);
    EXPECT_NEAR(narrow.scale(), 60 / natural, 1e-9);
}

} // namespace
