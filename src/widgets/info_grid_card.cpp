/*
 * Lays labelled values out as rows of tappable cells on a painted card, with `placementFor` as the
 * single source of geometry. Height queries, child placement and the painting of the footer rule
 * each call it afresh with a width, so nothing has to be invalidated when contents change. Each
 * cell measures itself for the width it would get, using the same fonts and line breaking as its
 * painting. Focus rings are drawn by the card, because they reach outside the cells.
 */
#include "widgets/info_grid_card.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/focus_ring.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"
#include "widgets/zy_tap_surface.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// One cell: the caption line over the value (or the caller's view of it),
// the whole area a tap wrapper that stops presses; the card draws its focus
// ring around it, where the ring has room.
class InfoGridCell : public ZyTapSurface
{
public:
    InfoGridCell(InfoGridItem item, QWidget *parent)
        : ZyTapSurface(WithoutAction::inert, parent)
        , item_(std::move(item))
    {
        setLongPressTicks(true);
        if (item_.valueView) {
            // The cell becomes the view's owner. The view must let the mouse through, or presses
            // on it would not reach the cell's tap handling.
            item_.valueView->setParent(this);
            item_.valueView->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        setOnTap(item_.onTap);
    }

    double captionHeight() const { return std::max<double>(InfoGridCard::kIconSize, lineHeight(titleFont())); }

    // Measuring and painting both break the value here, so the lines drawn match the height that
    // `heightFor` reserved.
    QStringList valueLines(double width) const { return brokenLines(item_.value, valueFont(), width, 2); }

    int heightFor(int width) const
    {
        // A value that breaks into no lines still counts as one, so an empty cell keeps its
        // height. With a caption of 16 and a single value line of 20, the cell asks for 16 + 8 +
        // 20 = 44.
        double value = 0;
        if (QWidget *view = item_.valueView)
            value = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
        else
            value = std::max<qsizetype>(1, valueLines(width).size()) * lineHeight(valueFont());
        return int(std::ceil(captionHeight() + InfoGridCard::kValueGap + value));
    }

protected:
    bool blocksPressesWhenInert() const override { return true; }
    void statesChanged() override
    {
        // The focus ring lies outside this widget, so repainting the cell alone would neither show
        // nor erase it; the card has to repaint as well.
        ZyTapSurface::statesChanged();
        if (QWidget *card = parentWidget())
            card->update();
    }

    void resizeEvent(QResizeEvent *) override
    {
        if (QWidget *view = item_.valueView) {
            // The caption is rounded up before the gap is added: a caption of 16.3 puts the view
            // at 25. A view 30 high then ends at 55, the height `heightFor` gives for it.
            const int top = int(std::ceil(captionHeight())) + InfoGridCard::kValueGap;
            const int height = view->hasHeightForWidth() ? view->heightForWidth(width()) : view->sizeHint().height();
            view->setGeometry(0, top, std::min(width(), std::max(view->sizeHint().width(), width())), height);
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = ZyContextExtensions::color54(this);
        const double caption = captionHeight();
        double left = 0;
        if (item_.icon) {
            AppIcons::paint(
                painter,
                QRectF(0, (caption - InfoGridCard::kIconSize) / 2, InfoGridCard::kIconSize, InfoGridCard::kIconSize),
                *item_.icon, secondary, InfoGridCard::kIconSize);
            left += InfoGridCard::kIconSize + InfoGridCard::kIconGap;
        }
        const double chevron = item_.onTap ? InfoGridCard::kIconSize : 0;
        const QFontMetricsF titleMetrics(titleFont());
        // Icon and chevron are taken off before the title is elided. In a tappable cell 120 wide
        // with an icon, the title gets 120 - 22 - 16 = 82.
        const double titleRoom = std::max(0.0, width() - left - chevron);
        const QString title = titleMetrics.elidedText(item_.title, Qt::ElideRight, titleRoom);
        painter.setFont(titleFont());
        painter.setPen(secondary);
        painter.drawText(QRectF(left, 0, titleRoom, caption), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         title);
        if (item_.onTap) {
            // The chevron follows the title directly and is held at the right edge at the latest:
            // in the same cell a title 50 wide puts it at 72, and it can go no further than 104.
            const double chevronLeft = std::min(left + titleMetrics.horizontalAdvance(title), width() - chevron);
            AppIcons::paint(painter, QRectF(chevronLeft, (caption - chevron) / 2, chevron, chevron),
                            AppIcon::chevronRight, secondary, chevron);
        }
        // A value view is a child widget and paints itself.
        if (item_.valueView)
            return;
        painter.setFont(valueFont());
        painter.setPen(item_.valueColor.value_or(ZyContextExtensions::color87(this)));
        const double line = lineHeight(valueFont());
        double top = std::ceil(caption) + InfoGridCard::kValueGap;
        for (const QString &text : valueLines(width())) {
            painter.drawText(QRectF(0, top, width(), line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             text);
            top += line;
        }
    }

private:
    QFont titleFont() const { return styledFont(font(), 12); }
    QFont valueFont() const { return styledFont(font(), 14, QFont::DemiBold); }

    InfoGridItem item_;
};

// The cast holds because the card's constructor puts nothing but `InfoGridCell` objects into
// `cells_`, whose element type is the base class.
InfoGridCell *cellOf(ZyTapSurface *cell)
{
    return static_cast<InfoGridCell *>(cell);
}

} // namespace

// The geometry for one width, in the card widget's own coordinates, margin included. An empty card
// leaves everything at its default with height 0, and without a footer both `rule` and `footer`
// stay null rectangles.
struct InfoGridCard::Placement
{
    QList<QRect> cells;
    // The rule above the footer and the footer.
    QRect rule;
    QRect footer;
    int height = 0;
};

InfoGridCard::InfoGridCard(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    // Each cell works on its own copy of the item, so clearing the pointers in `options_`
    // afterwards does not take the view from its cell.
    for (const InfoGridItem &item : options_.items)
        cells_.append(new InfoGridCell(item, this));
    // The value views now belong to the cells.
    for (InfoGridItem &item : options_.items)
        item.valueView = nullptr;
    if (options_.footer)
        options_.footer->setParent(this);
    // The footer is adopted even by an empty card, so it is destroyed with it. It needs the
    // explicit hide because `placeChildren` returns early here and would never give it a place.
    if (isEmpty()) {
        setFixedSize(0, 0);
        if (options_.footer)
            options_.footer->hide();
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int InfoGridCard::adaptiveColumns(double gridWidth, double minItemWidth)
{
    // Both cases must leave before the division and the conversion to `int`, which has no defined
    // result for an infinite width. Otherwise, at a minimum of 120, a grid of 250 gets 2 columns,
    // one of 500 is held at 3 and one of 90 is raised to 1.
    if (minItemWidth <= 0 || !std::isfinite(gridWidth))
        return kMaxAdaptiveColumns;
    return std::clamp(int(std::floor(gridWidth / minItemWidth)), 1, kMaxAdaptiveColumns);
}

// A fixed count wins over the width and is not capped at `kMaxAdaptiveColumns`.
int InfoGridCard::columnCount(double gridWidth) const
{
    // A fixed count below one would leave no room for any cell.
    if (options_.columns)
        return std::max(1, *options_.columns);
    return adaptiveColumns(gridWidth, options_.minItemWidth);
}

QList<QList<int>> InfoGridCard::rowsOf(int itemCount, int columns)
{
    QList<QList<int>> rows;
    // The count is also the loop's step, so zero would never end it. Five items in two columns
    // give the rows 0 1, 2 3 and 4.
    columns = std::max(1, columns);
    for (int start = 0; start < itemCount; start += columns) {
        QList<int> row;
        for (int index = start; index < std::min(start + columns, itemCount); ++index)
            row.append(index);
        rows.append(row);
    }
    return rows;
}

QRect InfoGridCard::cardRect() const
{
    return rect().marginsRemoved(options_.margin);
}

InfoGridCard::Placement InfoGridCard::placementFor(int width) const
{
    Placement placement;
    if (isEmpty())
        return placement;
    const QMargins &margin = options_.margin;
    const QMargins &padding = options_.padding;
    const int left = margin.left() + padding.left();
    // A width smaller than margins and padding gives cells of zero width instead of negative ones.
    const int gridWidth = std::max(0, width - margin.left() - margin.right() - padding.left() - padding.right());
    int top = margin.top() + padding.top();
    const QList<QList<int>> rows = rowsOf(int(options_.items.size()), columnCount(gridWidth));
    placement.cells.resize(options_.items.size());
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0)
            top += kRowGap;
        const QList<int> &row = rows[r];
        const int count = int(row.size());
        int rowHeight = 0;
        for (int i = 0; i < count; ++i) {
            // Dividing by the row's own count spreads a short last row over the full width. Taking
            // both edges from the running fraction leaves no gap from rounding: 100 over three
            // cells gives the edges 0, 33, 66 and 100.
            const int x0 = left + gridWidth * i / count;
            const int x1 = left + gridWidth * (i + 1) / count;
            placement.cells[row[i]] = QRect(x0, top, x1 - x0, 0);
            rowHeight = std::max(rowHeight, cellOf(cells_[row[i]])->heightFor(x1 - x0));
        }
        // Every cell of a row is as tall as its tallest.
        for (int index : row)
            placement.cells[index].setHeight(rowHeight);
        top += rowHeight;
    }
    if (QWidget *footer = options_.footer) {
        // The band is mostly spacing; `paintEvent` draws a thin line in its middle.
        placement.rule = QRect(left, top, gridWidth, kFooterRule);
        top += kFooterRule;
        const int height
            = footer->hasHeightForWidth() ? footer->heightForWidth(gridWidth) : footer->sizeHint().height();
        placement.footer = QRect(left, top, gridWidth, height);
        top += height;
    }
    placement.height = top + padding.bottom() + margin.bottom();
    return placement;
}

int InfoGridCard::heightForWidth(int width) const
{
    return placementFor(width).height;
}

QSize InfoGridCard::sizeHint() const
{
    if (isEmpty())
        return {0, 0};
    // Two columns are assumed when no count is fixed. At 120 each the grid is 240 wide, for which
    // `columnCount` also finds two, so the hinted height fits the hinted width.
    const int columns = options_.columns.value_or(2);
    const int width = int(std::ceil(columns * options_.minItemWidth)) + options_.margin.left() + options_.margin.right()
        + options_.padding.left() + options_.padding.right();
    return {width, heightForWidth(width)};
}

QSize InfoGridCard::minimumSizeHint() const
{
    if (isEmpty())
        return {0, 0};
    return {0, 0};
}

void InfoGridCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void InfoGridCard::placeChildren()
{
    if (isEmpty())
        return;
    const Placement placement = placementFor(width());
    for (int i = 0; i < cells_.size(); ++i)
        cells_[i]->setGeometry(placement.cells[i]);
    if (options_.footer)
        options_.footer->setGeometry(placement.footer);
}

bool InfoGridCard::event(QEvent *event)
{
    // The card has no layout object, so a direct child such as the footer reports a changed size
    // hint through this event. `updateGeometry` passes the news upwards, and the children are
    // placed at once because no resize follows if the card keeps its size.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeChildren();
    }
    return QWidget::event(event);
}

void InfoGridCard::paintEvent(QPaintEvent *)
{
    if (isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StandardThemeData theme = standardThemeAt(this);
    const QRectF card = QRectF(cardRect());
    if (options_.showBorder) {
        // A pen of width 1 straddles its path. Moving the path in by half a unit, and shrinking
        // the radius with it, keeps the outline within the card's edge.
        painter.setPen(QPen(theme.divider, 1));
        painter.setBrush(theme.card);
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.card);
        painter.drawRoundedRect(card, kRadius, kRadius);
    }
    for (ZyTapSurface *cell : cells_) {
        if (!cell->showsFocus())
            continue;
        // The radius equals the inset, so the ring keeps a distance of 4 around the cell's square
        // corners as well. Rings of neighbouring rows stay 16 apart, the row gap of 24 less 4 on
        // either side.
        const QRectF around = QRectF(cell->geometry()).adjusted(-kFocusInset, -kFocusInset, kFocusInset, kFocusInset);
        QPainterPath outline;
        outline.addRoundedRect(around, kFocusInset, kFocusInset);
        FocusRing::paint(painter, outline, this);
    }
    if (options_.footer) {
        // A band whose top is 100 covers the rows 100 to 123, and its integer centre puts the line
        // at 111.
        const QRect rule = placementFor(width()).rule;
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.divider);
        painter.drawRect(QRectF(rule.left(), rule.center().y(), rule.width(), 1));
    }
}
