#include "widgets/corner_radii.h"

#include <algorithm>

QPainterPath CornerRadii::path(const QRectF &box) const
{
    QPainterPath path;
    if (box.isEmpty())
        return path;
    double tl = std::max(0.0, topLeft);
    double tr = std::max(0.0, topRight);
    double br = std::max(0.0, bottomRight);
    double bl = std::max(0.0, bottomLeft);
    // One factor for all corners keeps their proportions.
    double scale = 1;
    const auto limit = [&scale](double side, double first, double second) {
        if (first + second > side)
            scale = std::min(scale, side / (first + second));
    };
    limit(box.width(), tl, tr);
    limit(box.width(), bl, br);
    limit(box.height(), tl, bl);
    limit(box.height(), tr, br);
    tl *= scale;
    tr *= scale;
    br *= scale;
    bl *= scale;
    if (tl == tr && tr == br && br == bl) {
        path.addRoundedRect(box, tl, tl);
        return path;
    }
    const double left = box.left();
    const double top = box.top();
    const double right = box.right();
    const double bottom = box.bottom();
    path.moveTo(left + tl, top);
    path.lineTo(right - tr, top);
    path.arcTo(QRectF(right - 2 * tr, top, 2 * tr, 2 * tr), 90, -90);
    path.lineTo(right, bottom - br);
    path.arcTo(QRectF(right - 2 * br, bottom - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(left + bl, bottom);
    path.arcTo(QRectF(left, bottom - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(left, top + tl);
    path.arcTo(QRectF(left, top, 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}
