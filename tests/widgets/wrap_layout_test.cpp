/*
 * Runs rows of fixed-size items through a wrapping layout and checks where each lands. Each table
 * case asks for the height at a width first and then lays out at exactly that size, so both
 * answers must come from the same row breaks. A second test covers margins, a hidden item and a
 * layout with nothing in it.
 */
#include "widgets/wrap_layout.h"

#include "support/sized_widget.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

struct WrapCase
{
    const char *name;
    int width;
    Qt::LayoutDirection direction;
    QList<QPoint> places;
    int height;
    // Left empty, rows start at the leading edge, which is the right one under Qt::RightToLeft.
    Qt::Alignment align = {};
};

// At width 100 two items take 40 + 4 + 40 = 84 and a third would end at 128, so it opens a row at
// 20 + 6 = 26. That row is as high as its tallest item, giving 26 + 30 = 56. Pushed right, a row
// moves by the spare 16.
TEST(WrapLayout, ItemsFlowIntoRowsThatBreakBeforePassingTheEdge)
{
    // Four items 40 wide and 20 high (the third 30 high), 4 apart, rows 6 apart.
    const WrapCase cases[] = {
        {"all in one row", 200, Qt::LeftToRight, {{0, 0}, {44, 0}, {88, 0}, {132, 0}}, 30},
        {"two rows", 100, Qt::LeftToRight, {{0, 0}, {44, 0}, {0, 26}, {44, 26}}, 56},
        {"an item exactly filling the rest stays", 128, Qt::LeftToRight, {{0, 0}, {44, 0}, {88, 0}, {0, 36}}, 56},
        {"narrower than one item: one a row", 30, Qt::LeftToRight, {{0, 0}, {0, 26}, {0, 52}, {0, 88}}, 108},
        {"right to left", 100, Qt::RightToLeft, {{60, 0}, {16, 0}, {60, 26}, {16, 26}}, 56},
        {"each row pushed right", 100, Qt::LeftToRight, {{16, 0}, {60, 0}, {16, 26}, {60, 26}}, 56, Qt::AlignRight},
        {"each row centred", 100, Qt::LeftToRight, {{8, 0}, {52, 0}, {8, 26}, {52, 26}}, 56, Qt::AlignHCenter},
        {"a full row does not move", 128, Qt::LeftToRight, {{0, 0}, {44, 0}, {88, 0}, {88, 36}}, 56, Qt::AlignRight},
    };
    for (const WrapCase &test : cases) {
        SCOPED_TRACE(test.name);
        QWidget host;
        host.setLayoutDirection(test.direction);
        auto *layout = new WrapLayout(&host, 4, 6);
        layout->setAlignment(test.align);
        QList<QWidget *> items;
        for (int index = 0; index < 4; ++index) {
            items.append(new SizedWidget(QSize(40, index == 2 ? 30 : 20)));
            layout->addWidget(items.last());
        }
        EXPECT_TRUE(layout->hasHeightForWidth());
        EXPECT_EQ(layout->heightForWidth(test.width), test.height);
        layout->setGeometry(QRect(0, 0, test.width, test.height));
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(items.at(index)->geometry().topLeft(), test.places.at(index)) << "item " << index;
    }
}

TEST(WrapLayout, ItAsksForOneRowOfEverythingAndLeavesHiddenItemsOut)
{
    QWidget host;
    auto *layout = new WrapLayout(&host, 4, 4);
    layout->setContentsMargins(2, 3, 2, 3);
    auto *first = new SizedWidget(QSize(40, 20));
    auto *hidden = new SizedWidget(QSize(40, 20));
    auto *third = new SizedWidget(QSize(50, 20));
    for (SizedWidget *item : {first, hidden, third})
        layout->addWidget(item);
    // The host is never shown, so no item is visible; the explicit hide() is what sets this one
    // apart.
    hidden->hide();
    EXPECT_EQ(layout->heightForWidth(200), 26);
    layout->setGeometry(QRect(0, 0, 200, 26));
    EXPECT_EQ(first->geometry(), QRect(2, 3, 40, 20));
    // 2 + 40 + 4 = 46: the hidden item takes neither its width nor a second gap.
    EXPECT_EQ(third->geometry(), QRect(46, 3, 50, 20));
    EXPECT_EQ(WrapLayout(nullptr, 4, 4).heightForWidth(100), 0);
}

} // namespace
