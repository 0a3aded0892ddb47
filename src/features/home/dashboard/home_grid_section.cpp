/*
 * Lays out the tiles of one grid section and reports the height they need. The same calculation
 * serves measuring and placing, so the height given to the column matches where the tiles end up.
 * Tiles are placed again when the section is resized or when one of them asks for a new layout.
 */
#include "features/home/dashboard/home_grid_section.h"

#include "features/home/cards/card_frame.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

// At width 376 a column step is (376 + 8) / 12 = 32, so a span of 6 is 6 * 32 - 8 = 184 wide.
// Three such tiles of heights 100, 60 and 50 go to (0, 0), (192, 0) and (192, 68), since the right
// half is free from 60 + 8. The result is 118 high.
HomeGridPlacement HomeGridPlacement::place(double width, const QList<int> &spans,
                                           const std::function<double(int, double)> &heightOf)
{
    const int columns = HomeGrid::kColumns;
    const double gap = HomeGrid::kGap;
    const double unit = (width + gap) / columns;
    std::vector<double> filled(columns, 0.0);
    HomeGridPlacement result;
    for (int index = 0; index < spans.size(); ++index) {
        // Keeps the run between 1 and 12 columns, so the range searched below is never empty or
        // past the end.
        const int span = std::clamp(spans.at(index), 1, columns);
        // The lowest top at which a run of `span` columns is free, leftmost
        // first: for each start, the run is free below its highest column.
        int bestStart = 0;
        double bestTop = -1;
        for (int start = 0; start + span <= columns; ++start) {
            const double top = *std::max_element(filled.begin() + start, filled.begin() + start + span);
            // The strict comparison keeps the leftmost of equal tops; -1 means no candidate yet.
            if (bestTop < 0 || top < bestTop) {
                bestTop = top;
                bestStart = start;
            }
        }
        const double tileWidth = span * unit - gap;
        const double tileHeight = heightOf(index, tileWidth);
        result.tiles.append(QRectF(bestStart * unit, bestTop, tileWidth, tileHeight));
        for (int column = bestStart; column < bestStart + span; ++column)
            filled[column] = bestTop + tileHeight + gap;
    }
    // Drops the gap below the lowest tile. Without tiles the height stays 0 instead of becoming
    // -8.
    if (!spans.isEmpty())
        result.height = *std::max_element(filled.begin(), filled.end()) - gap;
    return result;
}

HomeGridSection::HomeGridSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeGridSection"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HomeGridSection::addTile(QWidget *view, int span)
{
    view->setParent(this);
    tiles_.append({view, span});
    // setParent() hides a widget, so it must be shown again.
    view->show();
    updateGeometry();
}

// Order is kept, and ownership passes to the caller, which must give each view a new parent or
// delete it.
QList<QWidget *> HomeGridSection::takeTiles()
{
    QList<QWidget *> views;
    for (const Tile &tile : tiles_) {
        tile.view->hide();
        tile.view->setParent(nullptr);
        views.append(tile.view);
    }
    tiles_.clear();
    updateGeometry();
    return views;
}

HomeGridPlacement HomeGridSection::placement(double width) const
{
    QList<int> spans;
    for (const Tile &tile : tiles_)
        spans.append(tile.span);
    return HomeGridPlacement::place(width, spans, [this](int index, double tileWidth) -> double {
        const QWidget *view = tiles_.at(index).view;
        // A tile 184.67 wide is asked for its height at 184, so wrapped text is not measured with
        // more room than the tile has.
        const int whole = int(std::floor(tileWidth));
        if (view->hasHeightForWidth())
            return view->heightForWidth(whole);
        return view->sizeHint().height();
    });
}

int HomeGridSection::heightForWidth(int width) const
{
    // Rounded up so a fraction of a pixel is not cut from the lowest tile.
    return int(std::ceil(placement(width).height));
}

QSize HomeGridSection::sizeHint() const
{
    const int width = std::max(this->width(), 300);
    return QSize(width, heightForWidth(width));
}

void HomeGridSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

bool HomeGridSection::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A tile may change height while the section keeps its size, and then no resize follows,
        // so tiles are moved here first. updateGeometry() then tells the column that the needed
        // height may differ.
        placeTiles();
        updateGeometry();
    }
    return QWidget::event(event);
}

void HomeGridSection::placeTiles()
{
    const HomeGridPlacement placed = placement(width());
    // toAlignedRect() rounds outwards to whole pixels: 10.5 to 20.2 becomes 10 to 21.
    for (int index = 0; index < tiles_.size(); ++index)
        tiles_.at(index).view->setGeometry(placed.tiles.at(index).toAlignedRect());
}
