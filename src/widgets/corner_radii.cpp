#include "widgets/corner_radii.h"

#include <QPainterPath>

#include <algorithm>

QPainterPath CornerRadii::path(const QRectF &rect) const
{
    QPainterPath outline;
    if (rect.isEmpty())
        return outline;
    // Two corners on one side may not overlap: all four shrink by the same
    // factor until the tightest side fits.
    double scale = 1;
    const auto fit = [&scale](double side, double first, double second) {
        if (first + second > side && first + second > 0)
            scale = std::min(scale, side / (first + second));
    };
    fit(rect.width(), topLeft, topRight);
    fit(rect.width(), bottomLeft, bottomRight);
    fit(rect.height(), topLeft, bottomLeft);
    fit(rect.height(), topRight, bottomRight);
    const double tl = std::max(0.0, topLeft * scale);
    const double tr = std::max(0.0, topRight * scale);
    const double br = std::max(0.0, bottomRight * scale);
    const double bl = std::max(0.0, bottomLeft * scale);

    outline.moveTo(rect.left() + tl, rect.top());
    outline.lineTo(rect.right() - tr, rect.top());
    if (tr > 0)
        outline.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    outline.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0)
        outline.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    outline.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0)
        outline.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    outline.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0)
        outline.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    outline.closeSubpath();
    return outline;
}

CornerRadii CornerRadii::lerp(const CornerRadii &to, double progress) const
{
    const auto mix = [progress](double from, double target) { return from + (target - from) * progress; };
    return {mix(topLeft, to.topLeft), mix(topRight, to.topRight), mix(bottomRight, to.bottomRight),
            mix(bottomLeft, to.bottomLeft)};
}
