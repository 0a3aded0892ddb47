#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// Paints the shadow of a rounded shape the way a box shadow falls: the
// shape moved by `offset` and grown by `spread`, its edge fading from full
// to nothing across `blur` points on either side, so that it is half as
// strong right at the edge. Drawn as thin translucent rings, at paint time,
// so it stays smooth at every pixel ratio.
void paintSoftShadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color, const QPointF &offset,
                     double blur, double spread = 0);
