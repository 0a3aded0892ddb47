/*
 * Checks how an InfoGridCard lays out, paints and answers clicks. items() makes sample data, and
 * card() builds a card from options, gives it the height it asks for at a width and shows it, so
 * the cases can read geometry straight from cells(), which follows item order. Layout cases derive
 * pixel positions from margin and padding; painting cases fix the light appearance first, then
 * sample single pixels of paintedAlone().
 */
#include "widgets/info_grid_card.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "support/sized_widget.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"
#include "widgets/zy_tap_surface.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// The day is one digit after a literal 0, so the values keep a date's shape only for counts up to
// 10.
QList<InfoGridItem> items(int count)
{
    QList<InfoGridItem> list;
    for (int i = 0; i < count; ++i)
        list.append({.title = QStringLiteral("到期日%1").arg(i), .value = QStringLiteral("2025-03-0%1").arg(i)});
    return list;
}

std::unique_ptr<InfoGridCard> card(InfoGridCardOptions options, int width)
{
    auto widget = std::make_unique<InfoGridCard>(std::move(options));
    // A wrapped value or another row makes the card taller, so the height is asked for at this
    // very width.
    widget->resize(width, widget->heightForWidth(width));
    widget->show();
    return widget;
}

TEST(InfoGridCard, NoItemsIsAnEmptyBox)
{
    InfoGridCardOptions options;
    options.showBorder = true;
    options.padding = QMargins(12, 12, 12, 12);
    // The footer is built without a parent, and options is copied into the card below, so
    // options.footer still points at it for the last check.
    options.footer = new SizedWidget(QSize(100, 30));
    InfoGridCard empty(options);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(empty.cells().isEmpty());
    empty.resize(0, 0);
    EXPECT_TRUE(empty.size().isEmpty());
    EXPECT_FALSE(options.footer->isVisibleTo(&empty));
}

// The count is the number of whole minimum widths that fit, held between 1 and 3: 449 / 150 gives
// 2, 450 / 150 gives 3, 800 / 150 would give 5 but stays at 3, and 100 / 120 would give 0 but
// becomes 1.
TEST(InfoGridCard, AdaptiveColumnsFitTheWidthFromOneToThree)
{
    struct Case
    {
        double width;
        double minItemWidth;
        int columns;
    } const cases[] = {{100, 120, 1}, {800, 150, 3}, {300, 150, 2}, {449, 150, 2}, {450, 150, 3}, {0, 120, 1}};
    for (const Case &item : cases)
        EXPECT_EQ(InfoGridCard::adaptiveColumns(item.width, item.minItemWidth), item.columns) << item.width;
}

TEST(InfoGridCard, ShortLastRowSpreadsOverTheWholeWidth)
{
    struct Case
    {
        // Unset leaves the column count to the width; a set 0 is taken as one column, hence the
        // rows {1, 1} in the last case.
        std::optional<int> columns;
        int count;
        QList<int> rowSizes;
    } const cases[] = {
        {3, 5, {3, 2}},
        {2, 5, {2, 2, 1}},
        // 300 of grid at 150 a cell: two columns.
        {std::nullopt, 5, {2, 2, 1}},
        {0, 2, {1, 1}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.columns.value_or(-1));
        // 320 less margins of 2 × 4 and paddings of 2 × 6 leaves 300 for the grid, starting at x =
        // 10. 5 items in 3 columns make a row of three 100-wide cells and a last row of two
        // 150-wide ones.
        const auto widget = card({.items = items(item.count),
                                  .columns = item.columns,
                                  .minItemWidth = 150,
                                  .margin = QMargins(4, 4, 4, 4),
                                  .padding = QMargins(6, 6, 6, 6)},
                                 320);
        const QList<ZyTapSurface *> &cells = widget->cells();
        ASSERT_EQ(cells.size(), item.count);
        int index = 0;
        int previousBottom = 0;
        for (int r = 0; r < item.rowSizes.size(); ++r) {
            const int size = item.rowSizes[r];
            const QRect first = cells[index]->geometry();
            const QRect last = cells[index + size - 1]->geometry();
            // The row fills the 300 between the paddings.
            EXPECT_EQ(first.left(), 10);
            // QRect::right() is the last pixel inside: 10 + 300 - 1 = 309.
            EXPECT_EQ(last.right(), 309);
            EXPECT_NEAR(first.width(), 300.0 / size, 1);
            if (r > 0) {
                EXPECT_EQ(first.top() - previousBottom, InfoGridCard::kRowGap);
            }
            previousBottom = first.bottom() + 1;
            index += size;
        }
    }
}

