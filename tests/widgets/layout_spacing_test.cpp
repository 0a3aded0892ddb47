/*
 * Checks that joinSpace returns an empty list for no items, a lone item unchanged, and three items
 * as five entries with a spacer at each odd index.
 */
#include "widgets/layout_spacing.h"

#include <QSize>
#include <QSpacerItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LayoutSpacingTest, JoinSpacePutsSpacersOnlyBetweenNeighbours)
{
    EXPECT_TRUE(joinSpace({}).isEmpty());

    std::unique_ptr<QSpacerItem> only(widthBox(8));
    EXPECT_EQ(only->sizeHint(), QSize(8, 0));
    EXPECT_EQ(joinSpace({only.get()}), QList<QLayoutItem *> {only.get()});

    std::unique_ptr<QSpacerItem> second(widthBox(1));
    std::unique_ptr<QSpacerItem> third(widthBox(2));
    const QList<QLayoutItem *> joined = joinSpace({only.get(), second.get(), third.get()});
    ASSERT_EQ(joined.size(), 5);
    EXPECT_EQ(joined[0], only.get());
    EXPECT_EQ(joined[2], second.get());
    EXPECT_EQ(joined[4], third.get());
    for (int i : {1, 3}) {
        // No other pointer in the case owns these two spacers, so each pass takes one over and
        // frees it.
        std::unique_ptr<QLayoutItem> spacer(joined[i]);
        EXPECT_EQ(spacer->sizeHint(), QSize(0, 4));
    }
}

} // namespace
