/*
 * Checks the size rules of dashboard cards and the views shown when a card has no data or holds a
 * picture. The widths come from a grid of 12 columns, and the same shapes then decide the height a
 * view reports for a given width. The view tests initialise the home registry before they build
 * any card.
 */
#include "features/home/cards/card_frame.h"

#include "core/beans/home/cards/background_card.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "features/home/cards/background_card_view.h"

#include <gtest/gtest.h>

TEST(CardFrameTest, WidthsPerShape)
{
    // Cards in a row are 8 apart, so n cards in a width of 400 get (400 - 8 * (n - 1)) / n: two
    // give 196, three give 128, four give 94.
    const struct
    {
        CardShape shape;
        double width;
        int columns;
    } cases[] = {
        {CardShape::rectangle, 400, 12}, {CardShape::rectangle2, 196, 6}, {CardShape::square, 400, 12},
        {CardShape::square2, 196, 6},    {CardShape::square3, 128, 4},    {CardShape::square4, 94, 3},
        {CardShape::list, 400, 12},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(cardWidthOf(c.shape, 400.0), c.width) << int(c.shape);
        EXPECT_EQ(HomeGrid::columnsOf(c.shape), c.columns) << int(c.shape);
        // The full row width is the inverse of the card width, so each shape has to lead back to
        // 400.
        EXPECT_DOUBLE_EQ(homeGridFullRowWidth(c.shape, c.width), 400) << int(c.shape);
    }
    // Three cards of 100 and two gaps of 8 make 316.
    EXPECT_DOUBLE_EQ(homeGridFullRowWidth(CardShape::square3, 100), 316);
    EXPECT_DOUBLE_EQ(homeRectangleStripHeight(CardShape::rectangle2, 196), 94);
}

TEST(CardFrameTest, EmptyCardSaysWhatToDo)
{
    HomeRegistryInit::initialize();
    const BackgroundCard card(0, std::nullopt);
    const NullCardView shown(card, CardShape::square3, false);
    EXPECT_EQ(shown.title(), QStringLiteral("纯图片"));
    EXPECT_EQ(shown.message(), QStringLiteral("无数据"));
    EXPECT_EQ(shown.heightForWidth(90), 90);
    // The last argument turns on editing, which swaps the "no data" message for the invitation to
    // tap.
    const NullCardView editing(card, CardShape::rectangle2, true);
    EXPECT_EQ(editing.message(), QStringLiteral("点击设置"));
    EXPECT_EQ(editing.heightForWidth(196), 94);
}

TEST(CardFrameTest, PictureCardShapes)
{
    HomeRegistryInit::initialize();
    const BackgroundCard none(0, std::nullopt);
    CardBuildArgs square;
    square.width = 128;
    square.shape = CardShape::square3;
    BackgroundCardView squared(none, square);
    EXPECT_TRUE(squared.showsPlaceholder());
    EXPECT_EQ(squared.heightForWidth(128), 128);

    CardBuildArgs editing;
    editing.width = 400;
    editing.shape = CardShape::rectangle;
    editing.config = true;
    BackgroundCardView placeholder(none, editing);
    // The height follows the width asked for, at 3 to 1, and not the 400 in the build arguments.
    EXPECT_EQ(placeholder.heightForWidth(300), 100);

    const BackgroundCard web(0, HomeCardBean::Params {{QStringLiteral("param_background_key"),
                                                      QStringLiteral("https://img.example/a.png")}});
    BackgroundCardView picture(web, square);
    EXPECT_FALSE(picture.showsPlaceholder());
    EXPECT_EQ(picture.source().kind, ImageSource::Kind::network);
    EXPECT_EQ(picture.source().location, QStringLiteral("https://img.example/a.png"));
}
