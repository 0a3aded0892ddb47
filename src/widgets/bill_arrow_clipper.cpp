#include "widgets/bill_arrow_clipper.h"

#include <QPolygonF>

BillArrowClipper::BillArrowClipper(double radius, double arrowX, double arrowHeight)
    : radius_(radius)
    , arrowX_(arrowX)
    , arrowHeight_(arrowHeight)
{
}

QPainterPath BillArrowClipper::getClip(const QSizeF &size) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(0, arrowHeight_, size.width(), size.height() - arrowHeight_), radius_, radius_);
    // Drawn the way the box's outline runs, so the two parts fill as one.
    // An arrow at either edge keeps only the half that lies over the box;
    // the triangle has no curves, so cutting it keeps the shape exact.
    const QPolygonF arrow({QPointF(arrowX_, 0), QPointF(arrowX_ + arrowHeight_, arrowHeight_),
                           QPointF(arrowX_ - arrowHeight_, arrowHeight_), QPointF(arrowX_, 0)});
    const QPolygonF shown = arrow.intersected(QPolygonF(QRectF(QPointF(0, 0), size)));
    if (!shown.isEmpty()) {
        path.addPolygon(shown);
        path.closeSubpath();
    }
    return path;
}

bool BillArrowClipper::shouldReclip(const CustomClipper &old) const
{
    const auto *previous = dynamic_cast<const BillArrowClipper *>(&old);
    return !previous || previous->arrowX_ != arrowX_ || previous->radius_ != radius_
        || previous->arrowHeight_ != arrowHeight_;
}
