#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QMargins>
#include <QRectF>

#include <functional>
#include <optional>

// How a scrolling view answers a drag or the wheel.
enum class ZyScrollPhysics {
    // Scrolls its own content.
    scrollable,
    // Never scrolls, leaving the wheel to the page around it.
    neverScroll,
};

// The parameters of a ZyDynamicSizeGridView.
struct ZyDynamicSizeGridViewOptions
{
    double childAspectRatio = 1;
    double crossAxisSpacing = 0;
    double mainAxisSpacing = 0;
    // Cells keep the height `itemWidth` / `childAspectRatio` while they
    // widen to fill the row.
    bool fixedHeight = false;
    std::optional<int> maxCount;
    QMargins padding;
    ZyScrollPhysics physics = ZyScrollPhysics::scrollable;
    // Sizes the grid to its content.
    bool shrinkWrap = false;
};

// A grid whose column count follows its width: as many columns of about
// `itemWidth` as fit. Cells are built by the item builder only when they come
// near the visible part, and given back when they leave it far behind; a grid
// sized to its content builds them all.
class ZyDynamicSizeGridView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget *(int index)>;

    using Physics = ZyScrollPhysics;

    using Options = ZyDynamicSizeGridViewOptions;

    ZyDynamicSizeGridView(ItemBuilder itemBuilder, int itemCount, int itemWidth, Options options = {},
                          QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    int itemCount() const { return itemCount_; }
    int itemWidth() const { return itemWidth_; }
    // The owner's data changed: every cell is built again.
    void setItemCount(int itemCount);

    // The columns for `width`: as many whole item widths as fit, at most
    // `maxCount`. A width narrower than one item still shows one column, so
    // the cells never vanish.
    static int columnCount(double width, int itemWidth, std::optional<int> maxCount);
    // The cells' width / height for `width` and `columns`; with `fixedHeight`
    // it stretches so that cells stay `itemWidth` / `childAspectRatio` high.
    static double cellAspectRatio(double width, int columns, int itemWidth, double childAspectRatio,
                                  double crossAxisSpacing, bool fixedHeight);

    // The values for the grid's present width.
    int columns() const;
    double aspectRatio() const;
    // Where a cell lies in the content (padding included, unscrolled).
    QRectF cellRect(int index) const;
    // The height of all content at `width`, padding included.
    double contentHeight(double width) const;
    // The cell built for `index`, or none while it is far from view.
    QWidget *cellAt(int index) const { return cells_.value(index); }
    int builtCellCount() const { return int(cells_.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Grid
    {
        int columns = 1;
        double cellWidth = 0;
        double cellHeight = 0;
        int rows = 0;
    };
    Grid gridFor(double width) const;
    QRectF cellRectIn(const Grid &grid, int index) const;
    void relayout();
    void clearCells();
    void revealFocused(QWidget *focused);

    ItemBuilder itemBuilder_;
    int itemCount_;
    int itemWidth_;
    Options options_;
    QHash<int, QWidget *> cells_;
};
