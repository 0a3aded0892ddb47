#pragma once

#include "widgets/app_icons.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ZyTapSurface;

// One labelled value of an InfoGridCard.
struct InfoGridItem
{
    // A small icon before the caption.
    std::optional<AppIcon> icon;
    QString title;
    QString value;
    // None: the primary text colour.
    std::optional<QColor> valueColor;
    // Makes the cell tappable and adds a chevron after the caption.
    std::function<void()> onTap;
    // Replaces the value text; the card takes it over.
    QWidget *valueView = nullptr;
};

// The parameters of an InfoGridCard.
struct InfoGridCardOptions
{
    QList<InfoGridItem> items;
    // None: as many columns as cells of `minItemWidth` fit, one to three.
    std::optional<int> columns;
    double minItemWidth = 120;
    QMargins margin;
    QMargins padding;
    // A 1-point outline in the divider colour.
    bool showBorder = false;
    // Under the grid, after a rule; the card takes it over.
    QWidget *footer = nullptr;
};

// Labelled values (the dates, yields and settings of a deposit or a loan)
// as a grid of equal cells on a rounded card, read left to right and top to
// bottom, with an optional footer. A short last row spreads its cells over
// the whole width. Without items it is an empty box of no size.
class InfoGridCard : public QWidget
{
    Q_OBJECT
public:
    using Options = InfoGridCardOptions;

    static constexpr double kRadius = 12;
    static constexpr int kRowGap = 24;
    static constexpr int kFooterRule = 24;
    static constexpr int kIconSize = 16;
    static constexpr int kIconGap = 6;
    static constexpr int kValueGap = 8;
    static constexpr int kMaxAdaptiveColumns = 3;
    // How far a cell's focus ring lies outside it.
    static constexpr int kFocusInset = 4;

    explicit InfoGridCard(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    bool isEmpty() const { return options_.items.isEmpty(); }

    // The columns for a grid `gridWidth` wide.
    int columnCount(double gridWidth) const;
    static int adaptiveColumns(double gridWidth, double minItemWidth);
    // The item indexes of each row.
    static QList<QList<int>> rowsOf(int itemCount, int columns);

    // Each cell, a tap wrapper of its whole area, in item order.
    const QList<ZyTapSurface *> &cells() const { return cells_; }
    // The painted card, inside the margin.
    QRect cardRect() const;

    bool hasHeightForWidth() const override { return !isEmpty(); }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Placement;
    Placement placementFor(int width) const;
    void placeChildren();

    Options options_;
    QList<ZyTapSurface *> cells_;
};
