// The masonry grid: cells go to the lowest columns in order, spans take
// neighbouring columns, and the layout sizes a scroll area's content.
#include "widgets/staggered_grid_layout.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(StaggeredGridLayoutTest, PlacementFillsTheLowestColumnsFirst)
{
    const struct
    {
        const char *name;
        int columns;
        double width;
        QList<int> spans;
        QList<double> heights;
        QList<QRectF> expected;
        double height;
    } cases[] = {
        // Two columns 100 wide, 8 apart: the third and fourth cells go under
        // the short second one.
        {"shortest column", 2, 208, {1, 1, 1, 1}, {100, 50, 30, 60},
         {{0, 0, 100, 100}, {108, 0, 100, 50}, {108, 58, 100, 30}, {108, 96, 100, 60}}, 156},
        // Equal columns take the leftmost.
        {"ties go left", 3, 304, {1, 1, 1, 1}, {40, 40, 40, 40},
         {{0, 0, 96, 40}, {104, 0, 96, 40}, {208, 0, 96, 40}, {0, 48, 96, 40}}, 88},
        // Twelve columns of 50 with spacing 8: halves, thirds, a full row and
        // a quarter. A span starts where the tallest of its columns is lowest,
        // so the second third goes back to the left half and the third one
        // straddles the middle.
        {"twelve-column spans", 12, 688, {6, 6, 4, 4, 4, 12, 3}, {100, 80, 20, 20, 20, 10, 5},
         {{0, 0, 340, 100},
          {348, 0, 340, 80},
          {348, 88, 224, 20},
          {0, 108, 224, 20},
          {232, 116, 224, 20},
          {0, 144, 688, 10},
          {0, 162, 166, 5}},
         167},
        // A span past the column count takes the whole row.
        {"span clamped", 2, 208, {1, 5}, {30, 10}, {{0, 0, 100, 30}, {0, 38, 208, 10}}, 48},
        {"no cells", 4, 400, {}, {}, {}, 0},
    };
    for (const auto &c : cases) {
        const StaggeredPlacement placement = staggeredPlacement(
            c.columns, c.width, 8, 8, c.spans, [&c](int index, double) { return c.heights[index]; });
        EXPECT_EQ(placement.cells, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(placement.height, c.height) << c.name;
    }
}

TEST(StaggeredGridLayoutTest, CellsGetTheirSpanWidthForTheirHeight)
{
    QList<double> askedWidths;
    const StaggeredPlacement placement
        = staggeredPlacement(6, 640, 8, 8, {1, 2, 6}, [&askedWidths](int, double width) {
              askedWidths.append(width);
              return width / 2;
          });
    EXPECT_EQ(askedWidths, (QList<double> {100, 208, 640}));
    EXPECT_EQ(placement.cells[1], QRectF(108, 0, 208, 104));
    EXPECT_EQ(placement.cells[2], QRectF(0, 112, 640, 320));
}

TEST(StaggeredGridLayoutTest, LayoutPlacesWidgetsByRatioAndScrollsInAnArea)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    auto *grid = new StaggeredGridLayout(2, content);
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setCrossAxisSpacing(8);
    grid->setMainAxisSpacing(8);
    QList<QWidget *> cells;
    for (int index = 0; index < 7; ++index)
        cells.append(new QWidget);
    // Ratios width / height: a square, a wide and a tall picture, ...
    const double ratios[] = {1.0, 2.0, 0.5, 1.0, 1.0, 1.0, 1.0};
    for (int index = 0; index < 7; ++index)
        grid->addWidget(cells[index], 1, ratios[index]);
    cells[3]->hide();
    area.setWidget(content);
    area.resize(224 + area.verticalScrollBar()->sizeHint().width(), 300);
    area.show();
    content->layout()->activate();

    EXPECT_EQ(area.viewport()->width(), 224);
    // Columns of 96 from x 12 and x 116.
    EXPECT_EQ(cells[0]->geometry(), QRect(12, 0, 96, 96));
    EXPECT_EQ(cells[1]->geometry(), QRect(116, 0, 96, 48));
    EXPECT_EQ(cells[2]->geometry(), QRect(116, 56, 96, 192));
    // The hidden cell takes no place: the next one goes under the square.
    EXPECT_EQ(cells[4]->geometry(), QRect(12, 104, 96, 96));
    EXPECT_EQ(cells[5]->geometry(), QRect(12, 208, 96, 96));
    EXPECT_EQ(cells[6]->geometry().topLeft(), QPoint(116, 256));
    EXPECT_EQ(grid->heightForWidth(224), 352);
    EXPECT_EQ(content->height(), 352);
    EXPECT_EQ(area.verticalScrollBar()->maximum(), 352 - 300);

    // A widget without a ratio is as high as it says for its width.
    grid->clear();
    EXPECT_EQ(grid->count(), 0);
    auto *label = new QWidget;
    label->setMinimumHeight(40);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(label, 2);
    // A widget added to a shown parent shows on the next turn of the loop.
    QApplication::processEvents();
    content->layout()->activate();
    EXPECT_EQ(grid->heightForWidth(224), 40);
    EXPECT_EQ(label->width(), 200);
}

} // namespace