TEST(InfoGridCard, CellsOfARowAreAsTallAsTheTallest)
{
    QList<InfoGridItem> list = items(2);
    list[1].value = QStringLiteral("一个很长的数值，在这么窄的格子里会折成两行，再多也只显示两行");
    const auto widget = card({.items = list, .columns = 2, .minItemWidth = 120}, 200);
    const int tall = widget->cells()[1]->height();
    EXPECT_EQ(widget->cells()[0]->height(), tall);
    // Caption, gap and at most two value lines.
    const auto single = card({.items = items(1), .columns = 1, .minItemWidth = 120}, 200);
    EXPECT_GT(tall, single->cells()[0]->height());
    // A second value line brings no second caption or gap, so the cell stays under twice the
    // height of a one-line cell.
    EXPECT_LT(tall, 2 * single->cells()[0]->height());
}

TEST(InfoGridCard, ValueViewTakesThePlaceOfTheValue)
{
    QList<InfoGridItem> list = items(1);
    auto *chip = new SizedWidget(QSize(80, 22));
    list[0].valueView = chip;
    const auto widget = card({.items = list, .minItemWidth = 120}, 240);
    widget->show();
    EXPECT_TRUE(chip->isVisible());
    // The chip was handed over as a bare pointer; as a child of its cell it is deleted together
    // with it.
    EXPECT_EQ(chip->parentWidget(), widget->cells()[0]);
    EXPECT_GE(chip->geometry().top(), InfoGridCard::kIconSize + InfoGridCard::kValueGap);
    EXPECT_EQ(chip->height(), 22);
}

TEST(InfoGridCard, TappableCellsTakeTapsAnywhere)
{
    int taps = 0;
    QList<InfoGridItem> list = items(2);
    list[0].onTap = [&] { ++taps; };
    const auto widget = card({.items = list, .columns = 2, .minItemWidth = 120}, 300);
    widget->show();
    ZyTapSurface *tappable = widget->cells()[0];
    // The empty right-hand end of the cell answers too.
    QTest::mouseClick(tappable, Qt::LeftButton, {}, QPoint(tappable->width() - 3, tappable->height() - 3));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tappable->cursor().shape(), Qt::PointingHandCursor);
    ZyTapSurface *plain = widget->cells()[1];
    QTest::mouseClick(plain, Qt::LeftButton, {}, plain->rect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(plain->reacts());
    EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);
}

TEST(InfoGridCard, FocusRingLiesAroundTheCellNotOverIt)
{
    useDarkAppearance(false);
    QList<InfoGridItem> list = items(2);
    list[0].onTap = [] {};
    const auto widget
        = card({.items = list, .columns = 2, .minItemWidth = 120, .padding = QMargins(12, 12, 12, 12)}, 300);
    ZyTapSurface *cell = widget->cells()[0];
    // 3 pixels left of the cell, inside the 12-pixel padding, where only something drawn outside
    // the cell can change the colour.
    const QPoint beside(cell->geometry().left() - 3, cell->geometry().center().y());
    const QColor before = paintedAlone(*widget).pixelColor(beside);
    cell->showFocusedForPreview();
    const QColor ring = paintedAlone(*widget).pixelColor(beside);
    EXPECT_NE(ring, before);
    EXPECT_EQ(ring.rgb(), ZyContextExtensions::foregroundColor(widget.get()).rgb());
}

TEST(InfoGridCard, CardFillBorderAndFooter)
{
    useDarkAppearance(false);
    const StandardThemeData &theme = AppTheme::instance().installed();
    auto *footer = new SizedWidget(QSize(100, 30));
    const auto bordered = card({.items = items(2),
                                .columns = 2,
                                .minItemWidth = 120,
                                .margin = QMargins(10, 10, 10, 10),
                                .padding = QMargins(12, 12, 12, 12),
                                .showBorder = true,
                                .footer = footer},
                               300);
    // The 10-pixel margin puts the card's top edge at y = 10; y = 14 lies in the padding above the
    // cells, so no text disturbs the sample.
    const QImage picture = paintedAlone(*bordered);
    // Inside: the card colour; on the edge: the divider; in the margin:
    // nothing.
    EXPECT_EQ(picture.pixelColor(150, 14).rgb(), theme.card.rgb());
    EXPECT_NE(picture.pixelColor(150, 10), picture.pixelColor(150, 14));
    EXPECT_EQ(picture.pixelColor(150, 5).alpha(), 0);
    // The footer sits a 24-point rule below the grid.
    const int gridBottom = bordered->cells()[0]->geometry().bottom() + 1;
    EXPECT_EQ(footer->geometry().top(), gridBottom + InfoGridCard::kFooterRule);
    EXPECT_EQ(bordered->height(), footer->geometry().bottom() + 1 + 12 + 10);

    // Without a border the same edge pixel carries the card colour itself.
    const auto plain
        = card({.items = items(2), .columns = 2, .minItemWidth = 120, .margin = QMargins(10, 10, 10, 10)}, 300);
    EXPECT_EQ(paintedAlone(*plain).pixelColor(150, 10).rgb(), theme.card.rgb());
}

} // namespace
