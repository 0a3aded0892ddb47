/*
 * Pins down how the grid turns a width into columns and cell sizes, and which cell widgets exist
 * at a given scroll position. The first test feeds plain numbers to the static sizing functions;
 * the others show a real grid and read back rectangles, widgets and the scroll range. Those grids
 * get their cells from a builder that counts its calls.
 */
#include "support/test_environment.h"
#include "widgets/zy_dynamic_size_grid_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

TEST(ZyDynamicSizeGridView, ColumnsFollowTheWidthAndTheLimit)
{
    struct Case
    {
        double width;
        int itemWidth;
        std::optional<int> maxCount;
        int expected;
    };
    const Case cases[] = {
        {700, 80, 4, 4},
        {700, 80, std::nullopt, 8},
        {700, 100, std::nullopt, 7},
        {799, 100, std::nullopt, 7},
        // Narrower than one item: one column, not none.
        {50, 80, std::nullopt, 1},
        {0, 80, std::nullopt, 1},
        {700, 0, std::nullopt, 1},
    };
    for (const Case &item : cases)
        EXPECT_EQ(ZyDynamicSizeGridView::columnCount(item.width, item.itemWidth, item.maxCount), item.expected)
            << item.width << " / " << item.itemWidth;

    // The gaps come off the width before it is shared: (700 - 6 * 8) / 7 = 93.14. The height stays
    // 100 / 2.5 = 40, from the nominal item width, so the ratio drops to 2.33. Without a fixed
    // height the given 2.5 comes back as it is.
    EXPECT_NEAR(ZyDynamicSizeGridView::cellAspectRatio(700, 7, 100, 2.5, 8, true), (652.0 / 7) / 40, 1e-9);
    EXPECT_NEAR(ZyDynamicSizeGridView::cellAspectRatio(700, 7, 100, 2.5, 8, true), 2.33, 0.01);
    EXPECT_DOUBLE_EQ(ZyDynamicSizeGridView::cellAspectRatio(700, 7, 100, 2.5, 8, false), 2.5);
}

// Counts into the caller's variable by reference, so that variable has to outlive the grid.
ZyDynamicSizeGridView::ItemBuilder countingBuilder(int &built)
{
    return [&built](int) {
        ++built;
        return new QWidget;
    };
}

TEST(ZyDynamicSizeGridView, FixedHeightCellsWidenButKeepTheirHeight)
{
    int built = 0;
    ZyDynamicSizeGridView grid(
        countingBuilder(built), 14, 100,
        {.childAspectRatio = 2.5, .crossAxisSpacing = 8, .mainAxisSpacing = 8, .fixedHeight = true});
    grid.resize(700, 400);
    grid.show();
    EXPECT_EQ(grid.columns(), 7);
    EXPECT_NEAR(grid.aspectRatio(), 2.33, 0.01);
    EXPECT_NEAR(grid.cellRect(0).height(), 40, 1e-9);
    EXPECT_NEAR(grid.cellRect(1).left(), 652.0 / 7 + 8, 1e-9);
    // Cell 7 opens the second row at 40 + 8 = 48. Cell 8 is next to it at 101.14, and its widget
    // lands on whole pixels.
    EXPECT_NEAR(grid.cellRect(7).top(), 48, 1e-9);
    ASSERT_TRUE(grid.cellAt(8));
    EXPECT_EQ(grid.cellAt(8)->geometry(), QRect(101, 48, 93, 40));
}

TEST(ZyDynamicSizeGridView, PaddingTakesNoColumnAndShrinkWrapSizesToContent)
{
    int built = 0;
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new ZyDynamicSizeGridView(countingBuilder(built), 20, 80,
                                           {.crossAxisSpacing = 4,
                                            .mainAxisSpacing = 6,
                                            .padding = QMargins(50, 10, 50, 10),
                                            .physics = ZyScrollPhysics::neverScroll,
                                            .shrinkWrap = true});
    layout->addWidget(grid);
    layout->addStretch();
    page.resize(700, 900);
    page.show();
    // Counted from the full width, 700 / 80 gives 8; the 600 inside the padding would give 7.
    EXPECT_EQ(grid->columns(), 8);
    const double cell = (600 - 7 * 4) / 8.0;
    EXPECT_NEAR(grid->cellRect(0).width(), cell, 1e-9);
    // 20 items in 8 columns make 3 rows: 10 + 3 * 71.5 + 12 + 10 = 246.5, rounded up to 247.
    EXPECT_EQ(grid->height(), int(std::ceil(10 + 3 * cell + 2 * 6 + 10)));
    // Sized to its content, it builds every cell and never scrolls.
    EXPECT_EQ(built, 20);
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
    // A new event starts out accepted, so a false flag afterwards means the grid ignored it and
    // left it to its parents.
    QWheelEvent wheel(QPointF(10, 10), grid->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST(ZyDynamicSizeGridView, CellsAreBuiltNearTheViewAndGivenBackFarFromIt)
{
    int built = 0;
    ZyDynamicSizeGridView grid(countingBuilder(built), 400, 100);
    grid.resize(400, 200);
    grid.show();
    EXPECT_EQ(grid.columns(), 4);
    // The view and a screen's height below it: rows 0 to 4.
    EXPECT_EQ(grid.builtCellCount(), 20);
    EXPECT_TRUE(grid.cellAt(0));
    EXPECT_FALSE(grid.cellAt(399));
    QScrollBar *bar = grid.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 100 * 100 - 200);
    bar->setValue(bar->maximum());
    EXPECT_TRUE(grid.cellAt(399));
    EXPECT_FALSE(grid.cellAt(0));
    // Geometry is relative to the viewport: row 99 starts at 9900 in the content, 100 below the
    // scroll position of 9800.
    EXPECT_EQ(grid.cellAt(399)->geometry(), QRect(300, 100, 100, 100));
    EXPECT_LE(grid.builtCellCount(), 20);

    // The view is still at the far end here, so the shorter list must also pull the scroll range
    // back.
    grid.setItemCount(3);
    EXPECT_EQ(grid.builtCellCount(), 3);
    EXPECT_EQ(bar->maximum(), 0);
}

} // namespace
