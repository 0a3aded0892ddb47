#include "widgets/soft_shadow.h"

#include <QPainter>

#include <cmath>

void paintSoftShadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color, const QPointF &offset,
                     double blur, double spread)
{
    if (color.alpha() == 0)
        return;
    const QRectF shape = rect.translated(offset).adjusted(-spread, -spread, spread, spread);
    const double shapeRadius = std::max(0.0, radius + spread);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (blur <= 0) {
        painter.setBrush(color);
        painter.drawRoundedRect(shape, shapeRadius, shapeRadius);
        painter.restore();
        return;
    }
    // Each ring adds an equal share; a point `d` outside the edge lies under
    // the rings grown by more than `d`, which gives the linear fade.
    const int rings = std::max(4, int(std::ceil(blur * 4)));
    QColor share = color;
    share.setAlphaF(float(color.alphaF() / rings));
    painter.setBrush(share);
    for (int ring = 0; ring < rings; ++ring) {
        const double grow = blur * (1 - 2 * (ring + 0.5) / rings);
        const QRectF edge = shape.adjusted(-grow, -grow, grow, grow);
        if (edge.width() <= 0 || edge.height() <= 0)
            continue;
        const double edgeRadius = std::max(0.0, shapeRadius + grow);
        painter.drawRoundedRect(edge, edgeRadius, edgeRadius);
    }
    painter.restore();
}
