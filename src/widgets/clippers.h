#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

#include <functional>

// Outlines that decorative areas are cut to. Each is computed from the size
// of the area alone (y grows downwards), so an area of the same size always
// gets the same outline.

// The torn-paper edge of the daily receipt: straight top and bottom edges
// with shallow notches bitten into the paper. The notches follow a fixed
// seed, never the clock.
class ReceiptClipper
{
public:
    QPainterPath getClip(const QSizeF &size) const;
    // The shape depends on the size alone.
    bool shouldReclip(const ReceiptClipper &) const { return false; }
};

// The lower end of a detail page's header: the area below a curve that
// sags to 40 % of the height in the middle.
class WaveClipper
{
public:
    QPainterPath getClip(const QSizeF &size) const;
    bool shouldReclip(const WaveClipper &) const { return false; }
};

// A ticket with rounded corners and two notches facing each other across
// the card where its divider runs: 80 from the leading edge.
class CouponClipper
{
public:
    explicit CouponClipper(Qt::LayoutDirection direction = Qt::LeftToRight)
        : direction_(direction)
    {
    }

    static constexpr double kRadius = 8;
    static constexpr double kNotchWidth = 16;
    static constexpr double kNotchPosition = 80;

    Qt::LayoutDirection direction() const { return direction_; }
    // Where the notches start, from the left.
    double notchStart(double width) const;
    QPainterPath getClip(const QSizeF &size) const;
    bool operator==(const CouponClipper &) const = default;
    bool shouldReclip(const CouponClipper &old) const { return !(*this == old); }

private:
    Qt::LayoutDirection direction_;
};

// A plain area filled with one colour inside an outline of its size, such
// as the wave strip along the bottom of a header picture.
class ClippedFill : public QWidget
{
    Q_OBJECT
public:
    using Outline = std::function<QPainterPath(const QSizeF &size)>;
    // Asked at every paint, so the fill follows the theme.
    using Fill = std::function<QColor(const QWidget *place)>;

    ClippedFill(Outline outline, Fill fill, QWidget *parent = nullptr);

    QPainterPath outline() const { return outline_(QSizeF(size())); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Outline outline_;
    Fill fill_;
};
