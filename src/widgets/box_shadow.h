#pragma once

#include <QColor>
#include <QMargins>
#include <QPointF>

class QPainter;
class QPainterPath;

// One soft shadow under a shape: its colour, how far it is moved and how
// far it is blurred (the blur radius of design tools, not a sigma).
struct BoxShadow
{
    QColor color;
    QPointF offset;
    double blurRadius = 0;

    bool isVisible() const { return color.isValid() && color.alpha() > 0; }
};

namespace BoxShadows {

// Paints the shadow of `shape`, blurred at the resolution the painter draws
// at, so it stays smooth at every device pixel ratio.
void paint(QPainter &painter, const QPainterPath &shape, const BoxShadow &shadow);

// The room a box needs around itself for its shadow to fade out before the
// widget's edge.
QMargins room(const BoxShadow &shadow);

} // namespace BoxShadows

class QRectF;

// The shadow of a rounded rectangle: `rect` with corner `radius`, grown by
// `spread` (shrunk when negative), moved by `offset` and blurred by `blur`.
void paintSoftShadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color, const QPointF &offset,
                     double blur, double spread = 0);
