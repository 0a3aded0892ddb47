/*
 * Checks how dashboard cards of different shapes are packed into a twelve-column grid. Each case
 * turns its shapes into column spans, lets HomeGridPlacement::place() ask a callback for every
 * tile's height at the width it was given, and compares the resulting rectangles and total height
 * as one line of text.
 */
#include "features/home/dashboard/home_grid_section.h"

#include "features/home/cards/card_frame.h"

#include <gtest/gtest.h>

namespace {

struct Tile
{
    CardShape shape;
    // Tiles that are not square take this height.
    double height;
};

// Six significant digits hide the rounding noise of thirds: 125.33333 becomes "125.333", while 192
// prints without decimals.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Writes each tile as "x,y widthxheight", joined by bars, then the total height, so a failed
// comparison shows the entire layout at once.
QString placed(const HomeGridPlacement &placement)
{
    QStringList parts;
    for (const QRectF &tile : placement.tiles)
        parts.append(number(tile.x()) + u',' + number(tile.y()) + u' ' + number(tile.width()) + u'x'
                     + number(tile.height()));
    return parts.join(QStringLiteral(" | ")) + QStringLiteral(" = ") + number(placement.height);
}

} // namespace

// A 392-wide grid: u = (392 + 8) / 12 = 100/3, so a tile of s columns is
// s × u − 8 wide.
TEST(HomeGridSectionTest, PlacementOfShapes)
{
    // A half takes 6 columns: 6 × 33.33 − 8 = 192 wide, and the next one starts at 6 × 33.33 =
    // 200. A tile below another leaves a gap of 8, as in 50 + 8 = 58. The total is the lowest
    // bottom edge without a trailing gap: the strip ends at 100 + 30 = 130, below the third's
    // 125.33.
    const struct
    {
        const char *name;
        QList<Tile> tiles;
        const char *expected;
    } cases[] = {
        {"one full row", {{CardShape::rectangle, 120}}, "0,0 392x120 = 120"},
        {"two halves side by side", {{CardShape::square2, 0}, {CardShape::rectangle2, 50}},
         "0,0 192x192 | 200,0 192x50 = 192"},
        {"a half goes under the shorter half",
         {{CardShape::square2, 0}, {CardShape::rectangle2, 50}, {CardShape::rectangle2, 40}},
         "0,0 192x192 | 200,0 192x50 | 200,58 192x40 = 192"},
        // square3 at 0..3 (h 125.33), square4 at 4..6 (h 92); the strip fits
        // at columns 4..9 below the quarter square.
        {"strip beside a third and a quarter",
         {{CardShape::square3, 0}, {CardShape::square4, 0}, {CardShape::rectangle2, 30}},
         "0,0 125.333x125.333 | 133.333,0 92x92 | 133.333,100 192x30 = 130"},
        {"four quarters fill a row", {{CardShape::square4, 0}, {CardShape::square4, 0}, {CardShape::square4, 0},
                                      {CardShape::square4, 0}, {CardShape::square4, 0}},
         "0,0 92x92 | 100,0 92x92 | 200,0 92x92 | 300,0 92x92 | 0,100 92x92 = 192"},
        {"a full row waits for every column", {{CardShape::square3, 0}, {CardShape::rectangle, 20}},
         "0,0 125.333x125.333 | 0,133.333 392x20 = 153.333"},
        {"nothing", {}, " = 0"},
    };
    for (const auto &c : cases) {
        QList<int> spans;
        for (const Tile &tile : c.tiles)
            spans.append(HomeGrid::columnsOf(tile.shape));
        // Squares answer with the width they are offered, so their height follows from the span;
        // other shapes ignore the width and return their fixed height.
        const HomeGridPlacement placement
            = HomeGridPlacement::place(392, spans, [&c](int index, double width) {
                  const Tile &tile = c.tiles.at(index);
                  return isSqure(tile.shape) ? width : tile.height;
              });
        const QString text = placed(placement);
        EXPECT_EQ(text.toStdString(), c.expected) << c.name;
    }
}
