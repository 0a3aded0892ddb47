#pragma once

#include <QWidget>

#include <functional>

class QBrush;
class QPainter;
class QRectF;

namespace PageKit {

// A plain surface drawn by a function: the rounded grounds, discs and
// outlines that pages lay their own widgets on. The painter comes with
// antialiasing on; colours are read inside the function, so they follow a
// theme switch at the next paint.
class PaintedPane : public QWidget
{
public:
    using Painter = std::function<void(QPainter &painter, const QWidget *pane)>;

    explicit PaintedPane(Painter paint, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Painter paint_;
};

// Clips what `painter` draws next to `box` with round corners.
void clipToRounded(QPainter &painter, const QRectF &box, double radius);

// Fills `box` with round corners of `radius` in `fill`, antialiased. The
// painter is left antialiasing, with no pen and `fill` as its brush.
void fillRounded(QPainter &painter, const QRectF &box, const QBrush &fill, double radius);

// A pane filled with one rounded rectangle over its whole rectangle.
PaintedPane *roundedPane(double radius, std::function<QColor(const QWidget *pane)> fill, QWidget *parent = nullptr);

} // namespace PageKit
