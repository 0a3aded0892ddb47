#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

// Where the cells of a masonry grid stand. Each cell spans `spans[i]`
// columns (clamped to 1…columns) and is as high as `heightFor(i, width)`
// says for the width it gets. Cells go in order, each to the columns whose
// tallest is lowest (the leftmost of equals), so short columns fill first.
struct StaggeredPlacement
{
    // One rectangle per cell, in content coordinates (no margins).
    QList<QRectF> cells;
    // The height of the content: the tallest column, without trailing spacing.
    double height = 0;
};

StaggeredPlacement staggeredPlacement(int columns, double width, double crossAxisSpacing, double mainAxisSpacing,
                                      const QList<int> &spans,
                                      const std::function<double(int index, double cellWidth)> &heightFor);

// A masonry grid of widgets over `staggeredPlacement`. A widget's height is
// its width divided by the aspect ratio it was added with, else its
// height-for-width, else its size hint's height. The layout answers
// height-for-width, so a scroll area around it scrolls the whole grid.
class StaggeredGridLayout : public QLayout
{
    Q_OBJECT
public:
    explicit StaggeredGridLayout(int columns, QWidget *parent = nullptr);
    ~StaggeredGridLayout() override;

    int columns() const { return columns_; }
    void setColumns(int columns);
    // The spacing between columns and between the cells of a column.
    void setCrossAxisSpacing(double spacing);
    void setMainAxisSpacing(double spacing);
    double crossAxisSpacing() const { return crossAxisSpacing_; }
    double mainAxisSpacing() const { return mainAxisSpacing_; }

    // `aspectRatio` is width / height and fixes the cell's height.
    void addWidget(QWidget *widget, int span = 1, std::optional<double> aspectRatio = std::nullopt);
    int span(int index) const;
    // Drops every cell and deletes its widget.
    void clear();

    // QLayout
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    struct Cell
    {
        QLayoutItem *item = nullptr;
        int span = 1;
        std::optional<double> aspectRatio;
    };
    StaggeredPlacement placementFor(int width) const;

    int columns_;
    double crossAxisSpacing_ = 0;
    double mainAxisSpacing_ = 0;
    QList<Cell> cells_;
    mutable int cachedWidth_ = -1;
    mutable StaggeredPlacement cachedPlacement_;
};
