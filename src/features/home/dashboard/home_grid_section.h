#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

// Where the tiles of one grid section go: 12 columns with gaps of 8, each
// tile spanning a run of columns, placed in order at the highest spot where
// its run fits (the leftmost of equal ones). Tiles do not form rows.
struct HomeGridPlacement
{
    QList<QRectF> tiles;
    double height = 0;

    // `heightOf(index, tileWidth)` gives a tile's height at its width.
    static HomeGridPlacement place(double width, const QList<int> &spans,
                                   const std::function<double(int index, double tileWidth)> &heightOf);
};

// One grid section of the dashboard: its tiles are the card views, laid out
// by HomeGridPlacement, each as tall as it asks to be at its width.
class HomeGridSection : public QWidget
{
    Q_OBJECT
public:
    explicit HomeGridSection(QWidget *parent = nullptr);

    // Takes the view over.
    void addTile(QWidget *view, int span);
    int tileCount() const { return int(tiles_.size()); }
    QWidget *tileAt(int index) const { return tiles_.at(index).view; }
    // Hands every tile back, unparented, and empties the section.
    QList<QWidget *> takeTiles();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Tile
    {
        QWidget *view;
        int span;
    };
    HomeGridPlacement placement(double width) const;
    void placeTiles();

    QList<Tile> tiles_;
};
