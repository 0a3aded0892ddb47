/*
 * Turns a box size and the chosen corner into a closed triangular path with its right angle in
 * that corner.
 */
#include "widgets/triangle_clipper.h"

#include <QPolygonF>

TriangleClipper::TriangleClipper(Qt::Corner alignment)
    : alignment_(alignment)
{
}

QPainterPath TriangleClipper::getClip(const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    QPolygonF corners;
    switch (alignment_) {
    // A 10 by 10 box gives (0,10), (10,10), (10,0): the right angle sits at the bottom right.
    case Qt::BottomRightCorner:
        corners = {QPointF(0, h), QPointF(w, h), QPointF(w, 0)};
        break;
    case Qt::BottomLeftCorner:
        corners = {QPointF(0, 0), QPointF(0, h), QPointF(w, h)};
        break;
    case Qt::TopRightCorner:
        corners = {QPointF(0, 0), QPointF(w, 0), QPointF(w, h)};
        break;
    case Qt::TopLeftCorner:
        corners = {QPointF(0, 0), QPointF(0, h), QPointF(w, 0)};
        break;
    }
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}
