// The one transparency checkerboard: squares of 8 from the top-left corner,
// cut at the edges, in the two colour pairs.
#include "widgets/checkerboard.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(CheckerboardTest, A20By12AreaHasThreeColumnsAndTwoRowsCutAtTheEdges)
{
    QImage area(20, 12, QImage::Format_RGB32);
    area.fill(Qt::black);
    {
        QPainter painter(&area);
        paintCheckerboard(painter, QRectF(0, 0, 20, 12), CheckerboardColors::slate());
    }
    const QColor even(0xF8, 0xFA, 0xFC);
    const QColor odd(0xE8, 0xED, 0xF3);
    const struct
    {
        QPoint pixel;
        QColor expected;
    } cases[] = {
        {{0, 0}, even},   {{7, 7}, even},  {{8, 0}, odd},   {{15, 7}, odd},  {{16, 0}, even},
        {{19, 7}, even},  {{0, 8}, odd},   {{8, 8}, even},  {{16, 8}, odd},  {{19, 11}, odd},
    };
    for (const auto &c : cases)
        EXPECT_EQ(area.pixelColor(c.pixel), c.expected) << c.pixel.x() << "," << c.pixel.y();

    // Painted inside a larger picture, nothing goes past the area.
    QImage larger(30, 20, QImage::Format_RGB32);
    larger.fill(Qt::black);
    {
        QPainter painter(&larger);
        paintCheckerboard(painter, QRectF(0, 0, 20, 12), CheckerboardColors::grey());
    }
    EXPECT_EQ(larger.pixelColor(20, 0), QColor(Qt::black));
    EXPECT_EQ(larger.pixelColor(0, 12), QColor(Qt::black));
    EXPECT_EQ(larger.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(larger.pixelColor(8, 0), QColor(0xE0, 0xE0, 0xE0));
}

} // namespace
