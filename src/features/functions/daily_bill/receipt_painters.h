#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>

class QPainter;

// The printed-paper look of the daily receipt. Every painter draws from its
// size and seed alone, so a repaint and the shared picture show the same
// pixels.

// The paper: a faint warm gradient, stains, spots, dots and fibres of age,
// worn top and bottom edges, a slight shadow along the edges and one soft
// blot.
class ReceiptBackgroundPainter
{
public:
    explicit ReceiptBackgroundPainter(double intensity = 0.2)
        : intensity_(intensity)
    {
    }

    double intensity() const { return intensity_; }
    void paint(QPainter &painter, const QSizeF &size) const;

private:
    void paintFresh(QPainter &painter, const QSizeF &size) const;
    // The paper of `size` at `ratio` image pixels per point, painted once.
    QImage paperPicture(const QSizeF &size, double ratio) const;
    void drawBackground(QPainter &painter, const QSizeF &size) const;
    void drawPaperAging(QPainter &painter, const QSizeF &size) const;
    void drawEdgeWear(QPainter &painter, const QSizeF &size) const;
    void drawShadow(QPainter &painter, const QSizeF &size) const;

    double intensity_;
};

// A decorative barcode (it encodes nothing): 59 bars and spaces of 1 to 3
// units, 109 units in all, across the full width.
class BarcodePainter
{
public:
    static constexpr int kElements = 59;
    static constexpr int kUnits = 109;

    BarcodePainter(int seed, QColor color)
        : seed_(seed)
        , color_(color)
    {
    }

    // The widths of the elements in units, left to right.
    static QList<int> widthsFor(int seed);
    // Whether element `index` is a bar: the guards and the digits' pairs.
    static bool isBlackAt(int index);
    void paint(QPainter &painter, const QSizeF &size) const;

private:
    int seed_;
    QColor color_;
};

// The shadow of the receipt's notched outline, at elevation 4.
class ReceiptShadowPainter
{
public:
    static constexpr double kElevation = 4;
    void paint(QPainter &painter, const QSizeF &size) const;
};

